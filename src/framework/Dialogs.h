#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <merivo/framework/Export.h>

namespace merivo {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons, combined as a bit mask.
enum TMsgDlgBtn : uint32_t {
  mbYes = 1,
  mbNo = 2,
  mbOK = 4,
  mbCancel = 8,
  mbAbort = 16,
  mbRetry = 32,
  mbIgnore = 64,
};
using TMsgDlgButtons = uint32_t;

// The answer: mrNone when the box was closed without one.
enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
};

using TMessageDlgHandler = std::function<TModalResult(const std::string& message, TMsgDlgType type,
                                                      TMsgDlgButtons buttons)>;

// Asks the user through the installed handler. The default handler asks on the terminal
// when standard input is one (the question goes to standard error, the answer is read
// from standard input), and otherwise answers mrNone.
MERIVO_EXPORT TModalResult MessageDlg(const std::string& message, TMsgDlgType type,
                                      TMsgDlgButtons buttons, int helpContext);
// Installs how the host asks; an empty handler restores the default.
MERIVO_EXPORT void SetMessageDlgHandler(TMessageDlgHandler handler);
// Installs how the calling thread asks, ahead of the host's handler, so that one thread
// can answer for itself while others ask as usual; an empty handler removes it.
MERIVO_EXPORT void SetThreadMessageDlgHandler(TMessageDlgHandler handler);

}  // namespace merivo
