/*
 * Implements the selection and its font for automation: reading, replacing, copying and formatting
 * the selected text, moving the selection, and inserting rows and files. The selected story, the
 * anchors and the pending bold live in the document, not in these objects, so both work on the
 * same state. A typical member has the document check the selection, computes an anchor or edits
 * the text, marks the document as changed after an edit, and then sets the selection with Collapse
 * or Select. The selection object is shared by all who ask for it while somebody holds it.
 */
#include <algorithm>

#include <merivo/framework/Clipboard.h>
#include <merivo/wordproc/automation/HyperlinkObjects.h>
#include <merivo/wordproc/automation/Objects.h>
#include <merivo/wordproc/automation/PictureObjects.h>
#include <merivo/wordproc/automation/RangeObject.h>
#include <merivo/wordproc/automation/WordObject.h>
#include <merivo/wordproc/edit/Fragment.h>
#include <merivo/wordproc/edit/TableEdit.h>
#include <merivo/wordproc/edit/TextEdit.h>

namespace merivo::wordproc {

namespace {

constexpr int64_t wdCharacter = 1;
constexpr int64_t wdLine = 5;
constexpr int64_t wdStory = 6;
constexpr int64_t wdCell = 12;
// Has the same number as wdCell without clashing: that one is a unit for MoveRight, this one a
// question put to Information.
constexpr int64_t wdWithInTable = 12;
constexpr int64_t wdStartOfRangeRowNumber = 13;

// The same place can be held by different anchors, so both ends are normalized before they are
// compared.
bool IsCollapsed(const TSelectionState& selection) {
  return Normalized(selection.Start) == Normalized(selection.End);
}

// One character on, or back; a position at the story's end or start stays.
TAnchor StepForward(const TAnchor& anchor) {
  // Only the offset grows here, so it is up to Normalized to carry an anchor from a leaf's end on
  // to the next leaf. An anchor that is still at its leaf's end afterwards has nothing after it
  // and stays.
  TAnchor at = Normalized(anchor);
  if (at.Offset < at.Leaf->Length())
    ++at.Offset;
  return at;
}

// At offset 0 the step goes into the leaf before, to just ahead of its last character: offset 5 if
// that leaf has length 6. This needs leaves of length 1 or more, as 0 - 1 would wrap round.
TAnchor StepBack(const TAnchor& anchor) {
  TAnchor at = Normalized(anchor);
  if (at.Offset > 0) {
    --at.Offset;
  } else if (TNode* prev = PrevLeaf(*at.Leaf)) {
    at = TAnchor{prev->Shared(), prev->Length() - 1};
  }
  return at;
}

// Straight quotes as typographic ones: opening after nothing, a blank or an opening
// bracket, closing otherwise.
std::string WithTypographicQuotes(const std::string& text, char before) {
  // Each quote is judged by the source character ahead of it, and before stands in for the first
  // one, with '\0' for nothing. For "it's" in double quotes at the start of a paragraph, the first
  // quote opens, the apostrophe after t closes, and so does the last quote after s.
  std::string result;
  char previous = before;
  // Going byte by byte works for UTF-8, where the bytes of a longer character never equal an ASCII
  // quote, blank or bracket. A quote after such a character therefore closes.
  for (char c : text) {
    if (c == '"' || c == '\'') {
      const bool opening = previous == '\0' || previous == ' ' || previous == '\t' ||
                           previous == '\r' || previous == '\n' || previous == '\x0b' ||
                           previous == '(' || previous == '[' || previous == '{';
      if (c == '"') {
        result += opening ? "\xE2\x80\x9C" : "\xE2\x80\x9D";
      } else {
        result += opening ? "\xE2\x80\x98" : "\xE2\x80\x99";
      }
    } else {
      result += c;
    }
    previous = c;
  }
  return result;
}

// A missing argument or 0 means to move, and 1 or -1 to extend, since automation passes True as
// -1. Other values are refused.
bool ExtendArgument(const TAutoArgs& args, size_t index) {
  if (!args.Has(index))
    return false;
  const int64_t value = args.Int(index);
  if (value != 0 && value != 1 && value != -1)
    args.Unsupported(index);
  return value != 0;
}

// A missing count is 1. Zero and negative counts are refused and not taken as a move the other
// way.
int64_t CountArgument(const TAutoArgs& args, size_t index) {
  const int64_t count = args.IntOr(index, 1);
  if (count < 1)
    args.Unsupported(index);
  return count;
}

class TSelectionObject : public TWordObject {
 public:
  TSelectionObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document)
      : TWordObject(Class(), std::move(instance), std::move(document)) {}

