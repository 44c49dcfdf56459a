#pragma once

#include "wordproc/automation/WordObject.h"

namespace merivo::wordproc {

// A range of a story: the whole main story (Document.Content, which follows every edit)
// or a span taken from the selection.
class TRangeObject : public TWordObject {
 public:
  // The document's whole main story.
  TRangeObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document);
  // A span of a story.
  TRangeObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
               std::shared_ptr<TStory> story, TAnchor start, TAnchor end);

  const std::shared_ptr<TOpenDocument>& Document() const { return FDocument; }
  // The story and the span now; EOleException naming member when the text is gone.
  struct TSpan {
    std::shared_ptr<TStory> Story;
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

  bool FWholeStory;
  std::shared_ptr<TStory> FStory;
  TAnchor FStart;
  TAnchor FEnd;
};

}  // namespace merivo::wordproc
