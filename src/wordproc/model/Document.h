#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <merivo/wordproc/model/OtherParts.h>
#include <merivo/wordproc/model/Paragraph.h>
#include <merivo/wordproc/model/Sections.h>
#include <merivo/wordproc/model/Shape.h>
#include <merivo/wordproc/model/Story.h>
#include <merivo/wordproc/model/Table.h>

namespace merivo::wordproc {

// Everything of a file that the model does not interpret (styles, numbering, settings,
// fonts, headers and footers, notes, comments, media, relationships, custom XML,
// properties). Defined by the file layer; this layer only carries it. After a Copy and
// Paste two documents may share one package, so it is not changed in place.
class TPackage;

// A document: the main story, the shapes in it, the body's final section properties, the
// other parts the model reads (headers, footers, notes, comments, properties) and the
// package. Build one with the construction functions of the stories, then call
// Normalize; walk it through the same classes to write it back.
class TDocument {
 public:
  TDocument();
  TDocument(const TDocument&) = delete;
  TDocument& operator=(const TDocument&) = delete;
  ~TDocument();

  TStory& Main() const { return *FMain; }
  const TNodePtr<TStory>& MainPtr() const { return FMain; }

  // The shapes whose items stand in the main story (table cells included), in document order.
  const std::vector<TShape*>& Shapes() const;
  // Called when shape items have been added to or removed from the main story.
  void ShapesChanged() { FShapesValid = false; }

  // The body's final w:sectPr element (page size, margins, headers and footers, columns).
  const std::string& SectionPropsXml() const { return FSectionPropsXml; }
  void SetSectionPropsXml(std::string xml) {
    FSectionPropsXml = std::move(xml);
    SectionsChanged();
  }
  // Called when the w:sectPr of a paragraph of the main story has been set.
  void SectionsChanged() { FSectionsValid = false; }
  // The text width of the final section in twips: page width less the left and right
  // margins, read from SectionPropsXml (w:pgSz w:w, w:pgMar w:left and w:right).
  int64_t TextWidthTwips() const;

  // Headers, footers, notes, comments and properties.
  TOtherParts& Others() { return FOthers; }
  const TOtherParts& Others() const { return FOthers; }
  // Takes a copy of another document's (or a copied fragment's) other parts in place of
  // its own.
  void AdoptOthers(const TOtherParts& others);

  // Removes a footnote (kind Footnotes), endnote (Endnotes) or comment (Comments) by its
  // id, as when the text holding its reference has been deleted; for a comment, the
  // marks of its range in the main story go too. Returns whether there was one.
  bool RemoveNote(TStoryKind kind, const std::string& id);

  const std::shared_ptr<TPackage>& Package() const { return FPackage; }
  void SetPackage(std::shared_ptr<TPackage> package) { FPackage = std::move(package); }

  // Makes the trees well-formed: every story and cell ends with a paragraph, rows without
  // cells and tables without rows are removed.
  void Normalize();

 private:
  TNodePtr<TStory> FMain;
  std::string FSectionPropsXml;
  TOtherParts FOthers;
  std::shared_ptr<TPackage> FPackage;
  mutable std::vector<TShape*> FShapes;
  mutable bool FShapesValid = true;
  // The sections as SectionPropsOf lists them, for a version of the main story's blocks.
  friend const std::vector<std::string_view>& SectionPropsOf(const TDocument& document);
  mutable std::vector<std::string_view> FSections;
  mutable uint32_t FSectionsVersion = 0;
  mutable bool FSectionsValid = false;
  // The header and footer story each of those sections shows, by kind and type (header
  // primary, first page, even pages, then the footers), worked out in one walk when first
  // asked for after the sections were listed.
  friend TStory* HeaderFooterOf(const TDocument& document,
                                const std::vector<std::string_view>& sections, size_t section,
                                bool footer, THeaderFooterType type);
  mutable std::vector<std::array<TStory*, 6>> FShown;
  mutable bool FShownValid = false;
};

}  // namespace merivo::wordproc
