#pragma once

#include <merivo/wordproc/automation/StoryTypes.h>
#include <merivo/wordproc/automation/WordObject.h>
#include <merivo/wordproc/edit/Fragment.h>

namespace merivo::wordproc {

// A range of a story: a whole story (Document.Content, a header's Range, a story of
// StoryRanges), which follows every edit, or a span taken from the selection or from a
// node (a cell, row, table or paragraph). Putting content into a span (FormattedText,
// Paste) makes the range the span of what was put there.
class TRangeObject : public TWordObject {
 public:
  // The document's whole main story.
  TRangeObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document);
  // A whole story, reached as its reference tells.
  TRangeObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
               TStoryRef story);
  // A span of a story.
  TRangeObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
               TNodePtr<TStory> story, TAnchor start, TAnchor end);

  const std::shared_ptr<TOpenDocument>& Document() const { return FDocument; }
  // The story and the span now; EOleException naming member when the text is gone.
  struct TSpan {
    TNodePtr<TStory> Story;
    TAnchor Start;
    TAnchor End;
  };
  TSpan Span(const std::string& member) const;

 private:
  static const TAutoClass& Class();
  OleVariant Select(const TAutoArgs& args);
  OleVariant GetStart(const TAutoArgs& args);
  OleVariant GetEnd(const TAutoArgs& args);
  OleVariant GetText(const TAutoArgs& args);
  OleVariant StoryType(const TAutoArgs& args);
  OleVariant NextStoryRange(const TAutoArgs& args);
  OleVariant Tables(const TAutoArgs& args);
  OleVariant ShapeRange(const TAutoArgs& args);
  OleVariant InlineShapes(const TAutoArgs& args);
  OleVariant Duplicate(const TAutoArgs& args);
  OleVariant SetRange(const TAutoArgs& args);
  OleVariant GetFormattedText(const TAutoArgs& args);
  OleVariant PutFormattedText(const TAutoArgs& args);
  OleVariant Copy(const TAutoArgs& args);
  OleVariant Paste(const TAutoArgs& args);
  OleVariant Paragraphs(const TAutoArgs& args);
  OleVariant Sections(const TAutoArgs& args);
  OleVariant Lists(const TAutoArgs& args);
  OleVariant ListFormat(const TAutoArgs& args);
  // The range's text replaced by a fragment's content (copies of it, or its blocks when
  // it is given to be used up; rows as rows when asked and the range is a point at the
  // start of a row); the range becomes their span.
  template <class TFragmentRef>
  void Put(const std::string& member, TFragmentRef&& fragment, bool rowsAsRows);
  OleVariant Hyperlinks(const TAutoArgs& args);
  // How the range's story is reached.
  TStoryRef Ref(const std::string& member) const;

  bool FWholeStory;
  // For a whole story: its reference (no story for the main story, which a document
  // may replace). For a span: the story and the anchors.
  TStoryRef FRef;
  TAnchor FStart;
  TAnchor FEnd;
};

// A span range over a node of a story: its first position to right after its last
// character.
DispatchPtr NewNodeRange(std::shared_ptr<TWordInstance> instance,
                         std::shared_ptr<TOpenDocument> document, const TNode& node);

}  // namespace merivo::wordproc
