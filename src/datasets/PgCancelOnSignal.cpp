#include <merivo/datasets/PgCancelOnSignal.h>

#include <atomic>

#include <merivo/datasets/PgLibrary.h>
#include <merivo/framework/SignalCleanup.h>

namespace merivo {

namespace {

// A slot is free (0), being filled, emptied or used by the signal handler (1), or holds
// a cancel request (2). A request the handler has taken is never freed: the process is
// ending.
struct TCancelSlot {
  std::atomic<int> State{0};
  PGcancel* Cancel = nullptr;
};
constexpr int kSlots = 256;
constinit TCancelSlot gSlots[kSlots];
std::atomic<int (*)(PGcancel*, char*, int)> gSendCancel{nullptr};

// Runs in the signal handler: PQcancel may be called there.
void CancelRunningStatements() {
  int (*send)(PGcancel*, char*, int) = gSendCancel.load();
  for (TCancelSlot& slot : gSlots) {
    int held = 2;
    if (send && slot.State.compare_exchange_strong(held, 1)) {
      char error[256];
      send(slot.Cancel, error, sizeof error);
    }
  }
}

}  // namespace

TCancelOnSignal::TCancelOnSignal(pg_conn* handle) {
  PGcancel* cancel = Libpq().PQgetCancel(handle);
  if (!cancel)
    return;
  gSendCancel = Libpq().PQcancel;
  AddSignalCleanup(CancelRunningStatements);
  for (int i = 0; i < kSlots; ++i) {
    int free = 0;
    if (gSlots[i].State.compare_exchange_strong(free, 1)) {
      gSlots[i].Cancel = cancel;
      gSlots[i].State = 2;
      FSlot = i;
      return;
    }
  }
  Libpq().PQfreeCancel(cancel);
}

TCancelOnSignal::~TCancelOnSignal() {
  if (FSlot < 0)
    return;
  TCancelSlot& slot = gSlots[FSlot];
  int held = 2;
  if (slot.State.compare_exchange_strong(held, 1)) {
    Libpq().PQfreeCancel(slot.Cancel);
    slot.Cancel = nullptr;
    slot.State = 0;
  }
}

}  // namespace merivo