 private:
  // The two numbers given to DefineGet are the fewest and the most arguments: MoveRight may be
  // called with none or with up to three, for unit, count and extend.
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Selection");
      c.DefineGet("Find", 0, 0, Bind(&TSelectionObject::GetFind));
      c.DefineGet("Range", 0, 0, Bind(&TSelectionObject::GetRange));
      c.DefineGet("Font", 0, 0, Bind(&TSelectionObject::GetFont));
      c.DefineGet("Cells", 0, 0, Bind(&TSelectionObject::GetCells));
      c.DefineGet("InlineShapes", 0, 0, Bind(&TSelectionObject::GetInlineShapes));
      c.DefineGet("Hyperlinks", 0, 0, Bind(&TSelectionObject::GetHyperlinks));
      c.DefineGet("Text", 0, 0, Bind(&TSelectionObject::GetText));
      c.DefinePut("Text", 0, Bind(&TSelectionObject::PutText));
      c.DefineGet("Start", 0, 0, Bind(&TSelectionObject::GetStart));
      c.DefinePut("Start", 0, Bind(&TSelectionObject::PutStart));
      c.DefineGet("End", 0, 0, Bind(&TSelectionObject::GetEnd));
      c.DefinePut("End", 0, Bind(&TSelectionObject::PutEnd));
      c.DefineGet("WholeStory", 0, 0, Bind(&TSelectionObject::WholeStory));
      c.DefineGet("Copy", 0, 0, Bind(&TSelectionObject::Copy));
      c.DefineGet("Paste", 0, 0, Bind(&TSelectionObject::Paste));
      c.DefineGet("TypeText", 1, 1, Bind(&TSelectionObject::TypeText));
      c.DefineGet("MoveRight", 0, 3, Bind(&TSelectionObject::MoveRight));
      c.DefineGet("MoveLeft", 0, 3, Bind(&TSelectionObject::MoveLeft));
      c.DefineGet("HomeKey", 0, 2, Bind(&TSelectionObject::HomeKey));
      c.DefineGet("Delete", 0, 2, Bind(&TSelectionObject::Delete));
      c.DefineGet("Information", 1, 1, Bind(&TSelectionObject::Information));
      c.DefineGet("InsertRows", 0, 1, Bind(&TSelectionObject::InsertRows));
      c.DefineGet("InsertFile", 1, 5, Bind(&TSelectionObject::InsertFile));
      c.DefineGet("Tables", 0, 0, Bind(&TSelectionObject::GetTables));
      return c;
    }();
    return members;
  }

  // The selection is checked each time before it is read, since ranges can edit the text between
  // two calls. The result refers to the document's own state, not to a copy, so take what is
  // needed from it before Collapse or Select changes it.
  TSelectionState& State() {
    FDocument->CheckSelection();
    return FDocument->Selection();
  }

  // The selection's find and font, the same objects every time, as in Word.
  OleVariant GetFind(const TAutoArgs&) {
    if (!FFind)
      FFind = NewFindObject(FInstance, FDocument);
    return FFind;
  }
  OleVariant GetFont(const TAutoArgs&) {
    if (!FFont)
      FFont = NewFontObject(FInstance, FDocument);
    return FFont;
  }

  // The range gets its own copies of the anchors, so moving the selection later does not move the
  // range.
  OleVariant GetRange(const TAutoArgs&) {
    const TSelectionState& state = State();
    return DispatchPtr(
        std::make_shared<TRangeObject>(FInstance, FDocument, state.Story, state.Start, state.End));
  }

  // Gives the cells from the first selected one to the last, row by row. In a table of three
  // columns, a selection from row 1, cell 2 to row 2, cell 1 gives cells 2 and 3 of row 1 and cell
  // 1 of row 2.
  OleVariant GetCells(const TAutoArgs& args) {
    const TSelectionState& state = State();
    const TAnchor start = Normalized(state.Start);
    TCell* first = CellOf(*start.Leaf);
    if (!first)
      args.Fail("the selection is not in a table");
    TTable* table = first->Row()->Table();
    // The cell of the last selected character, within the same table.
    TNode* endLeaf = state.End.Leaf.get();
    // An end at offset 0 stands before the first character of its leaf, so the last selected
    // character is in the leaf before. Without this step a selection ending where a cell begins
    // would count that cell too.
    if (!IsCollapsed(state) && state.End.Offset == 0)
      endLeaf = PrevLeaf(*endLeaf);
    TCell* last = endLeaf ? CellOf(*endLeaf) : nullptr;
    // The end may lie in a table nested in a cell of the first table. Each round climbs to the
    // cell that holds the nested table, until the tables match. If the climb comes to a table that
    // is not in a cell, last becomes null and only the first cell is taken.
    while (last && last->Row()->Table() != table) {
      TNode* parent = last->Row()->Table()->Parent();
      last = parent && parent->Kind() == TNodeKind::Cell ? static_cast<TCell*>(parent) : nullptr;
    }
    if (!last || IsCollapsed(state))
      last = first;
    std::vector<TNodePtr<TCell>> cells;
    for (TCell* cell = first; cell;) {
      cells.push_back(StaticPointerCast<TCell>(cell->Shared()));
      if (cell == last)
        break;
      if (TCell* next = cell->Next()) {
        cell = next;
      } else {
        // After a row's last cell the walk goes on with the next row. It also stops when the table
        // has no more rows, so it ends even if last was not met.
        TRow* nextRow = cell->Row()->Next();
        cell = nextRow ? nextRow->FirstCell() : nullptr;
      }
    }
    return NewCellsObject(FInstance, FDocument, std::move(cells));
  }

  OleVariant GetInlineShapes(const TAutoArgs&) {
    const TSelectionState& state = State();
    return NewInlineShapesObject(FInstance, FDocument, state.Story,
                                 std::pair{state.Start, state.End});
  }

  OleVariant GetHyperlinks(const TAutoArgs&) {
    const TSelectionState& state = State();
    return NewHyperlinksObject(FInstance, FDocument, state.Story,
                               std::pair{state.Start, state.End});
  }

  // The tables of the selection's story that the selection touches.
  OleVariant GetTables(const TAutoArgs&) {
    const TSelectionState& state = State();
    return NewTablesObject(FInstance, FDocument, TablesTouched(state.Start, state.End));
  }

  OleVariant GetText(const TAutoArgs&) {
    const TSelectionState& state = State();
    return TextBetween(state.Start, state.End);
  }

  OleVariant PutText(const TAutoArgs& args) {
    ReplaceSelection(args.Str(0));
    return {};
  }

  OleVariant GetStart(const TAutoArgs&) {
    return static_cast<int64_t>(AbsolutePosition(State().Start));
  }

  OleVariant GetEnd(const TAutoArgs&) {
    return static_cast<int64_t>(AbsolutePosition(State().End));
  }

  // A start past the present end takes the end along: with 3 to 8 selected, setting 5 selects 5 to
  // 8, while setting 10 leaves an insertion point at 10. Negative values count as 0.
  OleVariant PutStart(const TAutoArgs& args) {
    TSelectionState& state = State();
    const size_t position = static_cast<size_t>(std::max<int64_t>(0, args.Int(0)));
    const TAnchor anchor = AnchorWithin(*state.Story, position);
    if (position > AbsolutePosition(state.End)) {
      FDocument->Collapse(anchor);
    } else {
      FDocument->Select(anchor, state.End);
    }
    return {};
  }

  // The mirror of PutStart: with 3 to 8 selected, setting 6 selects 3 to 6, while setting 1 leaves
  // an insertion point at 1.
  OleVariant PutEnd(const TAutoArgs& args) {
    TSelectionState& state = State();
    const size_t position = static_cast<size_t>(std::max<int64_t>(0, args.Int(0)));
    const TAnchor anchor = AnchorWithin(*state.Story, position);
    if (position < AbsolutePosition(state.Start)) {
      FDocument->Collapse(anchor);
    } else {
      FDocument->Select(state.Start, anchor);
    }
    return {};
  }

  OleVariant WholeStory(const TAutoArgs&) {
    TSelectionState& state = State();
    FDocument->Select(StartOf(*state.Story), EndOf(*state.Story));
    return {};
  }

  OleVariant Copy(const TAutoArgs& args) {
    const TSelectionState& state = State();
    if (IsCollapsed(state))
      args.Fail("nothing is selected");
    std::shared_ptr<const TFragment> fragment = CopySpan(state.Start, state.End);
    Clipboard().SetData(kFragmentFormat, fragment, TextBetween(state.Start, state.End));
    return {};
  }

  OleVariant Paste(const TAutoArgs&) {
    TSelectionState& state = State();
    // The replaced text goes first, and the insertion uses the point that DeleteSpan returns, as
    // the old anchors may lie in removed text.
    const TAnchor point = IsCollapsed(state) ? state.Start : DeleteSpan(state.Start, state.End);
    const auto data = Clipboard().GetData(kFragmentFormat);
    TAnchor end;
    if (data) {
      const auto& fragment = *std::static_pointer_cast<const TFragment>(data);
      const size_t start = AbsolutePosition(point);
      end = PasteFragment(point, fragment);
      TDocument& model = FDocument->Model();
      // This applies to a part copied within the same model; a whole story, or content from
      // another document, skips it. The start of the pasted span is found again from its number,
      // as pasting may have changed the leaves.
      if (fragment.Source == &model && !fragment.WholeStory)
        OwnPastedNotes(AnchorWithin(*state.Story, start), end);
      // Only a document without a package takes over the one of the fragment. A document that has
      // one keeps it, along with its own section properties.
      if (!model.Package() && fragment.Package) {
        model.SetPackage(fragment.Package);
        // The page setup comes along, or its absence: a document that has none gets none.
        if (fragment.WholeStory)
          model.SetSectionPropsXml(fragment.SectionPropsXml);
        if (fragment.Others) {
          model.AdoptOthers(*fragment.Others);
        }
      }
    } else {
      end = InsertText(point, Clipboard().AsText());
    }
    FDocument->Changed();
    FDocument->Collapse(end);
    return {};
  }

  OleVariant TypeText(const TAutoArgs& args) {
    std::string text = args.Str(0);
    // The form of a quote depends on the character before the selection, so that is looked up
    // while the old text still stands. Text without quotes skips the lookup.
    if (FInstance->ReplaceQuotes && text.find_first_of("\"'") != std::string::npos) {
      const TAnchor point = InsertionPoint(State().Start);
      const std::string before = point.Paragraph()->Text();
      // The anchor counts characters but the string is indexed by bytes, so the offset is
      // converted first. At the start of a paragraph there is no byte before, and '\0' makes a
      // first quote an opening one.
      const size_t at = ByteOffset(before, point.Offset);
      text = WithTypographicQuotes(text, at > 0 ? before[at - 1] : '\0');
    }
    ReplaceSelection(text);
    return {};
  }

  // Text and TypeText both end here. A pending bold of false is passed on as a value of its own,
  // which is not the same as having none, where the bold is left to ReplaceSpan. The insertion
  // point ends up after the new text, so that calls of TypeText in a row append.
  void ReplaceSelection(const std::string& text) {
    TSelectionState& state = State();
    // The bold of a collapsed selection waits for the text typed there.
    const std::optional<bool> bold =
        state.PendingBold && IsCollapsed(state) ? state.PendingBold : std::nullopt;
    const TAnchor end = ReplaceSpan(state.Start, state.End, text, bold);
    FDocument->Changed();
    FDocument->Collapse(end);
  }

  OleVariant MoveRight(const TAutoArgs& args) {
    const int64_t unit = args.IntOr(0, wdCharacter);
    const int64_t count = CountArgument(args, 1);
    const bool extend = ExtendArgument(args, 2);
    TSelectionState& state = State();
    // Moving by cells goes from a row's last cell to the first of the next row, and adds a row
    // when the table ends, as the Tab key does in Word. From the last cell of a table with two
    // columns, a count of 3 adds a row, crosses its two cells, adds another and stops in the first
    // cell of that.
    if (unit == wdCell) {
      if (extend)
        args.Unsupported(2);
      TCell* cell = CellOf(*Normalized(state.Start).Leaf);
      if (!cell)
        args.Fail("the selection is not in a table");
      for (int64_t i = 0; i < count; ++i) {
        TCell* next = cell->Next();
        if (!next) {
          TRow* row = cell->Row()->Next();
          if (!row) {
            row = &AppendRowCopy(*cell->Row()->Table());
            // Marked only when a row is added, since moving alone does not edit the document.
            FDocument->Changed();
          }
          next = row->FirstCell();
        }
        cell = next;
      }
      FDocument->Collapse(StartOf(*cell));
      return count;
    }
    if (unit != wdCharacter)
      args.Unsupported(0);
    if (extend) {
      TAnchor end = state.End;
      for (int64_t i = 0; i < count; ++i)
        end = StepForward(end);
      FDocument->Select(state.Start, end);
      return count;
    }
    // Leaving a selection for its end uses up the first step, so the loop starts at 1. With 3 to 8
    // selected, a count of 1 gives 8 and a count of 3 gives 10; from an insertion point at 3, a
    // count of 1 gives 4.
    TAnchor at = IsCollapsed(state) ? StepForward(state.Start) : state.End;
    for (int64_t i = 1; i < count; ++i)
      at = StepForward(at);
    FDocument->Collapse(at);
    return count;
  }

  OleVariant MoveLeft(const TAutoArgs& args) {
    if (args.IntOr(0, wdCharacter) != wdCharacter)
      args.Unsupported(0);
    const int64_t count = CountArgument(args, 1);
    if (ExtendArgument(args, 2))
      args.Unsupported(2);
    TSelectionState& state = State();
    // As in MoveRight, leaving a selection is the first step, here to its start: with 3 to 8
    // selected, a count of 2 ends at 2.
    TAnchor at = IsCollapsed(state) ? StepBack(state.Start) : state.Start;
    for (int64_t i = 1; i < count; ++i)
      at = StepBack(at);
    FDocument->Collapse(at);
    return count;
  }

  OleVariant HomeKey(const TAutoArgs& args) {
    const int64_t unit = args.IntOr(0, wdLine);
    if (ExtendArgument(args, 1))
      args.Unsupported(1);
    TSelectionState& state = State();
    if (unit == wdStory) {
      FDocument->Collapse(StartOf(*state.Story));
    } else if (unit == wdLine) {
      const TAnchor start = Normalized(state.Start);
      // The start of a line is taken as the start of the leaf that holds the position. A row's end
      // mark is a leaf of its own, so from there the move goes to the start of its row.
      if (start.Leaf->Kind() == TNodeKind::RowEnd) {
        FDocument->Collapse(StartOf(*static_cast<TRowEnd&>(*start.Leaf).Row()));
      } else {
        FDocument->Collapse(TAnchor{start.Leaf, 0});
      }
    } else {
      args.Unsupported(0);
    }
    return 1;
  }

  OleVariant Delete(const TAutoArgs& args) {
    if (args.IntOr(0, wdCharacter) != wdCharacter)
      args.Unsupported(0);
    const int64_t count = CountArgument(args, 1);
    TSelectionState& state = State();
    TAnchor end = state.End;
    // Selected text is deleted as a whole, whatever the count. With an insertion point, the span
    // first grows forward by count characters, or by fewer if the story ends sooner.
    if (IsCollapsed(state)) {
      for (int64_t i = 0; i < count; ++i)
        end = StepForward(end);
    }
    const TAnchor at = DeleteSpan(state.Start, end);
    FDocument->Changed();
    FDocument->Collapse(at);
    return count;
  }

  OleVariant Information(const TAutoArgs& args) {
    const TAnchor start = Normalized(State().Start);
    switch (args.Int(0)) {
      case wdWithInTable:
        return CellOf(*start.Leaf) != nullptr;
      case wdStartOfRangeRowNumber: {
        // At a row's end mark the row is taken from the mark itself, and elsewhere from RowOf.
        // Outside a table the answer is -1.
        const TRow* row = start.Leaf->Kind() == TNodeKind::RowEnd
                              ? static_cast<TRowEnd&>(*start.Leaf).Row()
                              : RowOf(*start.Leaf);
        return row ? static_cast<int64_t>(RowNumber(*row)) : int64_t{-1};
      }
      default:
        args.Unsupported(0);
    }
  }

  OleVariant InsertRows(const TAutoArgs& args) {
    const int64_t count = CountArgument(args, 0);
    const TAnchor start = Normalized(State().Start);
    TRow* row = start.Leaf->Kind() == TNodeKind::RowEnd ? static_cast<TRowEnd&>(*start.Leaf).Row()
                                                        : RowOf(*start.Leaf);
    if (!row)
      args.Fail("the selection is not in a table");
    TRow& first = InsertRowsAbove(*row, static_cast<size_t>(count));
    FDocument->Changed();
    // The new rows stand right above row, so the one before it is the last of them. Two rows
    // inserted above row 3 become rows 3 and 4, which are selected, and the old row 3 becomes row
    // 5.
    FDocument->Select(StartOf(first), EndOf(*row->Prev()));
    return {};
  }

  // InsertFile(FileName, Range, ConfirmConversions, Link, Attachment): the file's
  // content (an HTML file) in place of the selection, in the formatting of its first
  // character and of its paragraph; blocks split the paragraph there and take the place
  // of a paragraph that held nothing else. The insertion point goes after them. A part of the file
  // (Range), a link to it or an attachment are not supported.
  OleVariant InsertFile(const TAutoArgs& args) {
    if (!args.StrOr(1, "").empty())
      args.Unsupported(1);
    if (args.BoolOr(3, false))
      args.Unsupported(3);
    if (args.BoolOr(4, false))
      args.Unsupported(4);
    TSelectionState& state = State();
    // Formatting, paragraph properties and width are taken while the old text still stands,
    // because deleting it could remove the character and paragraph they come from.
    const TAnchor start = InsertionPoint(Normalized(state.Start));
    const TParagraph& paragraph = *start.Paragraph();
    TInsertionPlace place;
    // With nothing selected, or with the start at the end of the paragraph's text, there is no
    // selected character to take the format from, so the format for text inserted at that place is
    // used.
    place.RunFormat = IsCollapsed(state) || start.Offset >= paragraph.TextLength()
                          ? FormatForInsert(paragraph, start.Offset)
                          : FormatOfCharacter(paragraph, start.Offset);
    place.ParagraphProps = paragraph.SharedPropsXml();
    place.WidthTwips = AvailableWidthTwips(start);
    // The file is read before the selection is deleted, so a file that fails to load leaves the
    // selected text in place.
    const std::shared_ptr<TFragment> fragment =
        FInstance->Files(ObjectName(), "InsertFile")
            .ReadInsertion(FInstance->ResolvePath(args.Str(0)), FDocument->Model(), place);
    const TAnchor point = IsCollapsed(state) ? state.Start : DeleteSpan(state.Start, state.End);
    const TAnchor end = InsertFileFragment(point, *fragment);
    FDocument->Changed();
    FDocument->Collapse(end);
    return {};
  }

  DispatchPtr FFind;
  DispatchPtr FFont;
};

