#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace merivo::wordproc {

class TParagraph;
class TStory;

// A shape of the document: a text box, or another drawing (a picture) whose story stays
// empty. It is owned by its TInlineKind::Shape item in a paragraph of the main story.
class TShape : public std::enable_shared_from_this<TShape> {
 public:
  TShape(std::string anchorXml, bool hasText);
  TShape(const TShape&) = delete;
  TShape& operator=(const TShape&) = delete;
  ~TShape();

  // The shape's XML as the file had it (w:drawing, w:pict or mc:AlternateContent with
  // both forms of one text box), opaque to this layer. The file layer marks in it, by
  // its own convention, where the story's content is written back (in both forms).
  const std::string& AnchorXml() const { return FAnchorXml; }
  void SetAnchorXml(std::string xml) { FAnchorXml = std::move(xml); }

  // Whether the shape holds text (a text box).
  bool HasText() const { return FHasText; }

  // The width available to text inside the shape, in twips (0 when unknown); a table
  // added in the shape's story divides it among its columns.
  int64_t TextWidthTwips() const { return FTextWidthTwips; }
  void SetTextWidthTwips(int64_t twips) { FTextWidthTwips = twips; }

  TStory& Story() const { return *FStory; }
  const std::shared_ptr<TStory>& StoryPtr() const { return FStory; }

  // The paragraph whose item holds the shape; null while it is in none.
  TParagraph* Paragraph() const { return FParagraph; }
  bool IsAttached() const;

  // A deep copy (story included), in no paragraph.
  std::shared_ptr<TShape> Clone() const;

 private:
  friend class TParagraph;
  std::string FAnchorXml;
  bool FHasText;
  int64_t FTextWidthTwips = 0;
  std::shared_ptr<TStory> FStory;
  TParagraph* FParagraph = nullptr;
};

}  // namespace merivo::wordproc
