#include "wordproc/edit/Removal.h"

#include <algorithm>
#include <string_view>

namespace merivo::wordproc {

namespace {

enum class TRole { None, FieldStart, FieldEnd, RangeStart, RangeEnd };

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

TRole RoleOf(const TInline& item) {
  if (item.Kind != TInlineKind::Character)
    return TRole::None;
  if (item.Text == kFieldStart)
    return TRole::FieldStart;
  if (item.Text == kFieldEnd)
    return TRole::FieldEnd;
  if (item.Text == kCommentAnchor) {
    const std::string_view xml = item.Xml;
    if (StartsWith(xml, "<w:commentRangeStart"))
      return TRole::RangeStart;
    if (StartsWith(xml, "<w:commentRangeEnd"))
      return TRole::RangeEnd;
  }
  return TRole::None;
}

// The w:id attribute of a comment range's start or end.
std::string IdOf(const TInline& item) {
  const std::string_view xml = item.Xml;
  const size_t at = xml.find("w:id=\"");
  if (at == std::string_view::npos)
    return {};
  const size_t from = at + 6;
  return std::string(xml.substr(from, xml.find('"', from) - from));
}

}  // namespace

TRemoval::TRemoval(const TAnchor& from, const TAnchor& to) {
  for (const TNode* leaf = from.Leaf.get(); leaf; leaf = NextLeaf(*leaf)) {
    if (leaf->Kind() == TNodeKind::Paragraph) {
      const size_t a = leaf == from.Leaf.get() ? from.Offset : 0;
      const size_t b = leaf == to.Leaf.get() ? to.Offset : leaf->Length();
      Cover(static_cast<const TParagraph&>(*leaf), a, b);
    }
    if (leaf == to.Leaf.get())
      break;
  }
  Close();
}

TRemoval::TRemoval(const TParagraph& paragraph, const std::vector<TTextSpan>& spans) {
  for (const TTextSpan& span : spans) {
    Cover(paragraph, span.From, span.To);
    Close();
  }
}

void TRemoval::Cover(const TParagraph& paragraph, size_t from, size_t to) {
  size_t position = 0;
  for (const TInline& item : paragraph.Items()) {
    const size_t start = position;
    position += ItemLength(item);
    if (start < from || start >= to)
      continue;
    switch (RoleOf(item)) {
      case TRole::None:
        break;
      case TRole::FieldStart:
        FOpen.push_back({&item, {}});
        break;
      case TRole::RangeStart:
        FOpen.push_back({&item, IdOf(item)});
        break;
      case TRole::FieldEnd:
      case TRole::RangeEnd: {
        const bool field = RoleOf(item) == TRole::FieldEnd;
        const std::string id = field ? std::string() : IdOf(item);
        // A field ends the innermost field open; a range ends the range of its id.
        auto open = std::find_if(FOpen.rbegin(), FOpen.rend(), [&](const TOpen& each) {
          return field ? RoleOf(*each.Item) == TRole::FieldStart
                       : RoleOf(*each.Item) == TRole::RangeStart && each.Id == id;
        });
        if (open == FOpen.rend()) {
          FSplit.push_back(&item);
        } else {
          FOpen.erase(std::next(open).base());
        }
        break;
      }
    }
  }
}

void TRemoval::Close() {
  for (const TOpen& open : FOpen)
    FSplit.push_back(open.Item);
  FOpen.clear();
}

bool TRemoval::Whole(const TInline& item) const {
  return std::find(FSplit.begin(), FSplit.end(), &item) == FSplit.end();
}

}  // namespace merivo::wordproc
