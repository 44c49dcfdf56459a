/*
 * Lets automation clients read, resize, crop, replace and insert the pictures of a document. A
 * shape object, and the objects reached from it, test through CheckShape or PictureOf on each call
 * that the shape still exists, because it can be deleted between calls. DefinePictureMembers gives
 * a class the common picture members, with a callback that tells which shape is meant. New images,
 * from a file or from bytes, pass through ShareImage, which limits their size and reads their
 * image information before the document shares them. Methods that alter a picture report it to the
 * document through Changed.
 */
#include <merivo/wordproc/automation/PictureObjects.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>

#include <merivo/framework/SysUtils.h>
#include <merivo/framework/SystemCalls.h>
#include <merivo/wordproc/automation/ParagraphObjects.h>
#include <merivo/wordproc/automation/RangeObject.h>
#include <merivo/wordproc/automation/WordObject.h>
#include <merivo/wordproc/edit/Pictures.h>
#include <merivo/wordproc/model/Paragraph.h>

namespace merivo::wordproc {

namespace {

// The type of an inline picture (WdInlineShapeType).
constexpr int64_t wdInlineShapePicture = 3;
// The largest picture file taken.
constexpr uint64_t kMaxPictureBytes = uint64_t(256) << 20;

// A shape is usable only while it is attached and its story belongs to the model of the target's
// document. Attachment is tested first, so the story is asked for only on an attached shape.
void CheckShape(const TAutoArgs& args, const TPictureTarget& target) {
  if (!target.Shape->IsAttached() || target.Shape->Story().Document() != &target.Document->Model())
    args.Fail("the shape has been deleted");
}

// Turns a target into its picture or fails the call. The reference is meant for the current call
// only; the objects here keep the target and come back for the picture each time.
TPicture& PictureOf(const TAutoArgs& args, const TPictureTarget& target) {
  CheckShape(args, target);
  TPicture* picture = target.Shape->Picture();
  if (!picture)
    args.Fail("the shape is not a picture");
  return *picture;
}

// The image of bytes, shared with the pictures of the document that show the same; name
// tells where the bytes come from in messages.
std::shared_ptr<const TMedia> ShareImage(const TAutoArgs& args, TOpenDocument& document,
                                         std::string bytes, const std::string& name) {
  // The limit itself is allowed: 256 << 20 is 268435456 bytes, and one byte more fails. Bytes
  // handed in directly meet their only size check here.
  if (bytes.size() > kMaxPictureBytes)
    args.Fail(name + " is too large for a picture");
  TMedia media;
  media.Bytes = std::move(bytes);
  try {
    // Bytes that cannot be read as an image raise an exception here, which becomes a failure of
    // the automation call. Nothing has been shared with the document at that point.
    media.Info = ReadImageInfo(media.Bytes, name);
  } catch (const Exception& e) {
    args.Fail(e.what());
  }
  return document.ShareMedia(std::move(media));
}

// The image of a picture file, opened once and read from that descriptor.
std::shared_ptr<const TMedia> ReadPictureFile(const TAutoArgs& args, TWordInstance& instance,
                                              TOpenDocument& document, const std::string& name) {
  const std::string path = instance.ResolvePath(name);
  // O_NONBLOCK keeps the open from waiting when the name is a pipe without a writer, O_NOCTTY
  // keeps a terminal device from becoming the controlling terminal, and O_CLOEXEC keeps the
  // descriptor out of programs started meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat info {};
  // The type is asked of the open descriptor, not of the path, so the file tested is the file read
  // even if the name is given to another one in between. Directories, pipes and devices are
  // refused.
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // The descriptor has to be closed before Fail, which leaves the function; the catch below does
    // the same.
    if (fd >= 0)
      ::close(fd);
    args.Fail("the file " + name + " does not exist or is not a file");
  }
  std::string bytes;
  try {
    bytes = ReadRegularFile(fd, name, kMaxPictureBytes);
  } catch (const Exception& e) {
    ::close(fd);
    args.Fail(e.what());
  }
  ::close(fd);
  return ShareImage(args, document, std::move(bytes), name);
}

double Points(int64_t emu) {
  return static_cast<double>(emu) / kEmuPerPoint;
}

// Reads a size argument in points and gives it in EMU, rounded to the nearest whole one. Written
// as !(points > 0), the test also refuses NaN, which compares false with everything. The upper
// bound of 1.0e6 keeps the product well inside the range of int64_t.
int64_t Emu(const TAutoArgs& args, size_t index) {
  const double points = args.Float(index);
  if (!(points > 0) || !std::isfinite(points) || points > 1.0e6)
    args.Unsupported(index);
  return std::llround(points * kEmuPerPoint);
}

// PictureFormat.Crop: the size of the picture inside its frame, in points. A picture
// smaller than its frame leaves room around it; the picture stays centred.
class TCropObject : public TWordObject {
 public:
  // The base class is initialised before FTarget, so target still holds its instance and document
  // when they are passed on; only then is it moved from.
  explicit TCropObject(TPictureTarget target)
      : TWordObject(Class(), target.Instance, target.Document), FTarget(std::move(target)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Crop");
      c.DefineGet("ShapeWidth", 0, 0, Bind(&TCropObject::ShapeWidth));
      c.DefineGet("ShapeHeight", 0, 0, Bind(&TCropObject::ShapeHeight));
      c.DefineGet("PictureWidth", 0, 0, Bind(&TCropObject::PictureWidth));
      c.DefinePut("PictureWidth", 0, Bind(&TCropObject::PutPictureWidth));
      c.DefineGet("PictureHeight", 0, 0, Bind(&TCropObject::PictureHeight));
      c.DefinePut("PictureHeight", 0, Bind(&TCropObject::PutPictureHeight));
      return c;
    }();
    return members;
  }

