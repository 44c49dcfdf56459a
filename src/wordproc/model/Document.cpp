/*
 * Ties a document's main story to its other parts and keeps what is derived from them in step. The
 * stories point back to their document, so the constructor, the destructor and AdoptOthers attach
 * and detach them. The list of shapes is built when asked for and dropped by a flag. Normalize and
 * RemoveNote walk the block tree recursively, through tables and rows into the cells.
 */
#include <merivo/wordproc/model/Document.h>

#include <string_view>

#include <merivo/wordproc/model/NodeMemory.h>
#include <merivo/wordproc/model/Notes.h>
#include <merivo/wordproc/model/XmlTags.h>

namespace merivo::wordproc {

namespace {

// Whether an item is the start or the end of the range of the comment with the id.
bool IsCommentRangeMark(const TInline& item, const std::string& id) {
  if (item.Kind() == TInlineKind::Text)
    return false;
  const std::string_view xml = item.Xml();
  for (const char* name : {"commentRangeStart", "commentRangeEnd"}) {
    // The tag must open the item's XML, so a mark nested deeper in another element does not count.
    size_t at = 0;
    const std::string_view tag = StartTag(xml, name, 0, &at);
    if (!tag.empty() && at == 0)
      return Attribute(tag, "id") == std::string_view(id);
  }
  return false;
}

// Removes the marks of a comment's range from a container.
void RemoveCommentRange(TBlockContainer& container, const std::string& id) {
  for (const auto& block : container.Blocks()) {
    if (TParagraph* paragraph = block->AsParagraph()) {
      std::vector<TInline> kept;
      for (const TInline& item : paragraph->Items()) {
        if (!IsCommentRangeMark(item, id))
          kept.push_back(item);
      }
      // A paragraph without a mark of this comment is left untouched.
      if (kept.size() != paragraph->Items().size())
        paragraph->SetItems(std::move(kept));
      continue;
    }
    for (const auto& row : block->AsTable()->Rows()) {
      for (const auto& cell : row->Cells())
        RemoveCommentRange(*cell, id);
    }
  }
}

void NormalizeContainer(TBlockContainer& container);

// A shape has a story of its own and may hold further shapes, whose stories need the same
// treatment.
void NormalizeShape(TShape& shape) {
  NormalizeContainer(shape.Story());
  for (const auto& item : shape.Items())
    NormalizeShape(*item);
}

void NormalizeContainer(TBlockContainer& container) {
  for (TBlock* next = container.First(); next;) {
    TBlock& block = *next;
    // Taken before the block is handled, since an empty table is removed below and could not be
    // asked for its successor.
    next = block.Next();
    if (TParagraph* paragraph = block.AsParagraph()) {
      for (const auto& item : paragraph->Items()) {
        if (item.Shape())
          NormalizeShape(*item.Shape());
      }
      continue;
    }
    TTable& table = *block.AsTable();
    for (TRow* nextRow = table.FirstRow(); nextRow;) {
      TRow& row = *nextRow;
      nextRow = row.Next();
      for (const auto& cell : row.Cells())
        NormalizeContainer(*cell);
      if (row.Cells().empty())
        table.RemoveRow(row);
    }
    // Checked after the rows, as removing those without cells may have left the table empty.
    if (table.Rows().empty())
      container.Remove(table);
  }
  // Comes last, so a container whose only block was an empty table still ends up with a paragraph.
  container.EnsureTrailingParagraph();
}

// Page width and margins of a new document: A4 with 2.5 cm left and right margins.
constexpr int64_t kDefaultPageWidth = 11906;
constexpr int64_t kDefaultMargin = 1417;

}  // namespace

TDocument::TDocument() : FMain(NewNode<TStory>(this)) {
  FOthers.AttachTo(this);
}

TDocument::~TDocument() {
  // MainPtr hands out shares, so the story may outlive the document and must not keep pointing to
  // it.
  FMain->FDocument = nullptr;
  FOthers.AttachTo(nullptr);
}

const std::vector<TShape*>& TDocument::Shapes() const {
  if (!FShapesValid) {
    FShapes = ShapesIn(*FMain);
    FShapesValid = true;
  }
  return FShapes;
}

void TDocument::AdoptOthers(const TOtherParts& others) {
  // The headers and footers listed there belong to the parts about to be replaced.
  FShownValid = false;
  FOthers.AttachTo(nullptr);
  FOthers = std::move(*others.Clone());
  FOthers.AttachTo(this);
}

bool TDocument::RemoveNote(TStoryKind kind, const std::string& id) {
  TStory* notes = FOthers.Notes(kind);
  if (!notes || !RemoveEntry(*notes, id))
    return false;
  if (kind == TStoryKind::Comments)
    RemoveCommentRange(*FMain, id);
  return true;
}

int64_t TDocument::TextWidthTwips() const {
  const std::string_view pgSz = StartTag(FSectionPropsXml, "pgSz");
  const std::string_view pgMar = StartTag(FSectionPropsXml, "pgMar");
  const int64_t width = IntAttribute(pgSz, "w").value_or(kDefaultPageWidth);
  const int64_t left = IntAttribute(pgMar, "left").value_or(kDefaultMargin);
  const int64_t right = IntAttribute(pgMar, "right").value_or(kDefaultMargin);
  const int64_t text = width - left - right;
  // Margins that use up the page give the default width: 2000 - 1417 - 1417 is negative, so the
  // result is 11906 - 2834 = 9072.
  return text > 0 ? text : kDefaultPageWidth - 2 * kDefaultMargin;
}

void TDocument::Normalize() {
  NormalizeContainer(*FMain);
  for (TStory* story : FOthers.Stories())
    NormalizeContainer(*story);
  // A new document's list counts as valid while empty, so this makes the next Shapes() call look
  // for the shapes put in since.
  FShapesValid = false;
}

}  // namespace merivo::wordproc
