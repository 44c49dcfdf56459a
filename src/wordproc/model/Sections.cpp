#include <merivo/wordproc/model/Sections.h>

#include <merivo/wordproc/model/Document.h>
#include <merivo/wordproc/model/XmlTags.h>

namespace merivo::wordproc {

namespace {

std::string_view TypeName(THeaderFooterType type) {
  switch (type) {
    case THeaderFooterType::FirstPage:
      return "first";
    case THeaderFooterType::EvenPages:
      return "even";
    case THeaderFooterType::Primary:
      break;
  }
  return "default";
}

// The relationship id of a section's own reference of a kind and type, or empty.
std::string_view ReferenceId(std::string_view sectPr, bool footer, THeaderFooterType type) {
  const std::string_view element = footer ? "footerReference" : "headerReference";
  size_t at = 0;
  for (std::string_view tag = StartTag(sectPr, element, 0, &at); !tag.empty();
       tag = StartTag(sectPr, element, at + 1, &at)) {
    // A reference without a type is the default one.
    if (Attribute(tag, "type").value_or("default") == TypeName(type))
      return Attribute(tag, "id").value_or("");
  }
  return {};
}

}  // namespace

const std::vector<std::string_view>& SectionPropsOf(const TDocument& document) {
  const uint32_t version = document.Main().Version();
  if (document.FSectionsValid && document.FSectionsVersion == version)
    return document.FSections;
  std::vector<std::string_view>& sections = document.FSections;
  sections.clear();
  for (const auto& block : document.Main().Blocks()) {
    if (const TParagraph* paragraph = block->AsParagraph()) {
      if (!paragraph->SectionPropsXml().empty())
        sections.emplace_back(paragraph->SectionPropsXml());
    }
  }
  sections.emplace_back(document.SectionPropsXml());
  document.FSectionsVersion = version;
  document.FSectionsValid = true;
  return sections;
}

TStory* HeaderFooterOf(const TDocument& document, const std::vector<std::string_view>& sections,
                       size_t section, bool footer, THeaderFooterType type) {
  for (size_t i = section + 1; i-- > 0;) {
    const std::string_view id = ReferenceId(sections[i], footer, type);
    if (!id.empty())
      return document.Others().HeaderFooterById(std::string(id));
  }
  return nullptr;
}

}  // namespace merivo::wordproc