  // The picture's size from the frame and the part of it shown (1/100000 per edge).
  static double Shown(int64_t frame, int64_t before, int64_t after) {
    // With 25000 cropped at each edge of a 100 point frame, half of the picture is visible and its
    // full size is 100 / 0.5 = 200 points. Negative crops mean room around it: -50000 at each edge
    // gives 100 / 2 = 50 points. When the crops leave nothing visible, the frame's size is
    // returned instead of dividing by zero or giving a negative size.
    const double visible = 1.0 - static_cast<double>(before + after) / 100000.0;
    return visible > 0 ? Points(frame) / visible : Points(frame);
  }

  // Shows the picture at a size, centred in the frame.
  static void SetShown(TPicture& picture, int64_t frame, double points, int64_t& before,
                       int64_t& after) {
    // The inverse of Shown, with the same share taken off both edges. A 100 point frame and a
    // picture of 200 points give (1 - 0.5) / 2 * 100000 = 25000; a picture of 50 points gives
    // -50000. Crops that differed between the two edges before are lost, since both get the one
    // value.
    const int64_t each = std::llround((1.0 - Points(frame) / points) / 2.0 * 100000.0);
    before = after = each;
    picture.Changed = true;
  }

  OleVariant ShapeWidth(const TAutoArgs& args) { return Points(PictureOf(args, FTarget).WidthEmu); }
  OleVariant ShapeHeight(const TAutoArgs& args) {
    return Points(PictureOf(args, FTarget).HeightEmu);
  }
  OleVariant PictureWidth(const TAutoArgs& args) {
    const TPicture& picture = PictureOf(args, FTarget);
    return Shown(picture.WidthEmu, picture.CropLeft, picture.CropRight);
  }
  OleVariant PictureHeight(const TAutoArgs& args) {
    const TPicture& picture = PictureOf(args, FTarget);
    return Shown(picture.HeightEmu, picture.CropTop, picture.CropBottom);
  }
  OleVariant PutPictureWidth(const TAutoArgs& args) {
    TPicture& picture = PictureOf(args, FTarget);
    // Only the left and right crops change; the frame and the height stay as they are, so a client
    // that wants to keep the proportions has to set PictureHeight too. Passing the argument
    // through Emu and back applies its range check and rounds it to a whole EMU.
    SetShown(picture, picture.WidthEmu, Points(Emu(args, 0)), picture.CropLeft, picture.CropRight);
    FTarget.Document->Changed();
    return {};
  }
  OleVariant PutPictureHeight(const TAutoArgs& args) {
    TPicture& picture = PictureOf(args, FTarget);
    SetShown(picture, picture.HeightEmu, Points(Emu(args, 0)), picture.CropTop, picture.CropBottom);
    FTarget.Document->Changed();
    return {};
  }

  TPictureTarget FTarget;
};

