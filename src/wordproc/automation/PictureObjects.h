#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <merivo/host/AutoObject.h>
#include <merivo/wordproc/automation/Instance.h>

namespace merivo::wordproc {

// The inline pictures of a story (Document.InlineShapes: the main story, read when
// called) or of a span of one (Selection.InlineShapes, Range.InlineShapes): Count, Item,
// AddPicture (an image file by name, as Word has it) and AddPictureBytes (the bytes of an
// image, for hosts that read and check the file themselves or make the image).
DispatchPtr NewInlineShapesObject(std::shared_ptr<TWordInstance> instance,
                                  std::shared_ptr<TOpenDocument> document,
                                  TNodePtr<TStory> story = nullptr,
                                  std::optional<std::pair<TAnchor, TAnchor>> span = std::nullopt);

// The shapes that stand in the paragraphs a span touches (inline ones or floating ones),
// in order: found by walking those paragraphs alone.
std::vector<TShape*> ShapesBetween(const TStory& story, const TAnchor& start, const TAnchor& end,
                                   bool inlines);

// What a picture member works on: the shape, checked to be still in the document.
struct TPictureTarget {
  std::shared_ptr<TWordInstance> Instance;
  std::shared_ptr<TOpenDocument> Document;
  TCountedPtr<TShape> Shape;
};

// Defines the members that a Shape and an InlineShape share for pictures: Width and
// Height (points), AlternativeText, Title, Fill (UserPicture by file name, UserPictureBytes
// by the image's bytes) and PictureFormat (Crop).
// target gives the shape of the object called.
void DefinePictureMembers(TAutoClass& members,
                          TPictureTarget (*target)(TAutoObject&, const TAutoArgs&));

}  // namespace merivo::wordproc
