/*
 * Rebuilds a paragraph's item list with one more item in it, so item indexes taken earlier may no
 * longer fit.
 */
#include <merivo/wordproc/edit/ItemInsert.h>

#include <vector>

namespace merivo::wordproc {

void InsertItem(TParagraph& paragraph, size_t offset, TInline item, TItemPlace place) {
  std::vector<TInline> items;
  size_t position = 0;
  bool placed = false;
  auto put = [&] {
    items.push_back(std::move(item));
    placed = true;
  };
  if (offset == 0 && place == TItemPlace::AfterCharacter)
    put();
  for (const TInline& each : paragraph.Items()) {
    const size_t length = ItemLength(each);
    // Zero-length items at the offset are passed over first, so the new item lands behind them.
    // Offset 2 in "hello" splits it into "he" and "llo"; an offset at an item's start splits
    // nothing.
    if (!placed && length > 0 && position + length > offset) {
      if (each.Kind() == TInlineKind::Text && position < offset) {
        const size_t split = ByteOffset(each.Text, offset - position);
        items.push_back(TInline{TInlineKind::Text, each.Text.substr(0, split), each.Format});
        put();
        items.push_back(TInline{TInlineKind::Text, each.Text.substr(split), each.Format});
      } else {
        put();
        items.push_back(each);
      }
    } else {
      items.push_back(each);
    }
    position += length;
    if (!placed && length > 0 && position == offset && place == TItemPlace::AfterCharacter)
      put();
  }
  // Reached when no character follows the offset, as at the paragraph's end.
  if (!placed)
    items.push_back(std::move(item));
  paragraph.SetItems(std::move(items));
}

}  // namespace merivo::wordproc
