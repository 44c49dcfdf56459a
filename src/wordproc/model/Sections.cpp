/*
 * Works out which header or footer story a section shows, from the reference tags in the section's
 * XML, falling back on earlier sections where it has none. There are two routes to the answer: by
 * index, over the list SectionPropsOf keeps in the document together with a table of the stories
 * shown, and by paragraph mark, walking back block by block without that cache. The string views
 * handed out point into XML held elsewhere, so they are good only until that XML changes.
 */
#include <merivo/wordproc/model/Sections.h>

#include <merivo/wordproc/model/Document.h>
#include <merivo/wordproc/model/Paragraph.h>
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

}  // namespace

std::string_view OwnReference(std::string_view sectPr, bool footer, THeaderFooterType type) {
  const std::string_view element = footer ? "footerReference" : "headerReference";
  size_t at = 0;
  // Searching on from at + 1 steps past the tag just seen. The first tag of the type decides, and
  // one without an id gives the same empty result as no tag.
  for (std::string_view tag = StartTag(sectPr, element, 0, &at); !tag.empty();
       tag = StartTag(sectPr, element, at + 1, &at)) {
    // A reference without a type is the default one.
    if (Attribute(tag, "type").value_or("default") == TypeName(type))
      return Attribute(tag, "id").value_or("");
  }
  return {};
}

const std::vector<std::string_view>& SectionPropsOf(const TDocument& document) {
  const uint32_t version = document.Main().Version();
  // The list is reused only while its flag stands and the main story still has the version it was
  // built at.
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
  // The body's own section closes the list, so it is never empty: two marks that end sections give
  // three entries.
  sections.emplace_back(document.SectionPropsXml());
  document.FSectionsVersion = version;
  document.FSectionsValid = true;
  // The table of shown stories is indexed like this list, so it has to be worked out again with
  // it.
  document.FShownValid = false;
  return sections;
}

TStory* HeaderFooterOf(const TDocument& document, const std::vector<std::string_view>& sections,
                       size_t section, bool footer, THeaderFooterType type) {
  // The sections given are those SectionPropsOf keeps: what each shows is worked out for all
  // of them at once, each showing its own or the one of the section before it.
  if (&sections == &document.FSections) {
    if (!document.FShownValid) {
      document.FShown.assign(sections.size(), {});
      // Carried from one section to the next, which is how a section inherits: a slot changes only
      // where the section has its own reference.
      std::array<TStory*, 6> shown{};
      for (size_t i = 0; i < sections.size(); ++i) {
        for (size_t slot = 0; slot < 6; ++slot) {
          // Slots 0 to 2 are the headers and 3 to 5 the footers, each by type: slot 4 is the
          // footer of type 4 % 3 + 1 = 2, FirstPage. The lookup below reverses this, 3 + 2 - 1 =
          // 4.
          const std::string_view id =
              OwnReference(sections[i], slot >= 3, static_cast<THeaderFooterType>(slot % 3 + 1));
          if (!id.empty())
            shown[slot] = document.Others().HeaderFooterById(std::string(id));
        }
        document.FShown[i] = shown;
      }
      document.FShownValid = true;
    }
    return document.FShown[section][(footer ? 3 : 0) + static_cast<size_t>(type) - 1];
  }
  // The test comes before the decrement, so the unsigned index reaches 0 and stops there without
  // wrapping round.
  for (size_t i = section + 1; i-- > 0;) {
    const std::string_view id = OwnReference(sections[i], footer, type);
    if (!id.empty())
      return document.Others().HeaderFooterById(std::string(id));
  }
  return nullptr;
}