class TPictureFormatObject : public TWordObject {
 public:
  explicit TPictureFormatObject(TPictureTarget target)
      : TWordObject(Class(), target.Instance, target.Document), FTarget(std::move(target)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("PictureFormat");
      c.DefineGet("Crop", 0, 0, Bind(&TPictureFormatObject::Crop));
      return c;
    }();
    return members;
  }

  OleVariant Crop(const TAutoArgs& args) {
    // Called only for its checks, so that a deleted shape or one without a picture fails here and
    // not at the first use of the Crop object.
    PictureOf(args, FTarget);
    return DispatchPtr(std::make_shared<TCropObject>(FTarget));
  }

  TPictureTarget FTarget;
};

// Fill.UserPicture: a picture shows the image of a file in its frame, stretched over it;
// Fill.UserPictureBytes the same for the bytes of an image file.
class TFillObject : public TWordObject {
 public:
  explicit TFillObject(TPictureTarget target)
      : TWordObject(Class(), target.Instance, target.Document), FTarget(std::move(target)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("FillFormat");
      c.DefineGet("UserPicture", 1, 1, Bind(&TFillObject::UserPicture));
      c.DefineGet("UserPictureBytes", 1, 1, Bind(&TFillObject::UserPictureBytes));
      return c;
    }();
    return members;
  }

  OleVariant UserPicture(const TAutoArgs& args) {
    // The target is checked before the file is opened, and the image is complete before
    // ReplaceImage runs. A missing or unreadable file therefore leaves the old image in place.
    TPicture& picture = PictureOf(args, FTarget);
    ReplaceImage(picture, ReadPictureFile(args, *FInstance, *FDocument, args.Str(0)));
    FDocument->Changed();
    return {};
  }
  OleVariant UserPictureBytes(const TAutoArgs& args) {
    TPicture& picture = PictureOf(args, FTarget);
    ReplaceImage(picture, ShareImage(args, *FDocument, args.Str(0), "the image"));
    FDocument->Changed();
    return {};
  }

  TPictureTarget FTarget;
};

// Stands for one inline shape. It holds a counted pointer, so the shape outlives its removal from
// the document and CheckShape can still report it as deleted.
class TInlineShapeObject : public TWordObject {
 public:
  TInlineShapeObject(std::shared_ptr<TWordInstance> instance,
                     std::shared_ptr<TOpenDocument> document, TCountedPtr<TShape> shape)
      : TWordObject(Class(), std::move(instance), std::move(document)), FShape(std::move(shape)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("InlineShape");
      c.DefineGet("Type", 0, 0, Bind(&TInlineShapeObject::Type));
      // The cast is valid because this callback is registered only in the member table of
      // TInlineShapeObject. It captures nothing, as it must to convert to the plain function
      // pointer that DefinePictureMembers takes.
      DefinePictureMembers(c, [](TAutoObject& self, const TAutoArgs&) {
        auto& shape = static_cast<TInlineShapeObject&>(self);
        return TPictureTarget{shape.FInstance, shape.FDocument, shape.FShape};
      });
      return c;
    }();
    return members;
  }

  OleVariant Type(const TAutoArgs& args) {
    CheckShape(args, {FInstance, FDocument, FShape});
    return wdInlineShapePicture;
  }

  TCountedPtr<TShape> FShape;
};

// Where a zero-length item stands in its story.
size_t PositionOf(const TShape& shape) {
  // Adds up the lengths of the items before the shape: after text of length 5 the offset is 5. The
  // result is a position in the story, comparable with those of a span's anchors.
  const TParagraph& paragraph = *shape.Paragraph();
  size_t offset = 0;
  for (const TInline& item : paragraph.Items()) {
    if (item.Shape().get() == &shape)
      break;
    offset += ItemLength(item);
  }
  return AbsolutePosition(TAnchor{paragraph.Shared(), offset});
}

