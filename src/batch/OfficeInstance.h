#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <merivo/wordproc/docx/Office.h>
#include <merivo/wordproc/docx/Process.h>

namespace merivo::batch {

// One LibreOffice kept running, with a profile and a folder of its own under the
// temporary folder, driven through LibreOffice's UNO API by a small Python program (the
// bridge, python3-uno) that it shares a process group with. Converting a document then
// costs no start of LibreOffice. Used by one thread at a time; it must be started, and
// kept, by a thread that lives as long as it (the programs end with that thread).
class TOfficeInstance {
 public:
  using TClock = std::chrono::steady_clock;

  // How a conversion went.
  enum class TOutcome {
    Done,     // the output file is written
    Refused,  // LibreOffice answered that it cannot convert the document
    Failed,   // LibreOffice ended, or answered nothing within the time given: it is gone
  };

  // Starts LibreOffice (program) with the Python bridge (python) and waits until it
  // answers, at most startLimit. Exception naming what is missing or what LibreOffice
  // said when it does not answer; nothing of it is left running then.
  TOfficeInstance(const std::string& program, const std::string& python,
                  std::chrono::seconds startLimit);
  ~TOfficeInstance();
  TOfficeInstance(const TOfficeInstance&) = delete;
  TOfficeInstance& operator=(const TOfficeInstance&) = delete;

  // The folder of this instance's own, for the files it converts.
  const std::string& Folder() const { return FFolder.Path(); }

  // Converts the file input into output with LibreOffice's export filter, waiting until
  // deadline at most; message gets LibreOffice's answer when it is not Done. After
  // Failed, the instance is stopped and must be replaced.
  TOutcome Convert(const std::string& input, const std::string& output, const std::string& filter,
                   TClock::time_point deadline, std::string& message);

  // Whether LibreOffice or its bridge ended while the instance waited for work.
  bool Ended() const;
  // Kills LibreOffice and its bridge (their whole process group); the instance is gone.
  void Stop();

 private:
  // One line of the bridge's output, read until deadline; false when none came.
  bool ReadLine(TClock::time_point deadline, std::string& line);

  wordproc::TTempFolder FFolder;
  wordproc::TStartedProcess FProcess;
  std::string FPending;  // what the bridge wrote after the last line read
};

}  // namespace merivo::batch