// Holds no state beyond the instance and the document: it works on the selection as it stands at
// each call, so a kept font object follows the selection.
class TFontObject : public TWordObject {
 public:
  TFontObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document)
      : TWordObject(Class(), std::move(instance), std::move(document)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Font");
      c.DefineGet("Bold", 0, 0, Bind(&TFontObject::GetBold));
      c.DefinePut("Bold", 0, Bind(&TFontObject::PutBold));
      return c;
    }();
    return members;
  }

  OleVariant GetBold(const TAutoArgs&) {
    FDocument->CheckSelection();
    const TSelectionState& state = FDocument->Selection();
    std::optional<bool> bold;
    if (IsCollapsed(state)) {
      const TAnchor point = InsertionPoint(state.Start);
      // A pending choice comes before the format found at the insertion point, so a client reads
      // back the value it has just set.
      bold = state.PendingBold ? *state.PendingBold
                               : FormatForInsert(*point.Paragraph(), point.Offset).Bold;
    } else {
      bold = BoldOf(state.Start, state.End);
    }
    // Selected text may have no single answer, which is reported as kUndefined. Otherwise bold is
    // -1, the True of automation, and not bold is 0.
    if (!bold)
      return kUndefined;
    return int64_t{*bold ? -1 : 0};
  }

  OleVariant PutBold(const TAutoArgs& args) {
    const int64_t value = args.Int(0);
    if (value != 0 && value != 1 && value != -1)
      args.Unsupported(0);
    FDocument->CheckSelection();
    TSelectionState& state = FDocument->Selection();
    if (IsCollapsed(state)) {
      // With nothing selected there is no text to format, so the choice waits in the document's
      // state until ReplaceSelection picks it up. The text has not changed, so the document is not
      // marked.
      state.PendingBold = value != 0;
    } else {
      SetBold(state.Start, state.End, value != 0);
      FDocument->Changed();
    }
    return {};
  }
};

}  // namespace

DispatchPtr SelectionObjectOf(std::shared_ptr<TWordInstance> instance,
                              std::shared_ptr<TOpenDocument> document) {
  // The document keeps just a weak pointer, because the object holds the document and two strong
  // ones would keep each other alive. Once the last holder lets go, the next call makes a new
  // object, with new find and font objects.
  if (DispatchPtr existing = document->SelectionObject.lock())
    return existing;
  // The document is passed as a copy and not moved, as the next line still needs it.
  auto created = std::make_shared<TSelectionObject>(std::move(instance), document);
  document->SelectionObject = created;
  return created;
}

DispatchPtr NewFontObject(std::shared_ptr<TWordInstance> instance,
                          std::shared_ptr<TOpenDocument> document) {
  return std::make_shared<TFontObject>(std::move(instance), std::move(document));
}

}  // namespace merivo::wordproc
