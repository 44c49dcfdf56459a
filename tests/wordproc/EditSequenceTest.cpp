/*
 * Runs seeded random edits through the automation members against a document with paragraphs,
 * tables, a field and a text box, and checks its consistency after each step. The test keeps the
 * model it hands to the word object, so every step can compare what automation reports with what
 * the model holds. A step that is refused with an EOleException is checked like one that worked.
 * The first failure ends the test with the values that describe the step.
 */
#include <gtest/gtest.h>

#include <random>

#include <merivo/wordproc/model/Verify.h>
#include "WordTestSupport.h"

namespace merivo::wordproc::testing {
namespace {

// Every field that starts ends, after it, in the same story: edits remove a field's two
// characters together or not at all.
void CheckFields(const TStory& story) {
  // The count runs on over paragraph ends because a field may start in one paragraph and end in a
  // later one.
  int open = 0;
  for (const TNode* leaf = FirstLeaf(story); leaf; leaf = NextLeaf(*leaf)) {
    // Leaves of other kinds hold no items, and the cast below is valid for paragraphs only.
    if (leaf->Kind() != TNodeKind::Paragraph)
      continue;
    for (const auto& item : static_cast<const TParagraph&>(*leaf).Items()) {
      open += item.Text == kFieldStart;
      open -= item.Text == kFieldEnd;
      // Checked at each item, since an end standing before its start would still add up to zero at
      // the end of the story.
      EXPECT_GE(open, 0);
    }
  }
  EXPECT_EQ(open, 0);
}

// The model's checks, the fields, and the text automation reports of the main story.
void CheckDocument(const TDocument& model, const TModelWord& word) {
  // Each fault is added as a non-fatal failure, so the field and length checks below still run and
  // report too.
  for (const std::string& fault : Verify(model))
    ADD_FAILURE() << fault;
  CheckFields(model.Main());
  const std::string text = word.Text();
  // Lengths are counted in characters, not bytes: a euro sign counts as one although it takes
  // three bytes in the text.
  EXPECT_EQ(CharCount(text), model.Main().Length());
  EXPECT_EQ(word.Doc.Get("Content").Get("End").AsInteger(),
            static_cast<int64_t>(model.Main().Length()));
}

// Text with its control characters as \xNN, for messages.
std::string Visible(const std::string& text) {
  std::string visible;
  for (const char c : text) {
    // The cast matters where char is signed: bytes of multi-byte characters would be negative
    // there and count as control characters. Below 32 the two digits follow directly, so a
    // carriage return, 13, becomes \x0D.
    if (static_cast<unsigned char>(c) < 32) {
      const char digits[] = "0123456789ABCDEF";
      visible += std::string("\\x") + digits[c >> 4] + digits[c & 15];
    } else {
      visible += c;
    }
  }
  return visible;
}

// Long runs of random edits through the members leave a consistent document, and every
// call either works or fails with an EOleException.
TEST(EditSequence, RandomEditsKeepTheDocumentConsistent) {
  // Each seed starts from a fresh document, so a failure depends on the steps of its own seed
  // only. Forty seeds of 300 steps make 12000 edits.
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    auto model = std::make_shared<TDocument>();
    // More blocks and rows than are walked without an index.
    for (int i = 0; i < 10; ++i)
      AddParagraph(model->Main(), "p" + std::to_string(i) + " <#A>");
    AddTable(model->Main(), {{"a", "b"}, {"c", "<#A>"}});
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 12; ++i)
      rows.push_back({"r" + std::to_string(i), "<#A>"});
    AddTable(model->Main(), rows);
    // Character items: a page break, a field over two paragraphs, a note reference.
    TParagraph& items = AddParagraph(model->Main(), "br");
    items.AppendCharacter(kPageBreak, "<w:r><w:br w:type=\"page\"/></w:r>");
    items.AppendCharacter(kFieldStart, "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>");
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows, so \x9F and "e" would otherwise be read as one number.
    items.AppendRun(
        "Gr\xC3\xBC\xC3\x9F"
        "e",
        {});
    AddParagraph(model->Main(), "result").AppendCharacter(kFieldEnd, "<w:r><w:fldChar/></w:r>");
    AddParagraph(model->Main(), "note").AppendCharacter(kNoteReference, "<w:r><w:x/></w:r>");
    TParagraph& withShape = AddParagraph(model->Main(), "shape here");
    AddParagraph(withShape.AppendShape("<box/>", true).Story(), "in <#A> box");
    model->Normalize();
    TModelWord word(model);
    OleVariant selection = word.Selection();
    // The texts cover nothing at all, paragraph ends alone and inside text, a tag that the replace
    // step can find again, control characters, multi-byte characters and a byte that is not valid
    // UTF-8.
    const char* texts[] = {
        "x",           "yz",  "", "\r", "a\rb", "<#A>", "tab\tline\x0b", "\xE2\x82\xAC",
        "\xC3\xBC\rn", "\xff"};
    for (int step = 0; step < 300; ++step) {
      // Read anew in each step because the previous edit may have changed it. Both ends of the
      // range can be drawn, so edits also hit the very start and the very end.
      const int64_t length = word.Doc.Get("Content").Get("End").AsInteger();
      std::uniform_int_distribution<int64_t> position(0, length);
      int64_t a = position(random);
      int64_t b = position(random);
      if (a > b)
        std::swap(a, b);
      const std::string text = texts[random() % std::size(texts)];
      // All choices come from one generator, so an added draw or operation changes every later
      // step of a seed. The modulus has to match the cases 0 to 17 below.
      const int op = static_cast<int>(random() % 18);
      const std::string before = word.Text();
      try {
        // An earlier step may have left the selection in the text box. Selecting the main content
        // first makes a and b count in the main story.
        word.Doc.Get("Content").Call("Select");
        word.Select(a, b);
        switch (op) {
          case 0:
            selection.Put("Text", text);
            break;
          case 1:
            selection.Call("TypeText", {text});
            break;
          case 2:
            selection.Call("Delete", {1, 1});
            break;
          case 3:
            // With a equal to b there is nothing to copy: the call throws and the paste is
            // skipped.
            selection.Call("Copy");
            word.Select(b, b);
            selection.Call("Paste");
            break;
          case 4:
            word.Doc.Get("Tables").Call(
                "Add", {selection.Get("Range"), 1, static_cast<int64_t>(1 + random() % 3)});
            break;
          case 5:
            selection.Call("MoveRight", {12, 1, 0});
            break;
          case 6:
            selection.Call("InsertRows", {1});
            break;
          case 7:
            selection.Get("Cells").Call("Delete", {2});
            break;
          case 8:
            selection.Get("Font").Put("Bold", static_cast<int>(random() % 2));
            break;
          case 9:
            word.App.Put("Selection", "");
            break;
          case 10:
            // The tag is given in lower case while the document holds it in upper case, so matches
            // depend on letter case being ignored. The replacement may be that same tag.
            selection.Get("Find").Call(
                "Execute", {"<#a>", false, false, false, false, false, true, 1, false, text, 2});
            break;
          case 11: {
            const int64_t count = word.Doc.Get("Tables").Get("Count").AsInteger();
            if (count > 0)
              word.Doc.Get("Tables")
                  .Call("Item", {static_cast<int64_t>(1 + random() % count)})
                  .Call("Select");
            // When no table is left, this deletes the span from a to b instead.
            selection.Call("Delete");
            break;
          }
          case 12: {
            const int64_t count = word.Doc.Get("Shapes").Get("Count").AsInteger();
            if (count > 0) {
              word.Doc.Get("Shapes").Call("Item", {1}).Call("Select");
              selection.Call("TypeText", {text});
            }
            break;
          }
          case 13:
            selection.Call("MoveRight", {1, static_cast<int64_t>(1 + random() % 3), true});
            selection.Call("MoveLeft", {1, 1, false});
            selection.Call("HomeKey", {5});
            selection.Get("Information", {13});
            break;
          case 14:
          case 15: {
            // A cell or a row of a table, then its text replaced or deleted.
            const int64_t count = word.Doc.Get("Tables").Get("Count").AsInteger();
            // Leaves before the modulo below, which must not divide by zero. The row and cell
            // counts further down have the same need, so a table has to keep at least one row and
            // a row at least one cell.
            if (count == 0)
              break;
            OleVariant rows = word.Doc.Get("Tables")
                                  .Call("Item", {static_cast<int64_t>(1 + random() % count)})
                                  .Get("Rows");
            OleVariant row = rows.Call(
                "Item", {static_cast<int64_t>(1 + random() % rows.Get("Count").AsInteger())});
            if (op == 14) {
              OleVariant cells = row.Get("Cells");
              cells
                  .Call("Item",
                        {static_cast<int64_t>(1 + random() % cells.Get("Count").AsInteger())})
                  .Call("Select");
              selection.Put("Text", text);
            } else {
              row.Call("Select");
              selection.Call(random() % 2 ? "Delete" : "Copy");
            }
            break;
          }
          case 16:
            // Pastes the story into itself at a. Copying changes no text, so a is still a valid
            // position.
            selection.Call("WholeStory");
            selection.Call("Copy");
            word.Select(a, a);
            selection.Call("Paste");
            break;
          case 17: {
            const int64_t count = word.Doc.Get("Shapes").Get("Count").AsInteger();
            if (count == 0)
              break;
            word.Doc.Get("Shapes").Call("Item", {1}).Call("Select");
            selection.Call("MoveLeft", {1, 1, false});
            // Puts a table inside the text box, so that later steps also meet nested content.
            word.Doc.Get("Tables").Call("Add", {selection.Get("Range"), 1, 2});
            selection.Call("TypeText", {text});
            selection.Call("MoveRight", {12, 2, 0});
            break;
          }
        }
      } catch (const EOleException&) {
        // Not in a table, nothing selected: refused without harm.
      }
      // Runs after refused steps as well, which shows that a call that threw midway left a
      // consistent document.
      CheckDocument(*model, word);
      // Deleting text leaves the characters in front of it as they were.
      if (op == 2 || ((op == 0 || op == 9) && text.empty())) {
        // Position a counts characters while substr counts bytes, hence the conversion. In "Grüße"
        // position 3 is byte offset 4, because the "ü" takes two bytes. Operation 11 is not
        // included because its table may lie in front of a.
        const std::string after = word.Text();
        EXPECT_EQ(after.substr(0, ByteOffset(after, a)), before.substr(0, ByteOffset(before, a)));
      }
      // The checks above do not stop the test by themselves. Stopping here keeps one broken
      // document from causing failures in all later steps, and the message names the seed and step
      // to repeat.
      if (::testing::Test::HasFailure()) {
        FAIL() << "seed " << seed << " step " << step << " op " << op << " at " << a << "-" << b
               << " text '" << Visible(text) << "' in '" << Visible(before) << "'";
      }
    }
  }
}

}  // namespace
}  // namespace merivo::wordproc::testing
