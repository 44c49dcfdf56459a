/*
 * Gives automation callers access to a document's shapes. A collection hands out shape objects by
 * number, and a shape tells its type, selects its text and leads on to the items of a group or to
 * a text frame, whose text comes back as a range. The objects pass the same instance and document
 * from one to the next and hold a counted pointer to their shape. A caller may keep such an object
 * after the shape is gone, so the members defined here on a shape or frame test the shape before
 * they use it.
 */
#include <merivo/wordproc/automation/Objects.h>
#include <merivo/wordproc/automation/PictureObjects.h>
#include <merivo/wordproc/automation/RangeObject.h>
#include <merivo/wordproc/automation/WordObject.h>

namespace merivo::wordproc {

namespace {

// Shape types of automation (MsoShapeType).
constexpr int64_t msoAutoShape = 1;
constexpr int64_t msoGroup = 6;
constexpr int64_t msoPicture = 13;
constexpr int64_t msoTextBox = 17;

// Declared ahead because the two classes need each other: a collection's Item makes a shape
// object, and a shape's GroupItems makes a collection.
DispatchPtr NewShapeObject(std::shared_ptr<TWordInstance> instance,
                           std::shared_ptr<TOpenDocument> document, TCountedPtr<TShape> shape);

// Callers go on to use the shape right after this, so they rely on Fail not returning. The order
// of the tests matters: the story is asked for its document only once the shape is known to be
// attached.
void CheckShape(const TAutoArgs& args, const TShape& shape, const TOpenDocument& document) {
  if (!shape.IsAttached() || shape.Story().Document() != &document.Model()) {
    args.Fail("the shape has been deleted");
  }
}

// A text box's text frame: whether it holds text, and its text as a range.
class TTextFrameObject : public TWordObject {
 public:
  TTextFrameObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
                   TCountedPtr<TShape> shape)
      : TWordObject(Class(), std::move(instance), std::move(document)), FShape(std::move(shape)) {}

 private:
  // The member table is built on the first call and then shared by the objects of the class, so it
  // must hold nothing that belongs to a single object.
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("TextFrame");
      c.DefineGet("HasText", 0, 0, Bind(&TTextFrameObject::HasText));
      c.DefineGet("TextRange", 0, 0, Bind(&TTextFrameObject::TextRange));
      return c;
    }();
    return members;
  }

  OleVariant HasText(const TAutoArgs& args) {
    CheckShape(args, *FShape, *FDocument);
    return FShape->HasText();
  }

  OleVariant TextRange(const TAutoArgs& args) {
    CheckShape(args, *FShape, *FDocument);
    if (!FShape->HasText())
      args.Fail("the shape holds no text");
    return DispatchPtr(std::make_shared<TRangeObject>(
        FInstance, FDocument, TStoryRef{FShape->StoryPtr(), wdTextFrameStory, 0}));
  }

  // Dereferenced without a null test in each member, so the constructor must be given a real
  // shape.
  TCountedPtr<TShape> FShape;
};

// The shapes of the main story (Document.Shapes, read when called) or a list of shapes
// (the shapes of a header, of a range, the items of a group).
class TShapesObject : public TWordObject {
 public:
  TShapesObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document)
      : TWordObject(Class(), std::move(instance), std::move(document)) {}
  TShapesObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
                std::vector<TCountedPtr<TShape>> shapes)
      : TWordObject(Class(), std::move(instance), std::move(document)),
        FFixed(true),
        FShapes(std::move(shapes)) {}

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

  // A fixed list keeps the count it was made with, even if its shapes are deleted later; the
  // document's own list is counted anew on each call.
  size_t Size() const { return FFixed ? FShapes.size() : FDocument->Model().Shapes().size(); }

  OleVariant Count(const TAutoArgs&) { return static_cast<int64_t>(Size()); }

  OleVariant Item(const TAutoArgs& args) {
    const int64_t index = args.Int(0);
    // Tested while still signed, since 0 would wrap to a huge position once 1 is subtracted and
    // cast. With 3 shapes, item 3 reads position 2 and item 4 fails.
    if (index < 1 || index > static_cast<int64_t>(Size())) {
      args.Fail("the collection has no item " + std::to_string(index));
    }
    const size_t at = static_cast<size_t>(index - 1);
    return NewShapeObject(
        FInstance, FDocument,
        FFixed ? FShapes[at] : TCountedPtr<TShape>(FDocument->Model().Shapes()[at]));
  }

  // A flag of its own, because an empty list is a valid fixed list: a header without shapes must
  // count 0 and not fall back to the document's shapes.
  bool FFixed = false;
  std::vector<TCountedPtr<TShape>> FShapes;
};

