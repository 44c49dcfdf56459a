/*
 * Gives a section headers and footers of its own, or takes them away, by rewriting the references
 * in its properties XML. Each change reads the properties as text, derives a new text with one
 * reference set or emptied, and stores it on the section's mark or, for the last section, on the
 * document. Copying a story yields an id, and the new reference names the copy by it.
 */
#include <merivo/wordproc/edit/SectionCopies.h>

#include <merivo/wordproc/model/Paragraph.h>

namespace merivo::wordproc {

namespace {

constexpr THeaderFooterType kTypes[] = {THeaderFooterType::Primary, THeaderFooterType::FirstPage,
                                        THeaderFooterType::EvenPages};

void SetSectionProps(TDocument& document, TParagraph* mark, std::string xml) {
  if (mark)
    mark->SetSectionPropsXml(std::move(xml));
  else
    document.SetSectionPropsXml(std::move(xml));
}

}  // namespace

bool UnlinkHeaderFooter(TDocument& document, TParagraph* mark, bool footer,
                        THeaderFooterType type) {
  TParagraph* before = nullptr;
  if (!SectionBefore(document, mark, before))
    return false;
  TStory* shown = HeaderFooterAt(document, mark, footer, type);
  // The same story seen from both sections means this one shows the other's; if the two differ,
  // nothing is changed.
  if (!shown || shown != HeaderFooterAt(document, before, footer, type))
    return false;
  const std::string id = document.Others().CopyHeaderFooter(*shown);
  SetSectionProps(document, mark,
                  WithOwnReference(SectionPropsAt(document, mark), footer, type, id));
  return true;
}

void LinkHeaderFooter(TDocument& document, TParagraph* mark, bool footer, THeaderFooterType type) {
  const std::string_view props = SectionPropsAt(document, mark);
  if (!OwnReference(props, footer, type).empty())
    SetSectionProps(document, mark, WithOwnReference(props, footer, type, ""));
}

void CopyOwnHeadersFooters(TDocument& document, TBlock* first, const TBlock* last) {
  for (TBlock* block = first; block; block = block->Next()) {
    TParagraph* paragraph = block->AsParagraph();
    if (paragraph && !paragraph->SectionPropsXml().empty()) {
      std::string props = paragraph->SectionPropsXml();
      for (const bool footer : {false, true}) {
        for (const THeaderFooterType type : kTypes) {
          const std::string id(OwnReference(props, footer, type));
          // An id that leads to no story keeps its reference as it stands.
          const TStory* story = id.empty() ? nullptr : document.Others().HeaderFooterById(id);
          if (story) {
            props =
                WithOwnReference(props, footer, type, document.Others().CopyHeaderFooter(*story));
          }
        }
      }
      paragraph->SetSectionPropsXml(props);
    }
    // Tested after the block is handled, so last is included; a null last runs through all the
    // following blocks.
    if (block == last)
      break;
  }
}

}  // namespace merivo::wordproc
