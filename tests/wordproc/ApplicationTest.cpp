/*
 * Drives the Word automation objects by member name, as a script would, and checks results, error
 * texts and object lifetimes. Most tests start from a fresh TWord and pass failing calls to
 * ExpectError as lambdas. Objects are often fetched before a table, document or application goes
 * away, because the tests are about what such leftover references do afterwards. The file tests
 * contrast an application without file support with one that is given a TModelFiles, whose records
 * show what was handed over.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <merivo/host/ComObj.h>
#include "WordTestSupport.h"

namespace merivo::wordproc::testing {
namespace {

// Passes when the message contains expected anywhere, so a case may give just the start of a
// message. An exception of another type is not caught here and fails the test by itself.
void ExpectError(const std::function<void()>& call, const std::string& expected) {
  try {
    call();
    ADD_FAILURE() << "no exception, expected: " << expected;
  } catch (const EOleException& e) {
    EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
  }
}

TEST(Application, IsRegisteredAsWordApplicationWithOneInstancePerCreation) {
  RegisterWordApplication(nullptr);
  OleVariant first = CreateOleObject("Word.Application");
  // The other spelling checks that the class name is found whatever its case. Each creation has
  // documents of its own: adding one to first leaves second at 0.
  OleVariant second = CreateOleObject("word.application");
  first.Get("Documents").Call("Add");
  EXPECT_EQ(first.Get("Documents").Get("Count").AsInteger(), 1);
  EXPECT_EQ(second.Get("Documents").Get("Count").AsInteger(), 0);
  EXPECT_EQ(first.Get("Version").AsString(), "16.0");
  EXPECT_EQ(first.Get("Application").Get("Version").AsString(), "16.0");
  // Takes the registration back, so that it does not last into tests that run later in the same
  // process.
  UnregisterOleServer("Word.Application");
}

TEST(Application, BadCallsNameTheObjectTheMemberAndTheValue) {
  TWord word;
  OleVariant selection = word.Selection();
  OleVariant find = selection.Get("Find");
  // The cases run in order on one document, so each refused call has to leave it as it was. If one
  // of them did insert a table or text, the cases that expect no table, or the final check of the
  // text, could fail.
  struct Case {
    std::function<void()> call;
    std::string expected;
  } cases[] = {
      {[&] { word.App.Call("Frobnicate"); }, "Application.Frobnicate: unknown member"},
      {[&] { selection.Call("TypeText"); }, "Selection.TypeText: wrong number of arguments"},
      {[&] { selection.Call("MoveRight", {"far"}); }, "Selection.MoveRight: argument 1:"},
      {[&] { selection.Get("Information", {99}); },
       "Selection.Information: value 99 of argument 1 is not supported"},
      {[&] { selection.Call("HomeKey", {7}); }, "Selection.HomeKey: value 7 of argument 1"},
      {[&] {
         // The arguments are well formed; the call is refused because of where the selection is,
         // not because of a value.
         selection.Call("MoveRight", {12, 1, 0});
       },
       "Selection.MoveRight: the selection is not in a table"},
      {[&] { selection.Call("InsertRows", {1}); },
       "Selection.InsertRows: the selection is not in a table"},
      {[&] { selection.Get("Cells"); }, "Selection.Cells: the selection is not in a table"},
      {[&] {
         find.Call("Execute", {"x", true});
       },
       "Find.Execute: value True of argument 2 is not supported"},
      {[&] {
         // Arguments are counted from 1, so the one refused is the last false, the seventh. The
         // next two cases pass true there and get as far as arguments 8 and 11.
         find.Call("Execute", {"x", false, false, false, false, false, false});
       },
       "Find.Execute: value False of argument 7 is not supported"},
      {[&] {
         find.Call("Execute", {"x", false, false, false, false, false, true, 3});
       },
       "Find.Execute: value 3 of argument 8 is not supported"},
      {[&] {
         find.Call("Execute", {"x", false, false, false, false, false, true, 1, false, "y", 1});
       },
       "Find.Execute: value 1 of argument 11 is not supported"},
      {[&] {
         // A string where a range object is expected. The expected text stops at the colon, so the
         // rest of the message is left open.
         word.Doc.Get("Tables").Call("Add", {"range", 1, 2});
       },
       "Tables.Add: argument 1:"},
      {[&] {
         // One row is accepted and zero columns are not, so the error names argument 3.
         word.Doc.Get("Tables").Call("Add", {selection.Get("Range"), 1, 0});
       },
       "Tables.Add: value 0 of argument 3 is not supported"},
      {[&] { word.Doc.Get("Tables").Call("Item", {1}); },
       "Tables.Item: the collection has no item 1"},
      {[&] { selection.Get("Font").Put("Bold", 5); }, "Font.Bold: value 5 of argument 1"},
      {[&] { word.App.Put("Version", "17.0"); }, "Application.Version: property is read-only"},
      {[&] {
         word.App.Call("Quit", {-1, 0, 0});
       },
       "Application.Quit: value -1 of argument 1"},
      {[&] { word.App.Call("ChangeFileOpenDirectory", {"/no/such/folder"}); },
       "Application.ChangeFileOpenDirectory: the folder /no/such/folder does not exist"},
  };
  for (const auto& c : cases)
    ExpectError(c.call, c.expected);
  EXPECT_EQ(word.Text(), "\r");  // nothing changed on the way
}

TEST(Application, TableMembersFailOnceTheirTableIsGone) {
  TWord word;
  OleVariant table = word.Doc.Get("Tables").Call("Add", {word.Selection().Get("Range"), 1, 2});
  // Both collections are fetched while the table exists; the test is about using them after the
  // deletion.
  OleVariant rows = table.Get("Rows");
  OleVariant cells = rows.Call("Item", {1}).Get("Cells");
  table.Call("Select");
  word.Selection().Call("Delete");
  ExpectError([&] { rows.Get("Count"); }, "Rows.Count: the table has been deleted");
  // The expected message names Cell.Select, so Item must still hand out a cell from the old
  // collection; only using that cell fails.
  ExpectError([&] { cells.Call("Item", {1}).Call("Select"); },
              "Cell.Select: the cell has been deleted");
  ExpectError([&] { table.Call("Select"); }, "Table.Select: the table has been deleted");
}

// A row, a cell or a range ending at a row's end mark keeps what it names alive after the
// table it was in has gone with the last object naming it, and the memory the table had
// has gone to new tables.
TEST(Application, RowsCellsAndRowRangesOutliveTheirTable) {
  TWord word;
  OleVariant tables = word.Doc.Get("Tables");
  // Declared outside the block so that they outlive the variable table, which goes at its end.
  OleVariant row;
  OleVariant cell;
  OleVariant rowRange;
  {
    OleVariant table = tables.Call("Add", {word.Selection().Get("Range"), 3, 2});
    row = table.Get("Rows").Call("Item", {2});
    cell = table.Get("Rows").Call("Item", {3}).Get("Cells").Call("Item", {2});
    table.Get("Rows").Call("Item", {1}).Call("Select");
    // Taken while row 1 is selected, so the range ends at that row's end mark. It is an object of
    // its own and does not follow the selection when the whole table is selected next.
    rowRange = word.Selection().Get("Range");
    table.Call("Select");
    word.Selection().Call("Delete");
  }
  // Tables of the same size as the deleted one are the likeliest to be given its memory, so a
  // reference that dangles would show up in the checks below.
  for (int i = 0; i < 4; ++i)
    tables.Call("Add", {word.Selection().Get("Range"), 3, 2});
  ExpectError([&] { row.Call("Select"); }, "Row.Select: the row has been deleted");
  ExpectError([&] { row.Get("Cells"); }, "Row.Cells: the row has been deleted");
  ExpectError([&] { cell.Call("Select"); }, "Cell.Select: the cell has been deleted");
  ExpectError([&] { rowRange.Get("Text"); }, "Range.Text: the text of the range has been deleted");
}

TEST(Application, ClosedDocumentsAndAQuitApplicationRefuseEveryCall) {
  TWord word;
  // Both are taken from the first document before the second one exists, and they stay tied to it
  // after it is closed.
  OleVariant selection = word.Selection();
  OleVariant content = word.Doc.Get("Content");
  OleVariant second = word.App.Get("Documents").Call("Add");
  word.Doc.Call("Close");
  ExpectError([&] { word.Doc.Get("Content"); },
              "Document.Content: the document Document1 has been closed");
  // The old selection object does not move on to the document that is active now; a new one has to
  // be fetched, as done below.
  ExpectError([&] { selection.Get("Text"); },
              "Selection.Text: the document Document1 has been closed");
  ExpectError([&] { content.Call("Select"); },
              "Range.Select: the document Document1 has been closed");
  // The other document is the active one now.
  word.Selection().Call("TypeText", {"still here"});
  // The text ends with the mark of the last paragraph, which an empty document has too.
  EXPECT_EQ(second.Get("Content").Get("Text").AsString(), "still here\r");

  // Fetched before Quit, because the application refuses to hand out members afterwards. This way
  // the collection's own check is tested.
  OleVariant documents = word.App.Get("Documents");
  word.App.Call("Quit", {0, 0, 0});
  ExpectError([&] { word.App.Get("Selection"); },
              "Application.Selection: the application has quit");
  ExpectError([&] { documents.Call("Add"); }, "Documents.Add: the application has quit");
  // The second document was never closed, so the message gives the application's end as the
  // reason.
  ExpectError([&] { second.Get("Content"); }, "Document.Content: the application has quit");
}

TEST(Application, WithoutFileSupportFileMembersSaySo) {
  TWord word;
  // Each call is paired with the member its message must begin with; the common ending is added in
  // the loop.
  for (const auto& [call, member] : std::vector<std::pair<std::function<void()>, std::string>>{
           {[&] { word.App.Get("Documents").Call("Open", {"x.docx"}); }, "Documents.Open"},
           {[&] {
              word.Doc.Call("SaveAs", {"x.docx", 0});
            },
            "Document.SaveAs"},
           {[&] { word.Doc.Call("PrintOut"); }, "Document.PrintOut"},
           {[&] { word.App.Put("Visible", true); }, "Application.Visible"},
       }) {
    ExpectError(call, member + ": no file support is installed");
  }
  // Hiding needs no file support. Only showing the application, tried in the list above, does.
  word.App.Put("Visible", false);
  EXPECT_FALSE(word.App.Get("Visible").AsBoolean());
}

TEST(Application, FileMembersHandOverToTheFileSupport) {
  auto files = std::make_shared<TModelFiles>();
  const std::string folder = std::filesystem::temp_directory_path().string();
  auto model = std::make_shared<TDocument>();
  model->Normalize();
  // The model is stored under the full path, while Open is given just "t.docx". It is found only
  // if the folder set by ChangeFileOpenDirectory is put in front.
  files->Models[folder + "/t.docx"] = model;
  OleVariant app = CreateWordApplication(files);
  app.Call("ChangeFileOpenDirectory", {OleVariant::ByRef(folder)});
  OleVariant doc =
      app.Get("Documents").Call("Open", {OleVariant::ByRef("t.docx"), false, true, false});
  EXPECT_EQ(files->Opened, std::vector<std::string>{folder + "/t.docx"});
  app.Get("Selection").Call("TypeText", {"x"});
  // Typing marks the document as changed; the SaveAs below has to set Saved again.
  EXPECT_FALSE(doc.Get("Saved").AsBoolean());
  doc.Call("SaveAs", {OleVariant::ByRef("out.doc"), 0, 0, "", 1, "", 0, 0, 0, 0, 0});
  // An ASSERT, because the lines below index Saved[0] and must not run when it is empty.
  ASSERT_EQ(files->Saved.size(), 1u);
  // Compares addresses: the document saved has to be the very model that was opened, not a copy.
  EXPECT_EQ(files->Saved[0].Document, model.get());
  EXPECT_EQ(files->Saved[0].Path, folder + "/out.doc");
  EXPECT_EQ(files->Saved[0].Format, 0);
  EXPECT_TRUE(doc.Get("Saved").AsBoolean());
  // The same call with a text in argument 4 is refused instead of the value being dropped
  // silently.
  ExpectError(
      [&] {
        doc.Call("SaveAs", {"p.doc", 0, 0, "secret"});
      },
      "Document.SaveAs: value secret of argument 4 is not supported");
  doc.Call("PrintOut");
  EXPECT_EQ(files->Printed, std::vector<const TDocument*>{model.get()});
  app.Put("Visible", true);
  app.Put("Visible", true);  // already visible: shown once
  EXPECT_EQ(files->Shown, std::vector<const TDocument*>{model.get()});
  // The file is not among the models. Only part of the message is checked, without a member name.
  ExpectError([&] { app.Get("Documents").Call("Open", {"missing.docx"}); }, "cannot open");
}

TEST(Application, WindowAndOptionSettingsAreKept) {
  TWord word;
  OleVariant options = word.App.Get("Options");
  EXPECT_TRUE(options.Get("AutoFormatAsYouTypeReplaceQuotes").AsBoolean());
  options.Put("PrintBackground", false);
  // Options is fetched anew, which shows that the setting is kept by the application and not by
  // the object it was set through.
  EXPECT_FALSE(word.App.Get("Options").Get("PrintBackground").AsBoolean());
  word.App.Put("WindowState", 1);
  word.App.Call("Activate");
  EXPECT_EQ(word.App.Get("Application").Get("WindowState").AsInteger(), 1);
  OleVariant window = word.Doc.Get("ActiveWindow");
  window.Put("WindowState", 1);
  window.Get("ActivePane").Put("VerticalPercentScrolled", 0);
  window.Get("ActivePane").Put("HorizontalPercentScrolled", 30);
  // Again read through new window and pane objects, so the value has to be stored behind them.
  EXPECT_EQ(
      word.Doc.Get("ActiveWindow").Get("ActivePane").Get("HorizontalPercentScrolled").AsInteger(),
      30);
  // 0 and 30 were accepted above; 101 is more than a percentage can be.
  ExpectError([&] { window.Get("ActivePane").Put("VerticalPercentScrolled", 101); },
              "Pane.VerticalPercentScrolled: value 101 of argument 1 is not supported");
  // Saved can also be written by the caller, here to mark an untouched document as changed.
  word.Doc.Put("Saved", false);
  EXPECT_FALSE(word.Doc.Get("Saved").AsBoolean());
}

}  // namespace
}  // namespace merivo::wordproc::testing
