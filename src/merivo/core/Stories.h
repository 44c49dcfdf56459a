#pragma once

#include <functional>
#include <string>

#include <merivo/framework/Export.h>
#include <merivo/host/OleVariant.h>

namespace merivo {

// What a story of the document is.
enum class TStoryKind { TextBox, Body, Header, Footer, Footnotes, Endnotes, Comments };

// Which stories a walk covers: the body and its text boxes, or every story.
enum class TStoryScope { BodyAndTextBoxes, All };

// One story of the document as the report's passes meet it: how to select it, its
// tables, and its name for messages ("body", "text box 2", "text box 2.1" for the
// first text box of the group or text box 2, "header 1 (primary)", "footer 2 (first
// page)", "text box 1 of header 1 (primary)", "footnotes", "endnotes", "comments").
class MERIVO_EXPORT TReportStory {
 public:
  // How the story is reached: the document (its body), a shape, or a whole-story range;
  // or a span of a story (see Span).
  enum class TSource { Document, Shape, Range, Span };

  TReportStory(TStoryKind kind, std::string name, TSource source, OleVariant object,
               bool inBodyScope)
      : FKind(kind),
        FName(std::move(name)),
        FSource(source),
        FObject(std::move(object)),
        FInBodyScope(inBodyScope) {}

  // A span of a story, named as the story: from start to the position tail characters
  // before the story's end, a place that edits inside the span leave where it is, so
  // that the span follows what is put into it. The selection of wordApp selects it.
  static TReportStory Span(const TReportStory& story, const OleVariant& wordApp, int64_t start,
                           int64_t tail);

  TStoryKind Kind() const { return FKind; }
  const std::string& Name() const { return FName; }
  // Whether the story is the body or one of the shapes of the body's Shapes collection:
  // those the passes always go over.
  bool InBodyScope() const { return FInBodyScope; }

  // Makes the whole story (or the span) the selection.
  void Select() const;
  // The story's tables collection (Document.Tables for the body; for a span, the tables it
  // touches); an empty value for a shape without text.
  OleVariant Tables() const;
  // The range of the whole story (of a span's story).
  OleVariant StoryRange() const;
  // For a span: whether it is one, and where it begins and ends now.
  bool IsSpan() const { return FSource == TSource::Span; }
  int64_t SpanStart() const { return FStart; }
  int64_t SpanEnd() const;

 private:
  TStoryKind FKind;
  std::string FName;
  TSource FSource;
  OleVariant FObject;
  // The whole story's range, once asked for (it follows every edit).
  mutable OleVariant FRange;
  bool FInBodyScope;
  // For a span: the application, a range of its own that is made the span when needed,
  // and where the span begins and ends.
  OleVariant FWordApp;
  OleVariant FSpanRange;
  int64_t FStart = 0;
  int64_t FTail = 0;
};

// Calls visit for every story of the scope with that story selected, until visit returns
// false; returns whether the walk went to the end. The order: the text boxes of the
// body's Shapes (the count read once; a group's text boxes in its place, a text box
// followed by the text boxes in its text), then the body, or the body first when
// bodyFirst. With scope All then, section by section, the headers (primary, first page,
// even pages) and the footers in the same order, each followed by its own text boxes,
// leaving out one that the section before shows as well; then the footnotes, the endnotes
// and the comments, each with its text boxes.
MERIVO_EXPORT bool ForEachStory(const OleVariant& wordDoc, TStoryScope scope, bool bodyFirst,
                                const std::function<bool(const TReportStory&)>& visit);

}  // namespace merivo