class TShapeObject : public TWordObject {
 public:
  TShapeObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
               TCountedPtr<TShape> shape)
      : TWordObject(Class(), std::move(instance), std::move(document)), FShape(std::move(shape)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Shape");
      // Takes an optional argument, which the handler accepts but does not read.
      c.DefineGet("Select", 0, 1, Bind(&TShapeObject::Select));
      c.DefineGet("Type", 0, 0, Bind(&TShapeObject::Type));
      c.DefineGet("GroupItems", 0, 0, Bind(&TShapeObject::GroupItems));
      c.DefineGet("TextFrame", 0, 0, Bind(&TShapeObject::TextFrame));
      // The table is shared, so the shape can't be captured here; it is taken from the object the
      // call is made on. The cast holds because this table is given to TShapeObject alone.
      DefinePictureMembers(c, [](TAutoObject& self, const TAutoArgs&) {
        auto& shape = static_cast<TShapeObject&>(self);
        return TPictureTarget{shape.FInstance, shape.FDocument, shape.FShape};
      });
      return c;
    }();
    return members;
  }

  // Selects the shape's text, so that a following search works in it.
  OleVariant Select(const TAutoArgs& args) {
    CheckShape(args, *FShape, *FDocument);
    const TStory& story = FShape->Story();
    FDocument->Select(FShape->StoryPtr(), StartOf(story), EndOf(story));
    return {};
  }

  OleVariant Type(const TAutoArgs& args) {
    CheckShape(args, *FShape, *FDocument);
    // The order decides the answer: a group is 6 whatever its XML contains, and a shape that has
    // both text and picture markup is 17, not 13. What matches none of the tests is 1.
    if (FShape->IsGroup())
      return msoGroup;
    if (FShape->HasText())
      return msoTextBox;
    return FShape->AnchorXml().find("<pic:") != std::string::npos ||
                   FShape->AnchorXml().find("<v:imagedata") != std::string::npos
               ? msoPicture
               : msoAutoShape;
  }

  OleVariant GroupItems(const TAutoArgs& args) {
    CheckShape(args, *FShape, *FDocument);
    if (!FShape->IsGroup())
      args.Fail("the shape is not a group");
    // The items become a fixed list, and each one is handed out as a shape object again, so nested
    // groups can be walked the same way.
    return DispatchPtr(std::make_shared<TShapesObject>(FInstance, FDocument, FShape->Items()));
  }

  OleVariant TextFrame(const TAutoArgs& args) {
    CheckShape(args, *FShape, *FDocument);
    // Given for a shape without text too; the caller can ask HasText on the frame, and TextRange
    // is what fails.
    return DispatchPtr(std::make_shared<TTextFrameObject>(FInstance, FDocument, FShape));
  }

  TCountedPtr<TShape> FShape;
};

DispatchPtr NewShapeObject(std::shared_ptr<TWordInstance> instance,
                           std::shared_ptr<TOpenDocument> document, TCountedPtr<TShape> shape) {
  return std::make_shared<TShapeObject>(std::move(instance), std::move(document), std::move(shape));
}

}  // namespace

DispatchPtr NewShapesObject(std::shared_ptr<TWordInstance> instance,
                            std::shared_ptr<TOpenDocument> document) {
  return std::make_shared<TShapesObject>(std::move(instance), std::move(document));
}

DispatchPtr NewShapesObject(std::shared_ptr<TWordInstance> instance,
                            std::shared_ptr<TOpenDocument> document, std::vector<TShape*> shapes) {
  // Puts the raw pointers into counted ones before the list is stored, so they must still be valid
  // at the time of the call. This overload makes a fixed list even when the vector is empty.
  std::vector<TCountedPtr<TShape>> owned;
  for (TShape* shape : shapes)
    owned.emplace_back(shape);
  return std::make_shared<TShapesObject>(std::move(instance), std::move(document),
                                         std::move(owned));
}

}  // namespace merivo::wordproc
