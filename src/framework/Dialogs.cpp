#include <merivo/framework/Dialogs.h>

#include <unistd.h>

#include <iostream>
#include <mutex>

#include <merivo/framework/TerminalDialog.h>

namespace merivo {

namespace {

TModalResult DefaultMessageDlg(const std::string& message, TMsgDlgType type,
                               TMsgDlgButtons buttons) {
  // Without a terminal nobody can answer: as if the box was closed.
  if (!isatty(STDIN_FILENO))
    return mrNone;
  return AskOnTerminal(std::cin, std::cerr, message, type, buttons);
}

std::mutex& HandlerLock() {
  static std::mutex lock;
  return lock;
}

TMessageDlgHandler& Handler() {
  static TMessageDlgHandler handler;
  return handler;
}

TMessageDlgHandler& ThreadHandler() {
  thread_local TMessageDlgHandler handler;
  return handler;
}

}  // namespace

TModalResult MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons, int) {
  if (ThreadHandler()) {
    const TMessageDlgHandler handler = ThreadHandler();
    return handler(message, type, buttons);
  }
  // A copy, so that a handler may install another one while it runs.
  TMessageDlgHandler handler;
  {
    std::lock_guard<std::mutex> guard(HandlerLock());
    handler = Handler();
  }
  return handler ? handler(message, type, buttons) : DefaultMessageDlg(message, type, buttons);
}

void SetMessageDlgHandler(TMessageDlgHandler handler) {
  std::lock_guard<std::mutex> guard(HandlerLock());
  Handler() = std::move(handler);
}

void SetThreadMessageDlgHandler(TMessageDlgHandler handler) {
  ThreadHandler() = std::move(handler);
}

}  // namespace merivo
