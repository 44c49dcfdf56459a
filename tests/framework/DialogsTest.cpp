/*
 * Checks message dialogs at three levels: the default with nobody to answer, an installed handler,
 * and the terminal dialog run on string streams. The first two change state of the whole process,
 * standard input and the handler, and put it back before they end.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <sstream>

#include <merivo/framework/Dialogs.h>
#include <merivo/framework/TerminalDialog.h>

namespace merivo {
namespace {

TEST(Dialogs, DefaultWithoutATerminalAnswersNone) {
  // Standard input from /dev/null: nobody can answer.
  const int saved = dup(STDIN_FILENO);
  const int devNull = open("/dev/null", O_RDONLY);
  ASSERT_GE(devNull, 0);
  dup2(devNull, STDIN_FILENO);
  const TModalResult result =
      MessageDlg("File x already exists. Overwrite?", TMsgDlgType::mtConfirmation, mbYes | mbNo, 0);
  dup2(saved, STDIN_FILENO);
  close(devNull);
  close(saved);
  EXPECT_EQ(result, mrNone);
}

TEST(Dialogs, InstalledHandlerAnswersAndEmptyRestoresTheDefault) {
  std::string asked;
  // The handler captures a local by reference, so it must be removed before the test returns.
  SetMessageDlgHandler([&](const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons) {
    asked = message + (type == TMsgDlgType::mtConfirmation ? " ?" : "") + std::to_string(buttons);
    return mrYes;
  });
  EXPECT_EQ(MessageDlg("Overwrite", TMsgDlgType::mtConfirmation, mbYes | mbNo, 0), mrYes);
  // The 3 is the button set, mbYes | mbNo, as a number.
  EXPECT_EQ(asked, "Overwrite ?3");
  SetMessageDlgHandler(nullptr);
  asked.clear();
  MessageDlg("again", TMsgDlgType::mtConfirmation, mbYes | mbNo, 0);
  EXPECT_EQ(asked, "");
}

TEST(Dialogs, TerminalQuestionShowsTheButtonsAndReadsTheAnswer) {
  struct Case {
    std::string input;
    TMsgDlgButtons buttons;
    TModalResult result;
    int questions;
  } cases[] = {
      {"y\n", mbYes | mbNo, mrYes, 1},
      {" NO \n", mbYes | mbNo, mrNo, 1},
      {"maybe\nok\nNo\n", mbYes | mbNo, mrNo, 3},  // asks again until a button is named
      {"", mbYes | mbNo, mrNone, 1},               // end of input: closed without an answer
      {"c\n", mbOK | mbCancel, mrCancel, 1},
      {"ok", mbOK | mbCancel, mrOk, 1},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    std::ostringstream out;
    EXPECT_EQ(AskOnTerminal(in, out, "Overwrite?", TMsgDlgType::mtConfirmation, c.buttons),
              c.result)
        << c.input;
    const std::string question = c.buttons & mbYes ? "Confirmation: Overwrite? [Yes/No] "
                                                   : "Confirmation: Overwrite? [OK/Cancel] ";
    std::string expected;
    for (int i = 0; i < c.questions; ++i)
      expected += question;
    // At the end of input no typed line break follows the prompt, so the dialog writes one itself.
    if (c.result == mrNone)
      expected += "\n";
    EXPECT_EQ(out.str(), expected) << c.input;
  }
}

}  // namespace
}  // namespace merivo
