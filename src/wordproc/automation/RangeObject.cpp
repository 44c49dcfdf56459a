#include "wordproc/automation/RangeObject.h"

#include "wordproc/automation/HyperlinkObjects.h"
#include "wordproc/automation/Objects.h"
#include "wordproc/automation/PictureObjects.h"
#include "wordproc/edit/TextEdit.h"

namespace merivo::wordproc {

namespace {

bool InStory(const TAnchor& anchor, const TStory& story) {
  return anchor.Leaf && anchor.Leaf->Story() == &story && anchor.Offset <= anchor.Leaf->Length();
}

bool Belongs(const TStory& story, const TOpenDocument& document) {
  return story.IsAttachedStory() && story.Document() == &document.Model();
}

}  // namespace

TRangeObject::TRangeObject(std::shared_ptr<TWordInstance> instance,
                           std::shared_ptr<TOpenDocument> document)
    : TWordObject(Class(), std::move(instance), std::move(document)), FWholeStory(true) {}

TRangeObject::TRangeObject(std::shared_ptr<TWordInstance> instance,
                           std::shared_ptr<TOpenDocument> document, TStoryRef story)
    : TWordObject(Class(), std::move(instance), std::move(document)),
      FWholeStory(true),
      FRef(std::move(story)) {}

TRangeObject::TRangeObject(std::shared_ptr<TWordInstance> instance,
                           std::shared_ptr<TOpenDocument> document, TNodePtr<TStory> story,
                           TAnchor start, TAnchor end)
    : TWordObject(Class(), std::move(instance), std::move(document)),
      FWholeStory(false),
      FRef{std::move(story)},
      FStart(std::move(start)),
      FEnd(std::move(end)) {}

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
    c.DefineGet("Hyperlinks", 0, 0, Bind(&TRangeObject::Hyperlinks));
    return c;
  }();
  return members;
}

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

// The hyperlinks that begin in the range: for a whole story, all of its hyperlinks.
OleVariant TRangeObject::Hyperlinks(const TAutoArgs&) {
  const TSpan span = Span("Hyperlinks");
  if (FWholeStory)
    return NewHyperlinksObject(FInstance, FDocument, span.Story);
  return NewHyperlinksObject(FInstance, FDocument, span.Story, std::pair{span.Start, span.End});
}

OleVariant TRangeObject::ShapeRange(const TAutoArgs&) {
  const TSpan span = Span("ShapeRange");
  std::vector<TShape*> shapes = ShapesIn(*span.Story);
  if (!FWholeStory) {
    const size_t start = AbsolutePosition(span.Start);
    const size_t end = AbsolutePosition(span.End);
    std::erase_if(shapes, [&](const TShape* shape) {
      const size_t at = AbsolutePosition(StartOf(*shape->Paragraph()));
      return at > end || at + shape->Paragraph()->Length() <= start;
    });
  }
  return NewShapesObject(FInstance, FDocument, std::move(shapes));
}

}  // namespace merivo::wordproc