std::string WithOwnReference(std::string_view sectPr, bool footer, THeaderFooterType type,
                             const std::string& id) {
  const std::string_view element = footer ? "footerReference" : "headerReference";
  std::string xml(sectPr);
  // The prefix of relationship ids as the section's references write it.
  std::string prefix = "r";
  size_t at = 0;
  for (std::string_view tag = StartTag(xml, element, 0, &at); !tag.empty();
       tag = StartTag(xml, element, at + 1, &at)) {
    // In a tag with r:id="rId7" the text between the last blank and the colon is r; the new
    // reference has to use a prefix the XML already declares.
    const size_t idAt = tag.find(":id=");
    if (idAt != std::string_view::npos) {
      const size_t blank = tag.find_last_of(" \t\r\n", idAt);
      prefix = std::string(tag.substr(blank + 1, idAt - blank - 1));
    }
    if (Attribute(tag, "type").value_or("default") == TypeName(type)) {
      // The tag is a view into xml, so the prefix was copied out before this erase, and the loop
      // must end before the view is used again.
      const size_t end = xml.find('>', at);
      xml.erase(at, end + 1 - at);
      break;
    }
  }
  if (id.empty())
    return xml;
  const size_t open = xml.find('<');
  const size_t rootName = open + 1;
  const size_t colon = xml.find(':', rootName);
  const size_t nameEnd = xml.find_first_of(" />", rootName);
  // The root's prefix with its colon, "w:" for <w:sectPr>. A colon behind the name's end belongs
  // to an attribute and means the root has no prefix.
  const std::string w = colon < nameEnd ? xml.substr(rootName, colon - rootName + 1) : "";
  const std::string reference = "<" + w + std::string(element) + " " + w + "type=\"" +
                                std::string(TypeName(type)) + "\" " + prefix + ":id=\"" + id +
                                "\"/>";
  // References come first in a section's properties.
  const size_t tagEnd = xml.find('>', open);
  // An element closed in its own tag has no inside, so its "/>" is opened up into a start tag, the
  // reference and an end tag.
  if (xml[tagEnd - 1] == '/') {
    xml.replace(tagEnd - 1, 2, ">" + reference + "</" + w + "sectPr>");
  } else {
    xml.insert(tagEnd + 1, reference);
  }
  return xml;
}

std::string_view SectionPropsAt(const TDocument& document, const TParagraph* mark) {
  return mark ? std::string_view(mark->SectionPropsXml())
              : std::string_view(document.SectionPropsXml());
}

bool SectionBefore(const TDocument& document, const TParagraph* mark, TParagraph*& before) {
  const TBlock* block = mark ? mark->Prev() : document.Main().Last();
  for (; block; block = block->Prev()) {
    if (const TParagraph* paragraph = block->AsParagraph();
        paragraph && paragraph != mark && !paragraph->SectionPropsXml().empty()) {
      before = const_cast<TParagraph*>(paragraph);
      return true;
    }
  }
  // Null also stands for the last section, so callers must go by the returned bool to learn that
  // there is no section before.
  before = nullptr;
  return false;
}

TStory* HeaderFooterAt(const TDocument& document, const TParagraph* mark, bool footer,
                       THeaderFooterType type) {
  for (;;) {
    const std::string_view id = OwnReference(SectionPropsAt(document, mark), footer, type);
    // The nearest section with a reference settles it: the walk does not go on, whatever the
    // lookup returns.
    if (!id.empty())
      return document.Others().HeaderFooterById(std::string(id));
    TParagraph* before = nullptr;
    if (!SectionBefore(document, mark, before))
      return nullptr;
    mark = before;
  }
}

TParagraph* SectionMark(const TDocument& document, size_t section) {
  size_t index = 0;
  for (const auto& block : document.Main().Blocks()) {
    // The index advances only on paragraphs that end a section, as it is tested last. With two
    // such marks, index 1 gives the second, and 2 gives null, the last section.
    if (const TParagraph* paragraph = block->AsParagraph();
        paragraph && !paragraph->SectionPropsXml().empty() && index++ == section) {
      return const_cast<TParagraph*>(paragraph);
    }
  }
  return nullptr;
}

}  // namespace merivo::wordproc
