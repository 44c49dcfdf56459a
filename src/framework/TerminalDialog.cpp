/*
 * Puts a question to a text stream and turns the typed answer into a dialog result. One table ties
 * each button's bit to its caption and result, and AskOnTerminal picks the offered rows from it,
 * in table order, for both the prompt and the matching. An answer that matches none brings the
 * prompt again.
 */
#include <merivo/framework/TerminalDialog.h>

#include <vector>

#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

struct TButtonInfo {
  TMsgDlgBtn Button;
  const char* Caption;
  TModalResult Result;
};

// In the order the buttons are offered.
constexpr TButtonInfo kButtons[] = {
    {mbYes, "Yes", mrYes},          {mbNo, "No", mrNo},          {mbOK, "OK", mrOk},
    {mbCancel, "Cancel", mrCancel}, {mbAbort, "Abort", mrAbort}, {mbRetry, "Retry", mrRetry},
    {mbIgnore, "Ignore", mrIgnore},
};

const char* TypeCaption(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return "Warning: ";
    case TMsgDlgType::mtError:
      return "Error: ";
    case TMsgDlgType::mtInformation:
      return "Information: ";
    case TMsgDlgType::mtConfirmation:
      return "Confirmation: ";
    case TMsgDlgType::mtCustom:
      break;
  }
  return "";
}

}  // namespace

TModalResult AskOnTerminal(std::istream& in, std::ostream& out, const std::string& message,
                           TMsgDlgType type, TMsgDlgButtons buttons) {
  std::vector<const TButtonInfo*> offered;
  std::string choices;
  for (const TButtonInfo& info : kButtons) {
    if ((buttons & info.Button) == 0)
      continue;
    offered.push_back(&info);
    choices += (choices.empty() ? "" : "/") + std::string(info.Caption);
  }
  if (offered.empty()) {
    // Nothing to choose: the message is only shown.
    out << TypeCaption(type) << message << std::endl;
    return mrNone;
  }
  std::string answer;
  while (true) {
    out << TypeCaption(type) << message << " [" << choices << "] " << std::flush;
    // Without this way out a closed input would repeat the prompt without end.
    if (!std::getline(in, answer)) {
      out << std::endl;
      return mrNone;
    }
    answer = Trim(answer);
    for (const TButtonInfo* info : offered) {
      const std::string caption = info->Caption;
      // First letters decide only because the captions in the table all start differently; a new
      // caption must keep that. An empty answer matches none.
      if (SameText(answer, caption) || SameText(answer, caption.substr(0, 1)))
        return info->Result;
    }
  }
}

}  // namespace merivo
