#include "wordproc/automation/RangeObject.h"

#include "wordproc/edit/TextEdit.h"

namespace merivo::wordproc {

namespace {

bool InStory(const TAnchor& anchor, const TStory& story) {
  return anchor.Leaf && anchor.Leaf->Story() == &story && anchor.Offset <= anchor.Leaf->Length();
}

}  // namespace

TRangeObject::TRangeObject(std::shared_ptr<TWordInstance> instance,
                           std::shared_ptr<TOpenDocument> document)
    : TWordObject(Class(), std::move(instance), std::move(document)), FWholeStory(true) {}

TRangeObject::TRangeObject(std::shared_ptr<TWordInstance> instance,
                           std::shared_ptr<TOpenDocument> document, std::shared_ptr<TStory> story,
                           TAnchor start, TAnchor end)
    : TWordObject(Class(), std::move(instance), std::move(document)),
      FWholeStory(false),
      FStory(std::move(story)),
      FStart(std::move(start)),
      FEnd(std::move(end)) {}

const TAutoClass& TRangeObject::Class() {
  static const TAutoClass members = [] {
    TAutoClass c("Range");
    c.DefineGet("Select", 0, 0, Bind(&TRangeObject::Select));
    c.DefineGet("Start", 0, 0, Bind(&TRangeObject::GetStart));
    c.DefineGet("End", 0, 0, Bind(&TRangeObject::GetEnd));
    c.DefineGet("Text", 0, 0, Bind(&TRangeObject::GetText));
    return c;
  }();
  return members;
}

TRangeObject::TSpan TRangeObject::Span(const std::string& member) const {
  if (FWholeStory) {
    const TStory& main = FDocument->Model().Main();
    return {FDocument->Model().MainPtr(), StartOf(main), EndOf(main)};
  }
  if (!FStory->IsAttachedStory() || FStory->Document() != &FDocument->Model() ||
      !InStory(FStart, *FStory) || !InStory(FEnd, *FStory)) {
    throw EOleException("Range." + member + ": the text of the range has been deleted");
  }
  return {FStory, FStart, FEnd};
}

OleVariant TRangeObject::Select(const TAutoArgs&) {
  TSpan span = Span("Select");
  FDocument->Select(span.Story, span.Start, span.End);
  return {};
}

OleVariant TRangeObject::GetStart(const TAutoArgs&) {
  return static_cast<int64_t>(AbsolutePosition(Span("Start").Start));
}

OleVariant TRangeObject::GetEnd(const TAutoArgs&) {
  return static_cast<int64_t>(AbsolutePosition(Span("End").End));
}

OleVariant TRangeObject::GetText(const TAutoArgs&) {
  const TSpan span = Span("Text");
  return TextBetween(span.Start, span.End);
}

}  // namespace merivo::wordproc
