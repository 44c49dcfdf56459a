#pragma once

struct pg_conn;
struct pg_cancel;

namespace merivo {

// While it lives, a stopping signal that ends the process (framework/SignalCleanup.h)
// first asks the server to cancel what the connection is running, so that a query does
// not go on on the server once the process is gone. Up to a fixed number of statements
// at once (one per worker) are covered; those beyond run as before.
class TCancelOnSignal {
 public:
  explicit TCancelOnSignal(pg_conn* handle);
  ~TCancelOnSignal();
  TCancelOnSignal(const TCancelOnSignal&) = delete;
  TCancelOnSignal& operator=(const TCancelOnSignal&) = delete;

 private:
  int FSlot = -1;
};

}  // namespace merivo
