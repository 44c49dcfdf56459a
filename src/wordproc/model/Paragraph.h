#pragma once

#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "wordproc/model/Format.h"
#include "wordproc/model/Node.h"

namespace merivo::wordproc {

class TShape;

// What a paragraph is made of, in file order. Only text runs occupy characters; the
// other items have zero length and stay where they are among the characters.
enum class TInlineKind {
  // Characters with their formatting. The text may hold "\t" (tab) and char 11 (line
  // break) besides ordinary characters; it never holds "\r" or "\x07".
  Text,
  // A zero-length item that is kept when the text around it is deleted: bookmark
  // starts and ends, field characters and instructions, hyperlink starts and ends,
  // content-control boundaries, comment anchors, anything unknown.
  Mark,
  // A zero-length object that is deleted with text that encloses it: an inline or
  // floating picture, a drawing that is not one of the document's shapes.
  Object,
  // A shape of the document (a text box, a floating picture): Shape points to it.
  Shape,
};

struct TInline {
  TInlineKind Kind = TInlineKind::Text;
  std::string Text;               // Text: the characters
  TCharFormat Format;             // Text: their formatting
  TSharedXml Xml;                 // Mark, Object: the item's XML as the file had it
  std::shared_ptr<TShape> Shape;  // Shape: the shape, owned by this item
};

// A paragraph: its items, its properties and the formatting of its mark.
class TParagraph : public TBlock {
 public:
  TParagraph();
  ~TParagraph() override;

  // The w:pPr element without its w:rPr and w:sectPr children (those are
  // MarkFormat and SectionPropsXml); empty when the paragraph has no properties.
  const std::string& PropsXml() const { return FPropsXml; }
  const TSharedXml& SharedPropsXml() const { return FPropsXml; }
  void SetPropsXml(TSharedXml xml) { FPropsXml = std::move(xml); }

  // The formatting of the paragraph mark (w:pPr/w:rPr); text typed into an empty
  // paragraph takes it.
  const TCharFormat& MarkFormat() const { return FMarkFormat; }
  void SetMarkFormat(TCharFormat format) { FMarkFormat = std::move(format); }

  // The w:sectPr element when this paragraph's mark ends a section (not the last
  // section of the body: that one is TDocument::SectionPropsXml), else empty. It moves
  // with the mark: splitting the paragraph leaves it on the part that keeps the mark.
  const std::string& SectionPropsXml() const { return FSectionPropsXml; }
  const TSharedXml& SharedSectionPropsXml() const { return FSectionPropsXml; }
  void SetSectionPropsXml(TSharedXml xml) { FSectionPropsXml = std::move(xml); }

  std::span<const TInline> Items() const {
    if (const auto* one = std::get_if<TInline>(&FItems))
      return {one, 1};
    if (const auto* many = std::get_if<std::vector<TInline>>(&FItems))
      return *many;
    return {};
  }

  // Construction, in file order.
  void AppendRun(std::string text, TCharFormat format);
  void AppendMark(TSharedXml xml);
  void AppendObject(TSharedXml xml);
  // Appends a shape item owning a new shape and returns the shape. hasText: a text box
  // (its story is searched and edited); otherwise the shape's story stays empty.
  TShape& AppendShape(std::string anchorXml, bool hasText);

  // Editing: replaces every item at once. The length follows the new text; shapes no
  // longer among the items leave the paragraph.
  void SetItems(std::vector<TInline> items);
  // Editing: gives the text item at index new text and formatting.
  void SetRun(size_t index, std::string text, TCharFormat format);

  // The characters of the paragraph without its mark.
  std::string Text() const;
  size_t TextLength() const { return Length() - 1; }
  // Whether this is the last paragraph of a cell (its mark is then the cell's end mark).
  bool EndsCell() const;

  std::shared_ptr<TBlock> Clone() const override;

 private:
  TSharedXml FPropsXml;
  TCharFormat FMarkFormat;
  TSharedXml FSectionPropsXml;
  // The items: one in place (most paragraphs are one run), several in a vector.
  std::variant<std::monostate, TInline, std::vector<TInline>> FItems;

  std::span<TInline> MutableItems();
  void Append(TInline item);
};

}  // namespace merivo::wordproc
