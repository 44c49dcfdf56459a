#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace merivo::wordproc {

class TDocument;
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

}  // namespace merivo::wordproc
