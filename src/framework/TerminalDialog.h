#pragma once

#include <istream>
#include <ostream>
#include <string>

#include <merivo/framework/Dialogs.h>
#include <merivo/framework/Export.h>

namespace merivo {

// Asks the question on a text terminal: writes the message with the buttons offered
// ("Confirmation: Overwrite? [Yes/No] ") and reads answers until one names a button
// (its caption or first letter, without regard to case). End of input answers mrNone.
MERIVO_EXPORT TModalResult AskOnTerminal(std::istream& in, std::ostream& out,
                                         const std::string& message, TMsgDlgType type,
                                         TMsgDlgButtons buttons);

}  // namespace merivo