class TInlineShapesObject : public TStorySpanObject {
 public:
  TInlineShapesObject(std::shared_ptr<TWordInstance> instance,
                      std::shared_ptr<TOpenDocument> document, TNodePtr<TStory> story,
                      std::optional<std::pair<TAnchor, TAnchor>> span)
      : TStorySpanObject(Class(), std::move(instance), std::move(document), std::move(story),
                         std::move(span)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("InlineShapes");
      c.DefineGet("Count", 0, 0, Bind(&TInlineShapesObject::Count));
      c.DefineGet("Item", 1, 1, Bind(&TInlineShapesObject::Item));
      c.DefineGet("AddPicture", 1, 4, Bind(&TInlineShapesObject::AddPicture));
      c.DefineGet("AddPictureBytes", 1, 2, Bind(&TInlineShapesObject::AddPictureBytes));
      return c;
    }();
    return members;
  }

  // Collected anew on each call, so Count and Item follow edits made in between. Without a span
  // the inline shapes of the whole story are taken.
  std::vector<TShape*> Shapes(const TAutoArgs& args) const {
    std::vector<TShape*> shapes =
        FSpan ? ShapesBetween(Story(args), FSpan->first, FSpan->second, true)
              : InlineShapesIn(Story(args));
    // ShapesBetween works by whole paragraphs and can return shapes outside the span, so they are
    // filtered by position. Both ends count as inside: a span from 10 to 20 keeps shapes at 10 and
    // at 20 and drops one at 9.
    if (FSpan && !shapes.empty()) {
      const size_t start = AbsolutePosition(FSpan->first);
      const size_t end = AbsolutePosition(FSpan->second);
      std::erase_if(shapes, [&](const TShape* shape) {
        const size_t at = PositionOf(*shape);
        return at < start || at > end;
      });
    }
    return shapes;
  }

  OleVariant Count(const TAutoArgs& args) { return static_cast<int64_t>(Shapes(args).size()); }

  OleVariant Item(const TAutoArgs& args) {
    const std::vector<TShape*> shapes = Shapes(args);
    const int64_t index = args.Int(0);
    if (index < 1 || index > static_cast<int64_t>(shapes.size()))
      args.Fail("the collection has no item " + std::to_string(index));
    return DispatchPtr(std::make_shared<TInlineShapeObject>(
        FInstance, FDocument, TCountedPtr<TShape>(shapes[static_cast<size_t>(index - 1)])));
  }

  // AddPicture(FileName, LinkToFile, SaveWithDocument, Range): the picture is embedded
  // (a linked picture is not supported) in place of Range, or of the selection without one,
  // which then becomes an insertion point after the picture.
  OleVariant AddPicture(const TAutoArgs& args) {
    // Values that ask for a link, or for the picture not to be saved with the document, are
    // refused openly instead of being ignored. Left out, the arguments default to what is
    // supported.
    if (args.BoolOr(1, false))
      args.Unsupported(1);
    if (!args.BoolOr(2, true))
      args.Unsupported(2);
    // The file is read through a callback, which Add runs only once it has found a valid place for
    // the picture.
    return Add(args, 3, [&] { return ReadPictureFile(args, *FInstance, *FDocument, args.Str(0)); });
  }

  // AddPictureBytes(Bytes, Range): the same for the bytes of an image file, which the
  // caller has read and checked, so that no file is read again here.
  OleVariant AddPictureBytes(const TAutoArgs& args) {
    return Add(args, 1, [&] { return ShareImage(args, *FDocument, args.Str(0), "the image"); });
  }

  // Puts the picture of media's image in place of the range at rangeIndex, or of the
  // selection when there is none.
  OleVariant Add(const TAutoArgs& args, size_t rangeIndex,
                 const std::function<std::shared_ptr<const TMedia>()>& media) {
    TRangeObject::TSpan place;
    if (args.Has(rangeIndex)) {
      // The cast gives null for an automation object that is not a range. A range of another
      // document is refused too, since its anchors point into a different model.
      auto range = std::dynamic_pointer_cast<TRangeObject>(args.Obj(rangeIndex));
      if (!range || range->Document() != FDocument)
        args.Fail("the range is not one of this document");
      place = range->Span("AddPicture");
    } else {
      FDocument->CheckSelection();
      const TSelectionState& selection = FDocument->Selection();
      place = {selection.Story, selection.Start, selection.End};
    }
    // The image is loaded before AddInlinePicture is entered, so a failure there happens while the
    // text to be replaced is still intact.
    TShape& shape = AddInlinePicture(place.Start, place.End, media());
    FDocument->Changed();
    if (args.Has(rangeIndex)) {
      FDocument->CheckSelection();
    } else {
      // As typing does, the insertion point goes after what was put in.
      FDocument->Select(place.Story, AnchorWithin(*place.Story, PositionOf(shape)),
                        AnchorWithin(*place.Story, PositionOf(shape)));
    }
    return DispatchPtr(
        std::make_shared<TInlineShapeObject>(FInstance, FDocument, TCountedPtr<TShape>(&shape)));
  }
};

}  // namespace

