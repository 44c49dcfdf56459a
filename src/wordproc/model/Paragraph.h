#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include <merivo/framework/Assert.h>
#include <merivo/wordproc/model/Characters.h>
#include <merivo/wordproc/model/Format.h>
#include <merivo/wordproc/model/ItemIndex.h>
#include <merivo/wordproc/model/ItemText.h>
#include <merivo/wordproc/model/Node.h>
#include <merivo/wordproc/model/ParagraphProps.h>
#include <merivo/wordproc/model/Shape.h>

namespace merivo::wordproc {

// What a paragraph is made of, in file order. Text runs occupy their characters and
// character items one each; the other items have zero length and stay where they are
// among the characters.
enum class TInlineKind : uint8_t {
  // Characters with their formatting. The text may hold "\t" (tab) and char 11 (line
  // break) besides ordinary characters; it never holds "\r" or "\x07".
  Text,
  // One character of the story that is not typed text: a page or column break, a line
  // break that clears floating objects, a symbol, a no-break or soft hyphen, a footnote
  // or endnote reference, a comment's reference, the start of a field (its begin, code and
  // separator) or its end, with the field's result as text between the two. It goes with
  // the text around it when that is deleted.
  Character,
  // A zero-length item that is kept when the text around it is deleted: bookmark
  // starts and ends, the start and end of a comment's range (as in Word, no characters:
  // they go with their comment), hyperlink starts and ends, content-control boundaries,
  // anything unknown.
  Mark,
  // A zero-length object that is deleted with text that encloses it: an inline or
  // floating picture, a drawing that is not one of the document's shapes.
  Object,
  // A shape of the document (a text box, a floating picture): Shape points to it.
  Shape,
};

// What the story reports for character items, as Word reports them where it has a
// character of its own for them.
inline constexpr const char* kPageBreak = "\x0c";
inline constexpr const char* kColumnBreak = "\x0e";
inline constexpr const char* kNoteReference = "\x02";
inline constexpr const char* kCommentReference = "\x05";
inline constexpr const char* kFieldStart = "\x13";
inline constexpr const char* kFieldEnd = "\x15";
inline constexpr const char* kNoBreakHyphen = "\u2011";
inline constexpr const char* kSoftHyphen = "\u00AD";

class TItemList;

class TInline {
 public:
  TInline() : FXml() {}
  // An item of any kind but Shape.
  TInline(TInlineKind kind, TItemText text, TCharFormat format = {}, TSharedXml xml = {})
      : Text(std::move(text)), Format(std::move(format)), FKind(kind), FXml(std::move(xml)) {
    MERIVO_ASSERT(kind != TInlineKind::Shape);
  }
  // A Shape item, owning the shape.
  explicit TInline(TCountedPtr<TShape> shape)
      : FKind(TInlineKind::Shape), FShape(std::move(shape)) {}
  TInline(const TInline& other) : Text(other.Text), Format(other.Format), FKind(other.FKind) {
    MERIVO_ASSERT(other.FKind != kList);
    if (FKind == TInlineKind::Shape)
      new (&FShape) TCountedPtr<TShape>(other.FShape);
    else
      new (&FXml) TSharedXml(other.FXml);
  }
  TInline(TInline&& other) noexcept
      : Text(std::move(other.Text)), Format(std::move(other.Format)), FKind(other.FKind) {
    TakeSlot(other);
  }
  TInline& operator=(const TInline& other) {
    if (this != &other)
      *this = TInline(other);
    return *this;
  }
  TInline& operator=(TInline&& other) noexcept {
    if (this != &other) {
      DestroySlot();
      Text = std::move(other.Text);
      Format = std::move(other.Format);
      FKind = other.FKind;
      TakeSlot(other);
    }
    return *this;
  }
  ~TInline() { DestroySlot(); }

  // Text: the characters; Character: the one character the story reports for it;
  // empty for the other kinds. The item occupies as many positions as it holds
  // characters.
  TItemText Text;
  // Text: their formatting. The kind that follows takes the bytes the format leaves.
  [[no_unique_address]] TCharFormat Format;

  TInlineKind Kind() const {
    MERIVO_ASSERT(FKind != kList);
    return FKind;
  }
  // Character, Mark, Object: the item's XML as the file had it; empty for the others.
  const TSharedXml& Xml() const { return FKind == TInlineKind::Shape ? NoXml() : FXml; }
  // Shape: the shape, owned by this item; null for the others.
  const TCountedPtr<TShape>& Shape() const {
    return FKind == TInlineKind::Shape ? FShape : NoShape();
  }
  // Shape: puts another shape in the item's place.
  void SetShape(TCountedPtr<TShape> shape) {
    MERIVO_ASSERT(FKind == TInlineKind::Shape);
    FShape = std::move(shape);
  }

