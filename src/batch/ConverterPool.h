#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <merivo/framework/SysUtils.h>

namespace merivo::batch {

class TOfficeInstance;

struct TConverterSettings {
  // LibreOffice processes kept running.
  int Instances = 2;
  // How long one conversion may take before its LibreOffice is killed and replaced.
  std::chrono::seconds TimeLimit{120};
  // How long a LibreOffice may take to start and answer.
  std::chrono::seconds StartLimit{60};
  // The Python that has LibreOffice's bridge (python3-uno): Debian's, not one of a
  // virtual environment.
  std::string Python = "/usr/bin/python3";
};

// A conversion that its caller's deadline cut off.
class EConversionTimeLimit : public Exception {
 public:
  using Exception::Exception;
};

// The converter pool: LibreOffice processes started once and kept running, each with a
// profile and folder of its own under the temporary folder, so that converting a .docx
// document into PDF or ODT costs no start of LibreOffice. Any number of threads convert
// at once, each on an instance of its own while one is free, otherwise waiting for one.
// A LibreOffice that dies or passes the time limit is killed (with everything it
// started) and replaced, and the conversion it held is tried once more on another.
class TConverterPool {
 public:
  using TClock = std::chrono::steady_clock;

  // Starts the instances in the background; Ready tells when they answer.
  explicit TConverterPool(const TConverterSettings& settings);
  // Stops every LibreOffice and removes their folders.
  ~TConverterPool();
  TConverterPool(const TConverterPool&) = delete;
  TConverterPool& operator=(const TConverterPool&) = delete;

  // The document docx (the bytes of a .docx file) in format ("pdf" or "odt"), made
  // without the images, objects and frames it links to outside itself unless
  // OfficeSettings allows them. shownName names it in messages. Exception saying what
  // LibreOffice answered or why none could convert it; EConversionTimeLimit once
  // deadline passes, the LibreOffice that held it being replaced.
  std::string Convert(const std::string& docx, const std::string& format,
                      const std::string& shownName,
                      TClock::time_point deadline = TClock::time_point::max());

  // Whether every instance answered once since the start, and one answers now.
  bool Ready() const;
  // Instances converting now.
  int Busy() const;
  // Instances replaced since the start because they died or passed the time limit.
  int Restarts() const;

 private:
  enum class TState { Starting, Free, Busy, Gone };
  struct TSlot {
    std::unique_ptr<TOfficeInstance> Instance;
    TState State = TState::Starting;
    bool Started = false;    // answered once
    std::string StartError;  // why the last start failed
    std::thread Thread;
  };

  // The thread of a slot: starts its LibreOffice, and a new one each time it is gone.
  void Keep(TSlot& slot);
  // A free instance, marked busy; nullptr past deadline. Exception when none can start.
  TSlot* Take(TClock::time_point deadline);
  void Give(TSlot& slot, bool gone);
  // One try on one instance: true when done (result written), false when it is gone.
  bool ConvertOn(TSlot& slot, const std::string& input, const std::string& format,
                 const std::string& shownName, TClock::time_point deadline, std::string& result);

  const TConverterSettings FSettings;
  mutable std::mutex FMutex;
  std::condition_variable FChanged;
  std::vector<std::unique_ptr<TSlot>> FSlots;
  bool FStopping = false;
  int FRestarts = 0;
  unsigned FFiles = 0;  // names the files of each conversion
};

}  // namespace merivo::batch
