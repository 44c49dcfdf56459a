/*
 * Implements the range object of automation: a whole story, or a span between two anchors, whose
 * text can be read, copied, replaced and handed on to collections of tables, shapes, paragraphs
 * and the like. Members get their text from Span, directly or through Ref or another member, which
 * checks that the text still exists and gives the story with its current ends. Edits go through
 * Put or, for plain clipboard text, through a path in Paste. Both mark the document as changed and
 * then give a span new anchors, since deleting and inserting may leave the old ones invalid.
 */
#include <merivo/wordproc/automation/RangeObject.h>

#include <merivo/framework/Clipboard.h>
#include <merivo/wordproc/automation/HyperlinkObjects.h>
#include <merivo/wordproc/automation/ListObjects.h>
#include <merivo/wordproc/automation/Objects.h>
#include <merivo/wordproc/automation/ParagraphObjects.h>
#include <merivo/wordproc/automation/PictureObjects.h>
#include <merivo/wordproc/edit/SectionCopies.h>
#include <merivo/wordproc/edit/TableEdit.h>
#include <merivo/wordproc/edit/TextEdit.h>
#include <algorithm>
#include <type_traits>

namespace merivo::wordproc {

namespace {

// The offset may equal the leaf's length, which is the place after its last character. An anchor
// fails when it has no leaf, when its leaf is now in another story or in none, or when the leaf
// has become shorter than the offset.
bool InStory(const TAnchor& anchor, const TStory& story) {
  return anchor.Leaf && anchor.Leaf->Story() == &story && anchor.Offset <= anchor.Leaf->Length();
}

// A story that the range still points to may have been detached, or may belong to a model other
// than the one the document has now, so both are tested.
bool Belongs(const TStory& story, const TOpenDocument& document) {
  return story.IsAttachedStory() && story.Document() == &document.Model();
}

}  // namespace

// Leaves FRef.Story null, which tells Span and Ref to ask the model for its main story on each
// call.
TRangeObject::TRangeObject(std::shared_ptr<TWordInstance> instance,
                           std::shared_ptr<TOpenDocument> document)
    : TWordObject(Class(), std::move(instance), std::move(document)), FWholeStory(true) {}

TRangeObject::TRangeObject(std::shared_ptr<TWordInstance> instance,
                           std::shared_ptr<TOpenDocument> document, TStoryRef story)
    : TWordObject(Class(), std::move(instance), std::move(document)),
      FWholeStory(true),
      FRef(std::move(story)) {}

// Only the story of FRef is filled in for a span; Ref works out the full reference when a member
// asks for it.
TRangeObject::TRangeObject(std::shared_ptr<TWordInstance> instance,
                           std::shared_ptr<TOpenDocument> document, TNodePtr<TStory> story,
                           TAnchor start, TAnchor end)
    : TWordObject(Class(), std::move(instance), std::move(document)),
      FWholeStory(false),
      FRef{std::move(story)},
      FStart(std::move(start)),
      FEnd(std::move(end)) {}

// Built once, on first use, and shared by all ranges. Methods such as Select and Paste are defined
// with DefineGet just like the properties; FormattedText alone has a setter.
const TAutoClass& TRangeObject::Class() {
  static const TAutoClass members = [] {
    TAutoClass c("Range");
    c.DefineGet("Select", 0, 0, Bind(&TRangeObject::Select));
    c.DefineGet("Start", 0, 0, Bind(&TRangeObject::GetStart));
    c.DefineGet("End", 0, 0, Bind(&TRangeObject::GetEnd));
    c.DefineGet("Text", 0, 0, Bind(&TRangeObject::GetText));
    c.DefineGet("StoryType", 0, 0, Bind(&TRangeObject::StoryType));
    c.DefineGet("NextStoryRange", 0, 0, Bind(&TRangeObject::NextStoryRange));
    c.DefineGet("Tables", 0, 0, Bind(&TRangeObject::Tables));
    c.DefineGet("ShapeRange", 0, 0, Bind(&TRangeObject::ShapeRange));
    c.DefineGet("InlineShapes", 0, 0, Bind(&TRangeObject::InlineShapes));
    c.DefineGet("Duplicate", 0, 0, Bind(&TRangeObject::Duplicate));
    c.DefineGet("SetRange", 2, 2, Bind(&TRangeObject::SetRange));
    c.DefineGet("FormattedText", 0, 0, Bind(&TRangeObject::GetFormattedText));
    c.DefinePut("FormattedText", 0, Bind(&TRangeObject::PutFormattedText));
    c.DefineGet("Copy", 0, 0, Bind(&TRangeObject::Copy));
    c.DefineGet("Paste", 0, 0, Bind(&TRangeObject::Paste));
    c.DefineGet("Paragraphs", 0, 0, Bind(&TRangeObject::Paragraphs));
    c.DefineGet("Sections", 0, 0, Bind(&TRangeObject::Sections));
    c.DefineGet("Lists", 0, 0, Bind(&TRangeObject::Lists));
    c.DefineGet("ListFormat", 0, 0, Bind(&TRangeObject::ListFormat));
    c.DefineGet("Hyperlinks", 0, 0, Bind(&TRangeObject::Hyperlinks));
    return c;
  }();
  return members;
}

// A null story stands for the main story, which comes fresh from the model and needs no check. Any
// other whole story has to belong to the document still, and a span must also have both anchors
// inside its story. The ends of a whole story are taken anew here, so text added since the range
// was made is included.
TRangeObject::TSpan TRangeObject::Span(const std::string& member) const {
  if (FWholeStory && !FRef.Story) {
    const TStory& main = FDocument->Model().Main();
    return {FDocument->Model().MainPtr(), StartOf(main), EndOf(main)};
  }
  const TStory& story = *FRef.Story;
  if (!Belongs(story, *FDocument) ||
      (!FWholeStory && (!InStory(FStart, story) || !InStory(FEnd, story)))) {
    throw EOleException("Range." + member + ": the text of the range has been deleted");
  }
  if (FWholeStory)
    return {FRef.Story, StartOf(story), EndOf(story)};
  return {FRef.Story, FStart, FEnd};
}

// For a whole story Span is called just for its check, as the stored reference already tells how
// the story is reached; the main story gets a reference made on the spot. A span knows only its
// story, so RefOfStory works the reference out from the model.
TStoryRef TRangeObject::Ref(const std::string& member) const {
  if (FWholeStory) {
    Span(member);
    return FRef.Story ? FRef : TStoryRef{FDocument->Model().MainPtr(), wdMainTextStory, 0};
  }
  return RefOfStory(FDocument->Model(), Span(member).Story);
}

OleVariant TRangeObject::Select(const TAutoArgs&) {
  TSpan span = Span("Select");
  FDocument->Select(span.Story, span.Start, span.End);
  return {};
}

// A whole story starts at 0 and ends at its length, known without walking it.
OleVariant TRangeObject::GetStart(const TAutoArgs&) {
  const TSpan span = Span("Start");
  return static_cast<int64_t>(FWholeStory ? 0 : AbsolutePosition(span.Start));
}

OleVariant TRangeObject::GetEnd(const TAutoArgs&) {
  const TSpan span = Span("End");
  return static_cast<int64_t>(FWholeStory ? span.Story->Length() : AbsolutePosition(span.End));
}

OleVariant TRangeObject::GetText(const TAutoArgs&) {
  const TSpan span = Span("Text");
  return TextBetween(span.Start, span.End);
}

OleVariant TRangeObject::StoryType(const TAutoArgs&) {
  return Ref("StoryType").Type;
}

// The whole next story of the same type; nothing (an empty value) after the last.
OleVariant TRangeObject::NextStoryRange(const TAutoArgs&) {
  const std::optional<TStoryRef> next = NextStoryOfType(FDocument->Model(), Ref("NextStoryRange"));
  if (!next)
    return {};
  return DispatchPtr(std::make_shared<TRangeObject>(FInstance, FDocument, *next));
}

// A span hands over the list of tables it touches at this moment, while a whole story hands over
// the story itself.
OleVariant TRangeObject::Tables(const TAutoArgs&) {
  const TSpan span = Span("Tables");
  if (FWholeStory)
    return NewTablesObject(FInstance, FDocument, span.Story);
  return NewTablesObject(FInstance, FDocument, TablesTouched(span.Start, span.End));
}

// The shapes anchored in the range: for a whole story, all of its shapes.
OleVariant TRangeObject::InlineShapes(const TAutoArgs&) {
  const TSpan span = Span("InlineShapes");
  if (FWholeStory)
    return NewInlineShapesObject(FInstance, FDocument, span.Story);
  return NewInlineShapesObject(FInstance, FDocument, span.Story, std::pair{span.Start, span.End});
}

// A new range of the same span, which changes on its own.
OleVariant TRangeObject::Duplicate(const TAutoArgs&) {
  const TSpan span = Span("Duplicate");
  return DispatchPtr(
      std::make_shared<TRangeObject>(FInstance, FDocument, span.Story, span.Start, span.End));
}

// The range becomes the span between two positions of its story (clamped to it, the
// start not after the end).
OleVariant TRangeObject::SetRange(const TAutoArgs& args) {
  // Span runs before any field is set, so a call on deleted text fails and leaves the range as it
  // was.
  const TSpan span = Span("SetRange");
  // Negative positions become 0 before the cast, which would otherwise make them huge.
  // SetRange(-3, 4) gives 0 to 4, and SetRange(5, 2) gives an end of max(5, 2) = 5, an empty range
  // at 5.
  const size_t start = static_cast<size_t>(std::max<int64_t>(0, args.Int(0)));
  const size_t end = std::max(start, static_cast<size_t>(std::max<int64_t>(0, args.Int(1))));
  // A range over the main story may have no story in FRef. It must be stored before the range
  // turns into a span, because Span dereferences the story of a span without testing it.
  FRef.Story = span.Story;
  FWholeStory = false;
  FStart = AnchorWithin(*span.Story, start);
  FEnd = AnchorWithin(*span.Story, end);
  return {};
}

// A range of the same span, as the content to put into another range.
OleVariant TRangeObject::GetFormattedText(const TAutoArgs& args) {
  return Duplicate(args);
}

OleVariant TRangeObject::PutFormattedText(const TAutoArgs& args) {
  const auto source = std::dynamic_pointer_cast<TRangeObject>(args.Obj(0));
  if (!source)
    args.Fail("the value is not a range");
  const TSpan from = source->Span("FormattedText");
  // The copy is complete before Put deletes anything, so a source that overlaps this range still
  // gives its full content. As the copy belongs to this call alone, it can be handed over to be
  // used up.
  Put("FormattedText", std::move(*CopySpan(from.Start, from.End)), false);
  return {};
}

OleVariant TRangeObject::Copy(const TAutoArgs& args) {
  const TSpan span = Span("Copy");
  if (Normalized(span.Start) == Normalized(span.End))
    args.Fail("nothing is in the range");
  std::shared_ptr<const TFragment> fragment = CopySpan(span.Start, span.End);
  // Two forms go on the clipboard: the fragment, which Paste looks for first, and the plain text
  // of the same span.
  Clipboard().SetData(kFragmentFormat, fragment, TextBetween(span.Start, span.End));
  return {};
}

OleVariant TRangeObject::Paste(const TAutoArgs&) {
  const auto data = Clipboard().GetData(kFragmentFormat);
  if (data) {
    // The fragment is const here, so Put copies from it and the clipboard's content can be pasted
    // again.
    Put("Paste", *std::static_pointer_cast<const TFragment>(data), true);
    return {};
  }
  const TSpan span = Span("Paste");
  // With no fragment on the clipboard, its text is inserted instead. The point that DeleteSpan
  // returns is used from here on, as the old anchors may lie in removed text.
  const TAnchor point = DeleteSpan(span.Start, span.End);
  // Kept as a number because the insertion may change the leaves. Text put in at the point does
  // not shift the position where it begins, so the start can be found again from it.
  const size_t start = AbsolutePosition(point);
  const TAnchor end = InsertText(point, Clipboard().AsText());
  FDocument->Changed();
  if (!FWholeStory) {
    FStart = AnchorWithin(*span.Story, start);
    FEnd = end;
  }
  return {};
}

// PutFormattedText gives a fragment to be used up, Paste a const one to be copied. The order of
// steps matters: the old text is deleted, the position noted as a number, the content put in, and
// the anchors made again from numbers, because anchors taken earlier may not survive the
// insertion.
template <class TFragmentRef>
void TRangeObject::Put(const std::string& member, TFragmentRef&& fragment, bool rowsAsRows) {
  const TSpan span = Span(member);
  TStory& story = *span.Story;
  const TAnchor point = Normalized(span.Start) == Normalized(span.End)
                            ? Normalized(span.Start)
                            : DeleteSpan(span.Start, span.End);
  // Rows go in as rows only if the caller asks, the point left after the deletion starts a row,
  // and the fragment is a single table. In the other cases the content goes in as ordinary blocks.
  TRow* row = rowsAsRows ? RowStartingAt(point) : nullptr;
  const TTable* rows = fragment.Blocks.size() == 1 ? fragment.Blocks.front()->AsTable() : nullptr;
  const size_t start = AbsolutePosition(point);
  size_t end = start;
  if (row && rows) {
    end = start + InsertRowCopies(*row, *rows);
  } else {
    // The end comes from the growth of the story: if it goes from 200 to 230 characters with start
    // at 50, the end is 50 + 30 = 80.
    const size_t before = story.Length();
    // The constness of the fragment's type picks the branch at compile time, so the shared
    // clipboard fragment cannot be emptied by a move.
    if constexpr (std::is_const_v<std::remove_reference_t<TFragmentRef>>)
      PasteFragment(point, fragment);
    else
      MoveFragment(point, std::move(fragment));
    end = start + (story.Length() - before);
  }
  // Sections put into the main story show headers and footers of their own.
  TDocument& model = FDocument->Model();
  if (&story == &model.Main()) {
    const TAnchor first = AnchorWithin(story, start);
    // The end lies after the last character put in, so end - 1 finds the last block that received
    // content: 79 for a span from 50 to 80. If nothing was put in, both anchors stand at start,
    // which avoids stepping back before it.
    const TAnchor last = AnchorWithin(story, end > start ? end - 1 : start);
    CopyOwnHeadersFooters(model, TopLevelBlock(*first.Leaf), TopLevelBlock(*last.Leaf));
  }
  FDocument->Changed();
  if (!FWholeStory) {
    FStart = AnchorWithin(story, start);
    FEnd = AnchorWithin(story, end);
  }
}

OleVariant TRangeObject::Paragraphs(const TAutoArgs&) {
  const TSpan span = Span("Paragraphs");
  return NewParagraphsObject(FInstance, FDocument, span.Story, span.Start, span.End);
}

// The sections holding the range's characters, each by the mark that ends it (null for
// the last section); only the main story has sections.
OleVariant TRangeObject::Sections(const TAutoArgs&) {
  const TSpan span = Span("Sections");
  std::vector<TNodePtr<TParagraph>> marks;
  const TStory& story = *span.Story;
  if (&story == &FDocument->Model().Main()) {
    const TAnchor start = Normalized(span.Start);
    const size_t end = AbsolutePosition(span.End);
    const TBlock* block = TopLevelBlock(*start.Leaf);
    // The last block is the one holding the character before the end, so a range that stops
    // exactly where a block begins does not take that block in. An empty range uses its starting
    // block alone.
    const TBlock* last =
        end > AbsolutePosition(start) ? TopLevelBlock(*AnchorWithin(story, end - 1).Leaf) : block;
    // Each pass goes on from where the one before stopped, up to the next paragraph with section
    // properties. Take blocks A, B, C, D with marks in B and D, and a range from A to C: the first
    // pass stores B, the second meets C, sets pastLast, walks on to D and stores it, and the loop
    // ends.
    for (bool pastLast = false; !pastLast;) {
      TParagraph* mark = nullptr;
      for (; block && !mark; block = block->Next()) {
        pastLast = pastLast || block == last;
        if (const TParagraph* paragraph = block->AsParagraph();
            paragraph && !paragraph->SectionPropsXml().empty()) {
          mark = const_cast<TParagraph*>(paragraph);
        }
      }
      marks.emplace_back(mark);
      // No mark means that the blocks have run out. The null just stored stands for the last
      // section, and the loop has to stop even if the last block was not met.
      pastLast = pastLast || !mark;
    }
  }
  return NewSectionsObject(FInstance, FDocument, std::move(marks));
}

OleVariant TRangeObject::Lists(const TAutoArgs&) {
  const TSpan span = Span("Lists");
  return NewListsObject(FInstance, FDocument, span.Story, span.Start, span.End);
}

OleVariant TRangeObject::ListFormat(const TAutoArgs&) {
  const TSpan span = Span("ListFormat");
  return NewListFormatObject(FInstance, FDocument, span.Story, span.Start, span.End);
}

// The hyperlinks that begin in the range: for a whole story, all of its hyperlinks.
OleVariant TRangeObject::Hyperlinks(const TAutoArgs&) {
  const TSpan span = Span("Hyperlinks");
  if (FWholeStory)
    return NewHyperlinksObject(FInstance, FDocument, span.Story);
  return NewHyperlinksObject(FInstance, FDocument, span.Story, std::pair{span.Start, span.End});
}

// The shapes are collected here, so the new object gets a finished list. The false asks
// ShapesBetween for floating shapes instead of inline ones.
OleVariant TRangeObject::ShapeRange(const TAutoArgs&) {
  const TSpan span = Span("ShapeRange");
  if (FWholeStory)
    return NewShapesObject(FInstance, FDocument, ShapesIn(*span.Story));
  return NewShapesObject(FInstance, FDocument,
                         ShapesBetween(*span.Story, span.Start, span.End, false));
}

// The node must stand in a story: the result is a span, and Span dereferences a span's story
// without testing it.
DispatchPtr NewNodeRange(std::shared_ptr<TWordInstance> instance,
                         std::shared_ptr<TOpenDocument> document, const TNode& node) {
  TStory* story = node.Story();
  return std::make_shared<TRangeObject>(std::move(instance), std::move(document),
                                        TNodePtr<TStory>(story), StartOf(node), EndOf(node));
}

}  // namespace merivo::wordproc
