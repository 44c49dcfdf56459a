#pragma once

#include <cstddef>

#include <merivo/wordproc/model/Paragraph.h>

namespace merivo::wordproc {

// Where a zero-length item goes at a text offset of a paragraph, among the zero-length
// items already there: in front of the character at the offset (after them), or right
// after the character before it (in front of them).
enum class TItemPlace { BeforeCharacter, AfterCharacter };

// Puts a zero-length item (a mark, an object, a shape) at a text offset of a paragraph,
// splitting the text item it falls in.
void InsertItem(TParagraph& paragraph, size_t offset, TInline item, TItemPlace place);

}  // namespace merivo::wordproc
