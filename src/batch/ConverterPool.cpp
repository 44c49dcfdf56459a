/*
 * Keeps a set of LibreOffice processes running, each tended by a thread of its own, and lends them
 * to converting threads. Convert takes a free slot with Take, ConvertOn runs the document on it
 * without holding the lock, and Give hands the slot back as Free or Gone. Keep, in the slot's
 * thread, reacts to Gone by starting a successor. Slot states, counters and the stop flag are
 * shared under FMutex, and FChanged wakes both the takers and the Keep threads.
 */
#include <merivo/batch/ConverterPool.h>

#include <filesystem>

#include <merivo/batch/OfficeInstance.h>
#include <merivo/wordproc/docx/AtomicFile.h>
#include <merivo/wordproc/docx/LinkedFiles.h>
#include <merivo/wordproc/docx/Office.h>

namespace merivo::batch {

namespace {

namespace fs = std::filesystem;

// LibreOffice's export filter for a target format.
std::string ExportFilter(const std::string& format) {
  if (format == "pdf")
    return "writer_pdf_Export";
  if (format == "odt")
    return "writer8";
  throw Exception("LibreOffice does not convert documents to " + format);
}

// How long a slot waits after a failed start before it tries again.
constexpr std::chrono::seconds kStartRetry{2};
// How often a waiting instance is looked at.
constexpr std::chrono::milliseconds kIdleCheck{250};

}  // namespace

TConverterPool::TConverterPool(const TConverterSettings& settings) : FSettings(settings) {
  // At least one slot is made, even for a setting of 0 or less: with no slot, Take would find
  // nothing starting and throw at once.
  for (int i = 0; i < std::max(1, settings.Instances); ++i)
    FSlots.push_back(std::make_unique<TSlot>());
  // The thread refers to the slot on the heap, which stays where it is until FSlots goes; the
  // destructor joins before that.
  for (const std::unique_ptr<TSlot>& slot : FSlots)
    slot->Thread = std::thread([this, &slot = *slot] { Keep(slot); });
}

TConverterPool::~TConverterPool() {
  {
    std::lock_guard lock(FMutex);
    // Set under the lock, so that a Keep thread cannot test the flag, miss the change and then
    // sleep through the notification. The joins come after the lock is released because Keep needs
    // it to finish.
    FStopping = true;
  }
  FChanged.notify_all();
  for (const std::unique_ptr<TSlot>& slot : FSlots)
    slot->Thread.join();
}

void TConverterPool::Keep(TSlot& slot) {
  std::unique_lock lock(FMutex);
  while (!FStopping) {
    // A start may take as long as StartLimit, so it runs unlocked; the state stays Starting
    // meanwhile and Take passes the slot over.
    lock.unlock();
    std::unique_ptr<TOfficeInstance> instance;
    std::string error;
    try {
      instance = std::make_unique<TOfficeInstance>(wordproc::OfficeSettings().OfficeProgram,
                                                   FSettings.Python, FSettings.StartLimit);
    } catch (const std::exception& e) {
      error = e.what();
    }
    lock.lock();
    if (!instance) {
      // Waiting takers are woken to look again: they give up once every slot holds a start error.
      slot.StartError = error;
      FChanged.notify_all();
      // The predicate keeps other notifications from cutting the pause short; only stopping does.
      FChanged.wait_for(lock, kStartRetry, [&] { return FStopping; });
      continue;
    }
    slot.Instance = std::move(instance);
    slot.State = TState::Free;
    slot.Started = true;
    slot.StartError.clear();
    FChanged.notify_all();
    // A LibreOffice that ends while it waits for work is replaced at once.
    while (!FStopping && slot.State != TState::Gone) {
      FChanged.wait_for(lock, kIdleCheck);
      // Only a Free instance is asked. During a conversion the bridge's answer is something to
      // read too, and Ended would take it for the end.
      if (slot.State == TState::Free && slot.Instance->Ended()) {
        slot.State = TState::Gone;
        ++FRestarts;
      }
    }
    // A conversion may still hold the instance while the pool stops.
    FChanged.wait(lock, [&] { return slot.State != TState::Busy; });
    // The instance is moved out under the lock but destroyed after it is released, since ending
    // its processes may take time. State Starting keeps takers away from the now empty slot.
    instance = std::move(slot.Instance);
    slot.State = TState::Starting;
    lock.unlock();
    instance.reset();
    lock.lock();
  }
}

// Marks the first free slot Busy under the lock, so no two threads get the same one. The slots are
// looked over once even when the deadline has already passed.
TConverterPool::TSlot* TConverterPool::Take(TClock::time_point deadline) {
  std::unique_lock lock(FMutex);
  for (;;) {
    bool starting = false;
    std::string error;
    for (const std::unique_ptr<TSlot>& slot : FSlots) {
      if (slot->State == TState::Free) {
        slot->State = TState::Busy;
        return slot.get();
      }
      // False only for a slot in Starting whose last start failed. With one slot Busy and the
      // other failing to start, the caller waits; with both failing, the last slot's error is
      // thrown. The error stays set during a retry and is cleared only by a start that succeeds.
      starting = starting || slot->State != TState::Starting || slot->StartError.empty();
      error = slot->StartError;
    }
    // No LibreOffice runs and none starts: each one's last start failed.
    if (!starting)
      throw Exception(error);
    if (FChanged.wait_until(lock, deadline) == std::cv_status::timeout)
      return nullptr;
  }
}

void TConverterPool::Give(TSlot& slot, bool gone) {
  {
    std::lock_guard lock(FMutex);
    slot.State = gone ? TState::Gone : TState::Free;
    // Adds 1 when gone. Keep counts only the instances it finds ended while Free, so no loss is
    // counted twice.
    FRestarts += gone;
  }
  FChanged.notify_all();
}

bool TConverterPool::ConvertOn(TSlot& slot, const std::string& docx, const std::string& format,
                               const std::string& shownName, TClock::time_point deadline,
                               std::string& result) {
  unsigned number = 0;
  {
    std::lock_guard lock(FMutex);
    // The number is shared by the whole pool, so a second attempt gets new file names: 7.docx and
    // 7.pdf, then perhaps 9.docx and 9.pdf.
    number = ++FFiles;
  }
  // Used without the lock: while the slot is Busy, Keep does not move the instance out.
  TOfficeInstance& instance = *slot.Instance;
  const std::string input = instance.Folder() + "/" + std::to_string(number) + ".docx";
  const std::string output = instance.Folder() + "/" + std::to_string(number) + "." + format;
  std::string message;
  TOfficeInstance::TOutcome outcome = TOfficeInstance::TOutcome::Failed;
  try {
    wordproc::WriteFileAtomically(input, docx);
    // The earlier limit counts: with a TimeLimit of 120 s and a caller's deadline 30 s away, the
    // instance gets 30 s.
    outcome = instance.Convert(input, output, ExportFilter(format),
                               std::min(deadline, TClock::now() + FSettings.TimeLimit), message);
    if (outcome == TOfficeInstance::TOutcome::Done)
      result = wordproc::ReadWholeFile(output);
  } catch (...) {
    std::error_code ignored;
    fs::remove(input, ignored);
    fs::remove(output, ignored);
    // An exception does not count as the loss of the instance. Without this call the slot would
    // stay Busy for good, and Keep could not finish when the pool stops.
    Give(slot, false);
    throw;
  }
  std::error_code ignored;
  fs::remove(input, ignored);
  fs::remove(output, ignored);
  // Comes before the throws below, so the slot is returned on each path. From here on the instance
  // may belong to another thread or be destroyed, so it must not be used.
  Give(slot, outcome == TOfficeInstance::TOutcome::Failed);
  const std::string what = "Cannot convert " + shownName + " to " + format + " with LibreOffice";
  if (outcome == TOfficeInstance::TOutcome::Refused)
    throw Exception(what + ": " + message);
  if (outcome == TOfficeInstance::TOutcome::Done && result.empty())
    throw Exception(what + ": no output was written");
  // A failure before the caller's deadline returns false instead, which lets Convert try again.
  // With the deadline 300 s away and a TimeLimit of 120 s, a first hang ends at about 120 s and
  // leaves time for the second attempt.
  if (outcome == TOfficeInstance::TOutcome::Failed && TClock::now() >= deadline)
    throw EConversionTimeLimit(what + ": the time limit passed and LibreOffice was stopped");
  return outcome == TOfficeInstance::TOutcome::Done;
}

std::string TConverterPool::Convert(const std::string& docx, const std::string& format,
                                    const std::string& shownName, TClock::time_point deadline) {
  // Called only for its exception: an unknown format is turned down before the document is
  // prepared or a slot taken.
  ExportFilter(format);
  const std::string forOffice = wordproc::ForOffice(docx, shownName);
  const std::string what = "Cannot convert " + shownName + " to " + format + " with LibreOffice";
  // A LibreOffice that dies or hangs takes the document down with it once; a document
  // that does it again is not given to a third.
  for (int attempt = 0; attempt < 2; ++attempt) {
    TSlot* slot = Take(deadline);
    if (!slot)
      throw EConversionTimeLimit(what + ": no LibreOffice was free before the time limit");
    std::string result;
    if (ConvertOn(*slot, forOffice, format, shownName, deadline, result))
      return result;
  }
  throw Exception(what + ": LibreOffice ended or did not finish in time, twice");
}

bool TConverterPool::Ready() const {
  std::lock_guard lock(FMutex);
  bool answers = false;
  for (const std::unique_ptr<TSlot>& slot : FSlots) {
    // Started is never reset, so a later restart does not fail this test; it only takes the slot
    // out of those that answer now.
    if (!slot->Started)
      return false;
    answers = answers || slot->State == TState::Free || slot->State == TState::Busy;
  }
  return answers;
}

int TConverterPool::Busy() const {
  std::lock_guard lock(FMutex);
  int busy = 0;
  for (const std::unique_ptr<TSlot>& slot : FSlots)
    busy += slot->State == TState::Busy;
  return busy;
}

int TConverterPool::Restarts() const {
  std::lock_guard lock(FMutex);
  return FRestarts;
}

}  // namespace merivo::batch
