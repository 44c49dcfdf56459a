#include <merivo/serve/Serve.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include <merivo/batch/Worker.h>
#include <merivo/cli/Messages.h>
#include <merivo/framework/Dialogs.h>
#include <merivo/framework/SignalCleanup.h>
#include <merivo/framework/SystemCalls.h>
#include <merivo/serve/Service.h>
#include <merivo/wordproc/docx/DocxFiles.h>
#include <merivo/wordproc/docx/LeftFolders.h>
#include <merivo/wordproc/docx/Office.h>

namespace merivo::serve {

namespace {

// The pipe through which a stopping signal reaches the service.
int gStopPipe[2] = {-1, -1};

void RequestStop(int) {
  const int saved = errno;
  const char byte = 1;
  (void)!::write(gStopPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

int RunServe(const TServeOptions& options) {
  if (gStopPipe[0] < 0 && ::pipe2(gStopPipe, O_CLOEXEC) != 0)
    throw Exception("Cannot make the pipe of stopping signals");
  InstallStopRequest(RequestStop);
  // What a service killed earlier left in the temporary folders goes first.
  wordproc::RemoveLeftTempFolders(GetTempPath());
  wordproc::RemoveLeftTempFolders(batch::TWorker::TempParent());
  wordproc::RegisterDocxWordApplication();
  // A report's own temporary files never exist before: nothing is ever asked.
  SetMessageDlgHandler([](const std::string&, TMsgDlgType, TMsgDlgButtons) { return mrYes; });

  TService service(options);
  const int port = service.Bind();
  const std::string host = options.Listen.substr(0, options.Listen.rfind(':'));
  cli::PrintMessage("listening on http://" + host + ":" + std::to_string(port) + " with " +
                    std::to_string(options.OfficeWorkers) + " LibreOffice processes starting");
  std::atomic<bool> served{false};
  std::thread stopper([&] {
    pollfd ready{gStopPipe[0], POLLIN, 0};
    while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
    if (served)
      return;
    if (!options.Quiet)
      cli::PrintMessage("stopping: answering the requests in flight");
    // A signal that came before the service listened stops it once it does.
    for (int waited = 0; !served && waited < options.StopTimeLimit * 10; ++waited) {
      service.Stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!served) {
      cli::PrintMessage("stopped with requests still in flight after " +
                        std::to_string(options.StopTimeLimit) + " s");
      wordproc::StopOfficeChildren();
      ::_exit(1);
    }
  });
  service.Run();
  served = true;
  RequestStop(0);
  stopper.join();
  return 0;
}

}  // namespace merivo::serve
