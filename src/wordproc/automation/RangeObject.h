#pragma once

#include "wordproc/automation/StoryTypes.h"
#include "wordproc/automation/WordObject.h"

namespace merivo::wordproc {

// A range of a story: a whole story (Document.Content, a header's Range, a story of
// StoryRanges), which follows every edit, or a span taken from the selection.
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

}  // namespace merivo::wordproc
