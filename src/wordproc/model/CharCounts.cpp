#include <merivo/wordproc/model/CharCounts.h>

#include <merivo/wordproc/model/Paragraph.h>
#include <merivo/wordproc/model/Story.h>
#include <merivo/wordproc/model/Table.h>

namespace merivo::wordproc {

namespace {

// The count each byte goes to: ASCII letters in upper case, every byte beyond ASCII to the
// last one, which no search asks about; a lookup in place of tests on every byte of text.
constexpr std::array<uint8_t, 256> kSlots = [] {
  std::array<uint8_t, 256> slots{};
  for (int byte = 0; byte < 256; ++byte)
    slots[byte] = byte >= 0x80 ? 0x80 : byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte;
  return slots;
}();

}  // namespace

void TCharCounts::Add(std::string_view text, int sign) {
  const auto delta = static_cast<uint32_t>(sign);
  for (const char c : text)
    FCounts[kSlots[static_cast<unsigned char>(c)]] += delta;
}

void TCharCounts::AddNode(const TNode& node, int sign) {
  switch (node.Kind()) {
    case TNodeKind::Paragraph:
      for (const TInline& item : static_cast<const TParagraph&>(node).Items()) {
        if (item.Kind() == TInlineKind::Text)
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