 private:
  friend class TParagraph;
  // Not an item but where a paragraph of none or several items keeps them (TParagraph's
  // items take the room of one): a kind no item has, and the list in the slot.
  static constexpr TInlineKind kList = static_cast<TInlineKind>(0xFF);
  explicit TInline(TItemList* list) : FKind(kList), FList(list) {}
  TItemList* List() const { return FKind == kList ? FList : nullptr; }

  static const TSharedXml& NoXml();
  static const TCountedPtr<TShape>& NoShape();
  // Moves the other's XML or shape here, of the kind this item has taken from it.
  void TakeSlot(TInline& other) noexcept {
    if (FKind == TInlineKind::Shape)
      new (&FShape) TCountedPtr<TShape>(std::move(other.FShape));
    else if (FKind == kList)
      FList = std::exchange(other.FList, nullptr);
    else
      new (&FXml) TSharedXml(std::move(other.FXml));
  }
  // A list is its paragraph's to free.
  void DestroySlot() noexcept {
    if (FKind == TInlineKind::Shape)
      FShape.~TCountedPtr<TShape>();
    else if (FKind != kList)
      FXml.~TSharedXml();
  }

  TInlineKind FKind = TInlineKind::Text;
  // The kind tells which: a Shape item holds its shape, the others their XML; a
  // paragraph's holder of several items, their list.
  union {
    TSharedXml FXml;
    TCountedPtr<TShape> FShape;
    TItemList* FList;
  };
};

// An item takes 40 bytes: its text, its format with its kind in the format's last bytes,
// and its XML or shape.
static_assert(sizeof(TInline) == 40);

// Several items of a paragraph, with the index of them once asked, which a copy does
// without.
class TItemList {
 public:
  std::vector<TInline> Items;
  mutable std::unique_ptr<TItemIndex> Index;
};

// The number of positions an item occupies in the story.
inline size_t ItemLength(const TInline& item) {
  return CharCount(item.Text);
}

// Whether a search sees an item as the characters it reports: text and the hyphens do;
// breaks, symbols, references and field characters never match text.
inline bool MatchesAsText(const TInline& item) {
  return item.Kind() == TInlineKind::Text || item.Text == kNoBreakHyphen ||
         item.Text == kSoftHyphen;
}

// A paragraph: its items, its properties and the formatting of its mark.
class TParagraph : public TBlock {
 public:
  TParagraph();
  ~TParagraph();

  // The w:pPr element without its w:rPr and w:sectPr children (those are
  // MarkFormat and SectionPropsXml); empty when the paragraph has no properties.
  const std::string& PropsXml() const { return FProps.Get().PropsXml; }
  const TSharedXml& SharedPropsXml() const { return FProps.Get().PropsXml; }
  void SetPropsXml(TSharedXml xml) {
    FProps = TShared<TParagraphProps>(
        {std::move(xml), FProps.Get().MarkFormat, FProps.Get().SectionPropsXml});
  }

  // The formatting of the paragraph mark (w:pPr/w:rPr); text typed into an empty
  // paragraph takes it.
  const TCharFormat& MarkFormat() const { return FProps.Get().MarkFormat; }
  void SetMarkFormat(TCharFormat format) {
    FProps = TShared<TParagraphProps>(
        {FProps.Get().PropsXml, std::move(format), FProps.Get().SectionPropsXml});
  }

  // Takes the properties and mark formatting of another paragraph (not its section
  // properties: those stay with this paragraph's mark, nor its identifiers).
  void CopyFormatOf(const TParagraph& source);

  // The identifiers of the paragraph as read (w14:paraId, w14:textId), by which other parts
  // refer to it (the replies and resolved state of comments); 0 for none. A copy made by
  // Clone keeps them, a paragraph made in the format of another has none of its own.
  uint32_t ParaId() const { return FParaId; }
  uint32_t TextId() const { return FTextId; }
  void SetIds(uint32_t paraId, uint32_t textId) {
    FParaId = paraId;
    FTextId = textId;
  }

