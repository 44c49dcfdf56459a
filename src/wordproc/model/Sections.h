#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace merivo::wordproc {

class TDocument;
class TParagraph;
class TStory;

// The three headers (and footers) of a section, by the numbers automation gives them.
enum class THeaderFooterType : uint8_t { Primary = 1, FirstPage = 2, EvenPages = 3 };

// The w:sectPr of every section in order: those of the paragraph marks that end a
// section (which stand in top-level paragraphs of the main story), then the body's last.
// Kept by the document until its main story's blocks or a section's properties change,
// so that going over the headers and footers does not walk the body each time.
const std::vector<std::string_view>& SectionPropsOf(const TDocument& document);

// The header (footer when `footer`) story that a section shows for a type: the one its
// own reference names, or else the one of the nearest section before it that has one;
// null when none has.
TStory* HeaderFooterOf(const TDocument& document, const std::vector<std::string_view>& sections,
                       size_t section, bool footer, THeaderFooterType type);

// A section found by the paragraph whose mark ends it, a top-level paragraph of the main
// story; null for the last section, which the body's final w:sectPr describes. Reading a
// section this way walks from the mark back to the section before it, not over the body.

// The w:sectPr of the section a mark ends.
std::string_view SectionPropsAt(const TDocument& document, const TParagraph* mark);

// Whether there is a section before the one a mark ends, and its mark.
bool SectionBefore(const TDocument& document, const TParagraph* mark, TParagraph*& before);

// The relationship id of a section's own reference of a kind and type, or empty.
std::string_view OwnReference(std::string_view sectPr, bool footer, THeaderFooterType type);
// The w:sectPr with its own reference of a kind and type naming id (none when id is
// empty) in place of the one it had.
std::string WithOwnReference(std::string_view sectPr, bool footer, THeaderFooterType type,
                             const std::string& id);

// The header (footer when footer) story the section a mark ends shows for a type: its
// own, or that of the nearest section before it that has one; null when none has.
TStory* HeaderFooterAt(const TDocument& document, const TParagraph* mark, bool footer,
                       THeaderFooterType type);

// The mark of the section of that index (from 0), as SectionPropsOf counts them.
TParagraph* SectionMark(const TDocument& document, size_t section);

}  // namespace merivo::wordproc
