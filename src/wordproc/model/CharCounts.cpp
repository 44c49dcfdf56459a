#include "wordproc/model/CharCounts.h"

#include "wordproc/model/Paragraph.h"
#include "wordproc/model/Story.h"
#include "wordproc/model/Table.h"

namespace merivo::wordproc {

void TCharCounts::Add(std::string_view text, int sign) {
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80)
      FCounts[byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte] += sign;
  }
}

void TCharCounts::AddNode(const TNode& node, int sign) {
  switch (node.Kind()) {
    case TNodeKind::Paragraph:
      for (const TInline& item : static_cast<const TParagraph&>(node).Items()) {
        if (item.Kind == TInlineKind::Text)
          Add(item.Text, sign);
      }
      break;
    case TNodeKind::Table:
      for (const auto& row : static_cast<const TTable&>(node).Rows())
        AddNode(*row, sign);
      break;
    case TNodeKind::Row:
      for (const auto& cell : static_cast<const TRow&>(node).Cells())
        AddNode(*cell, sign);
      break;
    case TNodeKind::Cell:
    case TNodeKind::Story:
      for (const auto& block : static_cast<const TBlockContainer&>(node).Blocks())
        AddNode(*block, sign);
      break;
    case TNodeKind::RowEnd:
      break;
  }
}

bool TCharCounts::MayHold(std::string_view upper) const {
  for (const char c : upper) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && byte != '\r' && FCounts[byte] == 0)
      return false;
  }
  return true;
}

}  // namespace merivo::wordproc