  // The w:sectPr element when this paragraph's mark ends a section (not the last
  // section of the body: that one is TDocument::SectionPropsXml), else empty. It moves
  // with the mark: splitting the paragraph leaves it on the part that keeps the mark.
  const std::string& SectionPropsXml() const { return FProps.Get().SectionPropsXml; }
  const TSharedXml& SharedSectionPropsXml() const { return FProps.Get().SectionPropsXml; }
  void SetSectionPropsXml(TSharedXml xml);

  std::span<const TInline> Items() const {
    if (const TInline* one = FItems.One())
      return {one, 1};
    if (const TItemList* list = FItems.List())
      return list->Items;
    return {};
  }

  // Text longer than this many bytes is held in pieces: text items of one format, one
  // after the other, of about half of it each, so that an edit in a long paragraph costs
  // the piece it touches. Adjacent text items of one format are one run to the file.
  static constexpr size_t kLongRun = 2048;

  // Paragraphs of more items than this keep an index of them (see TItemIndex).
  static constexpr size_t kFewItems = 16;

  // The start of the item at index in the text (the text length at the item count).
  size_t ItemStart(size_t index) const;
  // The first item that ends after a text offset, or is of no length and starts there
  // or later (the item count when none): the one holding the character at the offset,
  // or a zero-length item in front of it.
  size_t ItemFrom(size_t offset) const;
  // The index of a paragraph of more than kFewItems items, made when first asked; null for
  // a paragraph of few.
  TItemIndex* LongIndex() const;

  // Construction, in file order.
  void AppendRun(std::string text, TCharFormat format);
  // character: what the story reports for the item (one character).
  void AppendCharacter(std::string character, TSharedXml xml);
  void AppendMark(TSharedXml xml);
  void AppendObject(TSharedXml xml);
  // Appends a shape item owning a new shape and returns the shape. hasText: a text box
  // (its story is searched and edited); otherwise the shape's story stays empty.
  TShape& AppendShape(std::string anchorXml, bool hasText);

  // Editing: replaces every item at once. The length follows the new text; shapes no
  // longer among the items leave the paragraph.
  void SetItems(std::vector<TInline> items);
  // Editing: replaces the items [first, last) with others, as SetItems does for all, at
  // a cost in proportion to the items changed.
  void ReplaceItems(size_t first, size_t last, std::vector<TInline> items);
  // Editing: gives the text item at index new text (valid UTF-8) and formatting.
  void SetRun(size_t index, std::string text, TCharFormat format);
  // Editing: puts text (valid UTF-8) in place of the bytes [from, to) of the text item at
  // index, which lie on character boundaries; only those bytes are counted anew.
  void ReplaceInRun(size_t index, size_t from, size_t to, std::string_view text);

  // The characters of the paragraph without its mark, character items included.
  std::string Text() const;
  size_t TextLength() const { return Length() - 1; }
  // Whether this is the last paragraph of a cell (its mark is then the cell's end mark).
  bool EndsCell() const;

  TNodePtr<TBlock> Clone() const;

 private:
  TShared<TParagraphProps> FProps;
  // The items in the room of one: one item in place (most paragraphs are one run), or
  // none or several in a list on the heap, held by an item of the kind kList.
  class TItems {
   public:
    TItems() noexcept : FHolder(static_cast<TItemList*>(nullptr)) {}
    TItems(const TItems& other) : TItems() { *this = other; }
    TItems& operator=(const TItems& other);
    ~TItems() { delete FHolder.List(); }

    const TInline* One() const { return FHolder.FKind == TInline::kList ? nullptr : &FHolder; }
    TInline* One() { return FHolder.FKind == TInline::kList ? nullptr : &FHolder; }
    TItemList* List() const { return FHolder.List(); }

    void SetOne(TInline item) {
      delete FHolder.List();
      FHolder = std::move(item);
    }
    void SetList(std::vector<TInline> items);
    void Clear() noexcept {
      delete FHolder.List();
      FHolder = TInline(static_cast<TItemList*>(nullptr));
    }

   private:
    TInline FHolder;
  };
  TItems FItems;
  uint32_t FParaId = 0;
  uint32_t FTextId = 0;

  std::span<TInline> MutableItems();
  // The items [first, last) have been replaced by count others: the index follows.
  void ItemsReplaced(size_t first, size_t last, size_t count);
  void Append(TInline item);
  // Tells the story of a change of the text.
  void TextChanged();
};

// A paragraph of one run costs its node, one item (TItems) and its two identifiers.
static_assert(sizeof(TParagraph) == 96);

}  // namespace merivo::wordproc
