#include "wordproc/automation/Objects.h"
#include "wordproc/automation/WordObject.h"

namespace merivo::wordproc {

namespace {

class TShapeObject : public TWordObject {
 public:
  TShapeObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
               std::shared_ptr<TShape> shape)
      : TWordObject(Class(), std::move(instance), std::move(document)), FShape(std::move(shape)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Shape");
      c.DefineGet("Select", 0, 1, Bind(&TShapeObject::Select));
      return c;
    }();
    return members;
  }

  // Selects the shape's text, so that a following search works in it.
  OleVariant Select(const TAutoArgs& args) {
    const TStory& story = FShape->Story();
    if (!FShape->IsAttached() || story.Document() != &FDocument->Model()) {
      args.Fail("the shape has been deleted");
    }
    FDocument->Select(FShape->StoryPtr(), StartOf(story), EndOf(story));
    return {};
  }

  std::shared_ptr<TShape> FShape;
};

class TShapesObject : public TWordObject {
 public:
  TShapesObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document)
      : TWordObject(Class(), std::move(instance), std::move(document)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Shapes");
      c.DefineGet("Count", 0, 0, Bind(&TShapesObject::Count));
      c.DefineGet("Item", 1, 1, Bind(&TShapesObject::Item));
      return c;
    }();
    return members;
  }

  OleVariant Count(const TAutoArgs&) {
    return static_cast<int64_t>(FDocument->Model().Shapes().size());
  }

  OleVariant Item(const TAutoArgs& args) {
    const auto& shapes = FDocument->Model().Shapes();
    const int64_t index = args.Int(0);
    if (index < 1 || index > static_cast<int64_t>(shapes.size())) {
      args.Fail("the collection has no item " + std::to_string(index));
    }
    return DispatchPtr(std::make_shared<TShapeObject>(
        FInstance, FDocument, shapes[static_cast<size_t>(index - 1)]->shared_from_this()));
  }
};

}  // namespace

DispatchPtr NewShapesObject(std::shared_ptr<TWordInstance> instance,
                            std::shared_ptr<TOpenDocument> document) {
  return std::make_shared<TShapesObject>(std::move(instance), std::move(document));
}

}  // namespace merivo::wordproc
