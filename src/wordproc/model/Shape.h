#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <merivo/wordproc/model/Counted.h>
#include <merivo/wordproc/model/NodePtr.h>
#include <merivo/wordproc/model/Picture.h>

namespace merivo::wordproc {

class TParagraph;
class TStory;

// A shape of the document: a text box, a group of shapes whose text boxes are its items,
// or another drawing (a picture) whose story stays empty. It is owned by its
// TInlineKind::Shape item in a paragraph of a story, or by the group it is an item of, and
// counted (TCounted) so that automation objects can keep one alive. A picture that stands
// in the line of text is an inline shape: it is not one of the document's Shapes.
class TShape : public TCounted {
 public:
  TShape(std::string anchorXml, bool hasText);
  TShape(const TShape&) = delete;
  TShape& operator=(const TShape&) = delete;
  ~TShape();

  // The shape's XML as the file had it (w:drawing, w:pict or mc:AlternateContent with
  // both forms of one text box), opaque to this layer. The file layer marks in it, by
  // its own convention, where the story's content is written back (in both forms); for
  // a group, where each item's story goes. Empty for an item of a group.
  const std::string& AnchorXml() const { return FAnchorXml; }
  void SetAnchorXml(std::string xml) { FAnchorXml = std::move(xml); }

  // Whether the shape holds text (a text box).
  bool HasText() const { return FHasText; }

  // The width available to text inside the shape, in twips (0 when unknown); a table
  // added in the shape's story divides it among its columns.
  int64_t TextWidthTwips() const { return FTextWidthTwips; }
  void SetTextWidthTwips(int64_t twips) { FTextWidthTwips = twips; }

  TStory& Story() const { return *FStory; }
  const TNodePtr<TStory>& StoryPtr() const { return FStory; }

  // A group's text boxes in file order (empty for any other shape); each is a shape of
  // its own with a story, written into the group's XML.
  const std::vector<TCountedPtr<TShape>>& Items() const { return FItems; }
  bool IsGroup() const { return FGroup; }
  void MakeGroup() { FGroup = true; }
  // Construction: appends a text box item to a group and returns it.
  TShape& AddItem();
  // The group whose item this shape is, or null.
  TShape* Group() const { return FOwner; }

  // The paragraph whose item holds the shape (for an item of a group, the group's);
  // null while it is in none.
  TParagraph* Paragraph() const;
  bool IsAttached() const;

  // The picture a drawing shows, or null for a shape that is no picture this layer reads.
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture picture) { FPicture = std::make_unique<TPicture>(std::move(picture)); }
  // Whether the shape stands in the line (an inline picture) rather than floating.
  bool IsInline() const { return FInline; }
  void SetInline(bool value) { FInline = value; }

  // A deep copy (story and items included), in no paragraph.
  TCountedPtr<TShape> Clone() const;

 private:
  friend class TParagraph;
  std::string FAnchorXml;
  bool FHasText;
  bool FGroup = false;
  bool FInline = false;
  int64_t FTextWidthTwips = 0;
  std::unique_ptr<TPicture> FPicture;
  TNodePtr<TStory> FStory;
  std::vector<TCountedPtr<TShape>> FItems;
  TParagraph* FParagraph = nullptr;
  TShape* FOwner = nullptr;
};

// The shapes whose items stand in a story or cell (table cells included), in document
// order: group shapes themselves, not their items, and not the shapes inside shapes.
// Inline pictures are left out.
std::vector<TShape*> ShapesIn(const class TBlockContainer& container);
// The inline pictures of a story or cell, in document order.
std::vector<TShape*> InlineShapesIn(const class TBlockContainer& container);

}  // namespace merivo::wordproc
