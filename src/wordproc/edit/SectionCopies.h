#pragma once

#include <merivo/wordproc/model/Document.h>
#include <merivo/wordproc/model/Sections.h>

namespace merivo::wordproc {

// Headers and footers that sections show in common with others, made their own. A
// section is given by the paragraph whose mark ends it (null for the last section).

// When the section shows the same header (footer when footer) of a type as the section
// before it, it gets a copy of that story as its own; returns whether it did.
bool UnlinkHeaderFooter(TDocument& document, TParagraph* mark, bool footer, THeaderFooterType type);

// The section drops its own header (footer) of a type and shows that of the section
// before it.
void LinkHeaderFooter(TDocument& document, TParagraph* mark, bool footer, THeaderFooterType type);

// Every section mark among the top-level blocks from first to last (of the main story)
// gets copies of the headers and footers it names as its own, as a section pasted from
// elsewhere does: sections made so share no header or footer with the ones they were
// copied from.
void CopyOwnHeadersFooters(TDocument& document, TBlock* first, const TBlock* last);

}  // namespace merivo::wordproc
