/*
 * Walks the stories of a Word document through automation, selecting each one before handing it to
 * a visitor. ForEachStory sets the order and the helpers descend into shapes, sections and notes;
 * a false from the visitor comes back up through their bool results and ends the walk. Each story
 * travels as a TReportStory, whose source decides how its object is turned into a selection, a
 * range or a tables collection. A span also works out its end anew whenever it is used, so edits
 * made inside it stay covered.
 */
#include <merivo/core/Stories.h>

#include <cstdint>

namespace merivo {

namespace {

// The word processor's numbers (MsoShapeType, WdStoryType).
constexpr int64_t msoGroup = 6;
constexpr int64_t msoTextBox = 17;
constexpr int wdFootnotesStory = 2;
constexpr int wdEndnotesStory = 3;
constexpr int wdCommentsStory = 4;

using TVisit = std::function<bool(const TReportStory&)>;

// Indexed by the header or footer type less one: Word numbers them primary 1, first page 2, even
// pages 3.
const char* const kHeaderFooterTypes[] = {"primary", "first page", "even pages"};

// Declared ahead because WalkShapes and WalkShape call each other, as deep as text boxes lie in
// groups or in other text boxes.
bool WalkShape(const OleVariant& shape, const std::string& name, const std::string& of,
               bool inBodyScope, const TVisit& visit);

// Each shape of a collection, numbered from 1 after the number of what holds them
// ("2.1" for the first of shape 2).
bool WalkShapes(const OleVariant& shapes, const std::string& holder, const std::string& of,
                bool inBodyScope, const TVisit& visit) {
  // Read before the first visit, so shapes that a visitor adds to the collection do not lengthen
  // the loop.
  const int64_t count = shapes.Get("Count").AsInteger();
  for (int64_t i = 1; i <= count; ++i) {
    const std::string name = (holder.empty() ? "" : holder + ".") + std::to_string(i);
    if (!WalkShape(shapes.Call("Item", {i}), name, of, inBodyScope, visit))
      return false;
  }
  return true;
}

// A shape: a group's text boxes, or the shape's own story followed by the text boxes in
// its text.
bool WalkShape(const OleVariant& shape, const std::string& name, const std::string& of,
               bool inBodyScope, const TVisit& visit) {
  const int64_t type = shape.Get("Type").AsInteger();
  // A group is not visited itself. Its members get inBodyScope false even when the group came with
  // true, so TMerivo::ForEachStory passes over those that hold no marks.
  if (type == msoGroup)
    return WalkShapes(shape.Get("GroupItems"), name, of, false, visit);
  const TReportStory story(TStoryKind::TextBox, "text box " + name + of,
                           TReportStory::TSource::Shape, shape, inBodyScope);
  story.Select();
  if (!visit(story))
    return false;
  // The inner shapes are fetched after the visit, so they are the ones its text holds by then.
  // Other shape types end here with true, which lets the walk go on.
  return type != msoTextBox || WalkShapes(shape.Get("TextFrame").Get("TextRange").Get("ShapeRange"),
                                          name, of, false, visit);
}

// A whole story reached by a range, then its own text boxes.
bool WalkRange(TStoryKind kind, const std::string& name, const OleVariant& range,
               const OleVariant& shapes, const TVisit& visit) {
  const TReportStory story(kind, name, TReportStory::TSource::Range, range, false);
  story.Select();
  // The name goes along as a suffix: shape 2 of "footer 3 (even pages)" becomes "text box 2 of
  // footer 3 (even pages)".
  return visit(story) && WalkShapes(shapes, "", " of " + name, false, visit);
}

bool WalkHeadersFooters(const OleVariant& wordDoc, const TVisit& visit) {
  const OleVariant sections = wordDoc.Get("Sections");
  const int64_t count = sections.Get("Count").AsInteger();
  for (int64_t i = 1; i <= count; ++i) {
    const OleVariant section = sections.Call("Item", {i});
    for (const char* which : {"Headers", "Footers"}) {
      const bool footer = which[0] == 'F';
      const OleVariant items = section.Get(which);
      for (int type = 1; type <= 3; ++type) {
        const OleVariant item = items.Call("Item", {type});
        // A linked header or footer shows the one of the section before, so visiting it would work
        // on the same text twice. The first section has nothing before it, and the test on i keeps
        // its link from being asked for.
        if (!item.Get("Exists").AsBoolean() || (i > 1 && item.Get("LinkToPrevious").AsBoolean()))
          continue;
        const std::string name = std::string(footer ? "footer " : "header ") + std::to_string(i) +
                                 " (" + kHeaderFooterTypes[type - 1] + ")";
        if (!WalkRange(footer ? TStoryKind::Footer : TStoryKind::Header, name, item.Get("Range"),
                       item.Get("Shapes"), visit))
          return false;
      }
    }
  }
  return true;
}

bool WalkNotes(const OleVariant& wordDoc, const TVisit& visit) {
  struct TNotes {
    TStoryKind Kind;
    const char* Member;
    int StoryType;
    const char* Name;
  };
  static const TNotes kNotes[] = {
      {TStoryKind::Footnotes, "Footnotes", wdFootnotesStory, "footnotes"},
      {TStoryKind::Endnotes, "Endnotes", wdEndnotesStory, "endnotes"},
      {TStoryKind::Comments, "Comments", wdCommentsStory, "comments"},
  };
  for (const TNotes& notes : kNotes) {
    // Asking StoryRanges for a story the document does not have raises an error in Word, so the
    // count is checked first.
    if (wordDoc.Get(notes.Member).Get("Count").AsInteger() == 0)
      continue;
    // One range holds all notes of the kind, so they make a single visit.
    const OleVariant range = wordDoc.Get("StoryRanges").Call("Item", {notes.StoryType});
    if (!WalkRange(notes.Kind, notes.Name, range, range.Get("ShapeRange"), visit))
      return false;
  }
  return true;
}

}  // namespace

TReportStory TReportStory::Span(const TReportStory& story, const OleVariant& wordApp, int64_t start,
                                int64_t tail) {
  // The span's object is the range of the whole story, also when the story given is itself a span;
  // start and tail therefore count from the story's ends, not from those of the outer span.
  TReportStory span(story.FKind, story.FName, TSource::Span, story.StoryRange(),
                    story.FInBodyScope);
  span.FWordApp = wordApp;
  // A duplicate moves independently, so SetRange on it leaves FObject on the whole story, whose
  // End SpanEnd relies on.
  span.FSpanRange = span.FObject.Get("Duplicate");
  span.FStart = start;
  span.FTail = tail;
  return span;
}

// With a story end of 500 and a tail of 40 the span ends at 460; after 25 characters go in, the
// story ends at 525 and the span at 485.
int64_t TReportStory::SpanEnd() const {
  return FObject.Get("End").AsInteger() - FTail;
}

void TReportStory::Select() const {
  switch (FSource) {
    case TSource::Document:
      FObject.Get("Content").Call("Select");
      break;
    case TSource::Span:
      // Set again on each use, because the end may have moved since the last one.
      FSpanRange.Call("SetRange", {FStart, SpanEnd()});
      FSpanRange.Call("Select");
      break;
    case TSource::Shape:
    case TSource::Range:
      FObject.Call("Select");
      break;
  }
}

OleVariant TReportStory::StoryRange() const {
  if (FSource == TSource::Range || FSource == TSource::Span)
    return FObject;
  // Filled on the first call and kept; being mutable, it can be set from this const method.
  if (FRange.IsEmpty()) {
    FRange = FSource == TSource::Document ? FObject.Get("Content")
                                          : FObject.Get("TextFrame").Get("TextRange");
  }
  return FRange;
}

OleVariant TReportStory::Tables() const {
  switch (FSource) {
    case TSource::Document:
      return FObject.Get("Tables");
    case TSource::Shape: {
      const OleVariant frame = FObject.Get("TextFrame");
      // Callers must be ready for the empty value, which stands for a shape that has no text and
      // so no tables.
      return frame.Get("HasText").AsBoolean() ? frame.Get("TextRange").Get("Tables") : OleVariant();
    }
    case TSource::Span:
      FSpanRange.Call("SetRange", {FStart, SpanEnd()});
      return FSpanRange.Get("Tables");
    case TSource::Range:
      break;
  }
  return FObject.Get("Tables");
}

bool ForEachStory(const OleVariant& wordDoc, TStoryScope scope, bool bodyFirst,
                  const TVisit& visit) {
  const TReportStory body(TStoryKind::Body, "body", TReportStory::TSource::Document, wordDoc, true);
  auto walkBody = [&] {
    body.Select();
    return visit(body);
  };
  if (bodyFirst && !walkBody())
    return false;
  if (!WalkShapes(wordDoc.Get("Shapes"), "", "", true, visit))
    return false;
  if (!bodyFirst && !walkBody())
    return false;
  // With the smaller scope the walk is complete here and the result is true without the headers,
  // footers or notes being touched.
  return scope == TStoryScope::BodyAndTextBoxes ||
         (WalkHeadersFooters(wordDoc, visit) && WalkNotes(wordDoc, visit));
}

}  // namespace merivo