// Goes by paragraph: a shape is returned when its paragraph is touched, even if it stands before
// start or after end, and a caller that needs exact bounds filters the result. The flag chooses
// between inline shapes and the others.
std::vector<TShape*> ShapesBetween(const TStory& story, const TAnchor& start, const TAnchor& end,
                                   bool inlines) {
  std::vector<TShape*> shapes;
  for (const TNodePtr<TParagraph>& paragraph : ParagraphsBetween(story, start, end)) {
    for (const TInline& item : paragraph->Items()) {
      if (item.Shape() && item.Shape()->IsInline() == inlines)
        shapes.push_back(item.Shape().get());
    }
  }
  return shapes;
}

DispatchPtr NewInlineShapesObject(std::shared_ptr<TWordInstance> instance,
                                  std::shared_ptr<TOpenDocument> document, TNodePtr<TStory> story,
                                  std::optional<std::pair<TAnchor, TAnchor>> span) {
  return std::make_shared<TInlineShapesObject>(std::move(instance), std::move(document),
                                               std::move(story), std::move(span));
}

// The three helpers below wrap a short read or write with the work common to the members: finding
// the target, checking it and, for writes, reporting the change. They capture target by value
// because the wrapped functions are stored in the member table and run long after this call has
// ended.
void DefinePictureMembers(TAutoClass& members,
                          TPictureTarget (*target)(TAutoObject&, const TAutoArgs&)) {
  auto get = [target](auto read) {
    return [target, read](TAutoObject& self, const TAutoArgs& args) -> OleVariant {
      return read(args, PictureOf(args, target(self, args)));
    };
  };
  auto put = [target](auto write) {
    return [target, write](TAutoObject& self, const TAutoArgs& args) -> OleVariant {
      const TPictureTarget shape = target(self, args);
      TPicture& picture = PictureOf(args, shape);
      // The write comes before the two change marks, so a refused argument fails the call with
      // neither the picture nor the document marked as changed.
      write(args, picture);
      picture.Changed = true;
      shape.Document->Changed();
      return {};
    };
  };
  members.DefineGet("Width", 0, 0, get([](const TAutoArgs&, const TPicture& picture) {
                      return OleVariant(Points(picture.WidthEmu));
                    }));
  members.DefinePut("Width", 0, put([](const TAutoArgs& args, TPicture& picture) {
                      // Sets this one side only; the height is not scaled along. A 100 by 50 point
                      // picture given a width of 80 becomes 80 by 50.
                      picture.WidthEmu = Emu(args, 0);
                    }));
  members.DefineGet("Height", 0, 0, get([](const TAutoArgs&, const TPicture& picture) {
                      return OleVariant(Points(picture.HeightEmu));
                    }));
  members.DefinePut("Height", 0, put([](const TAutoArgs& args, TPicture& picture) {
                      picture.HeightEmu = Emu(args, 0);
                    }));
  // Shapes whose alternative text this layer does not read (text boxes, groups, VML
  // drawings) have none.
  auto text = [target](std::string TPicture::*field) {
    // Reading is more lenient than writing: a shape without a picture gives an empty string here,
    // while setting the same property goes through put and fails. A deleted shape fails in both.
    return [target, field](TAutoObject& self, const TAutoArgs& args) -> OleVariant {
      const TPictureTarget shape = target(self, args);
      CheckShape(args, shape);
      const TPicture* picture = shape.Shape->Picture();
      return picture ? picture->*field : std::string();
    };
  };
  members.DefineGet("AlternativeText", 0, 0, text(&TPicture::Description));
  members.DefinePut("AlternativeText", 0, put([](const TAutoArgs& args, TPicture& picture) {
                      picture.Description = args.Str(0);
                    }));
  members.DefineGet("Title", 0, 0, text(&TPicture::Title));
  members.DefinePut("Title", 0, put([](const TAutoArgs& args, TPicture& picture) {
                      picture.Title = args.Str(0);
                    }));
  members.DefineGet("Fill", 0, 0, [target](TAutoObject& self, const TAutoArgs& args) {
    TPictureTarget shape = target(self, args);
    // Checks the shape before a Fill object is made for it. The target is moved into that object
    // only afterwards, since the check still needs it.
    PictureOf(args, shape);
    return OleVariant(DispatchPtr(std::make_shared<TFillObject>(std::move(shape))));
  });
  members.DefineGet("PictureFormat", 0, 0, [target](TAutoObject& self, const TAutoArgs& args) {
    TPictureTarget shape = target(self, args);
    PictureOf(args, shape);
    return OleVariant(DispatchPtr(std::make_shared<TPictureFormatObject>(std::move(shape))));
  });
}

}  // namespace merivo::wordproc
