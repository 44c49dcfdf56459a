/*
 * Gives header and footer stories that are copies of existing parts their own new parts in a docx
 * package. WriteStories runs first: it picks a part name for each copied story still in use, puts
 * its XML among the changed entries and records the part in FNew. Finish then reads FNew and
 * declares those parts in the content types and in the main part's relationships, taking both
 * types from the part each was copied from. ReadPartFacts serves the reading side and gives the
 * document the relationship ids and list ids of the package.
 */
#include <merivo/wordproc/docx/AddedParts.h>

#include <map>
#include <pugixml.hpp>
#include <set>

#include <merivo/framework/SysUtils.h>
#include <merivo/wordproc/docx/DefinitionsXml.h>
#include <merivo/wordproc/docx/DocxWriter.h>
#include <merivo/wordproc/docx/PictureXml.h>
#include <merivo/wordproc/docx/SafeXml.h>
#include <merivo/wordproc/docx/StoryParts.h>
#include <merivo/wordproc/model/Document.h>
#include <merivo/wordproc/model/Sections.h>

namespace merivo::wordproc {

namespace {

std::string FolderOf(const std::string& part) {
  const size_t slash = part.rfind('/');
  return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

std::string FileOf(const std::string& part) {
  const size_t slash = part.rfind('/');
  return slash == std::string::npos ? part : part.substr(slash + 1);
}

// The bytes of an entry as the report will hold them: as changed, or as the package has it.
std::string& EntryData(std::vector<TZipEntry>& changed, const TOpcPackage& parts,
                       const std::string& name) {
  // The changed entries are searched first, so that edits made earlier in the same save are built
  // upon and not replaced by the package's bytes.
  for (TZipEntry& entry : changed) {
    if (SameText(entry.Name, name))
      return entry.Data;
  }
  changed.push_back({name, parts.Has(name) ? parts.Data(name) : std::string()});
  return changed.back().Data;
}

}  // namespace

void ReadPartFacts(const TOpcPackage& parts, const std::string& mainPart, TDocument& document) {
  std::set<std::string> ids;
  for (const TRelationship& relationship : parts.Relationships(mainPart))
    ids.insert(relationship.Id);
  document.Others().SetRelationshipIds(std::move(ids));
  ReadListIds(parts, mainPart, document);
}

TAddedParts::TAddedParts(const TDocument& document, const TOpcPackage& parts,
                         const std::string& mainPart, const std::string& fileName)
    : FDocument(document), FParts(parts), FMainPart(mainPart), FFileName(fileName) {}

void TAddedParts::WriteStories(TMediaParts& media, std::vector<TZipEntry>& changed) {
  const TOtherParts& others = FDocument.Others();
  // A copy no section names any more (that of a section since deleted) is left out.
  std::set<std::string> named;
  for (const std::string_view sectPr : SectionPropsOf(FDocument)) {
    for (const bool footer : {false, true}) {
      for (const THeaderFooterType type : {THeaderFooterType::Primary, THeaderFooterType::FirstPage,
                                           THeaderFooterType::EvenPages}) {
        named.emplace(OwnReference(sectPr, footer, type));
      }
    }
  }
  std::set<std::string> taken;
  // A story named by several ids is one part: its place in FNew.
  std::map<const TStory*, size_t> made;
  for (const std::string& id : others.HeaderFooterIds()) {
    const TStory* story = others.HeaderFooterById(id);
    const TStorySource& source = story->Source();
    // Passed over are stories that already have a part, those with no part to copy from, and ids
    // that no section refers to.
    if (!source.Part.empty() || source.CopyOf.empty() || !named.contains(id))
      continue;
    // A further id of a story already written joins its part, so the content is written once and
    // Finish gives that part a relationship for each id.
    if (const auto it = made.find(story); it != made.end()) {
      FNew[it->second].Ids.push_back(id);
      continue;
    }
    // The size before push_back is the index the part is about to get.
    made.emplace(story, FNew.size());
    const std::string stem = FolderOf(source.CopyOf) +
                             (story->Kind() == TStoryKind::Footer ? "footer" : "header") + "Merivo";
    std::string name;
    // The number starts past the parts made so far and rises until the name is free in both the
    // package and this run. If the first part had to take 2, a second with the same stem also
    // starts at 2, finds it taken and gets 3.
    for (size_t n = FNew.size() + 1;; ++n) {
      name = stem + std::to_string(n) + ".xml";
      if (!FParts.Has(name) && !taken.contains(LowerCase(name)))
        break;
    }
    taken.insert(LowerCase(name));
    FNew.push_back({name, source.CopyOf, {id}});
    media.AddCopiedPart(name, source.CopyOf);
    std::string xml = source.FrameXml;
    if (PutStoryContent(xml, StoryXml(FDocument, *story, &media, name)))
      changed.push_back({name, std::move(xml)});
  }
}

void TAddedParts::Finish(std::vector<TZipEntry>& changed) const {
  // With nothing new, the content types and relationships are not entered as changed.
  if (FNew.empty())
    return;
  // Each entry is looked up again where it is used: adding one may move the others.
  pugi::xml_document types;
  LoadXml(types, EntryData(changed, FParts, TOpcPackage::kContentTypesPart), FFileName,
          TOpcPackage::kContentTypesPart);
  const std::string relsPart = TOpcPackage::RelationshipsPart(FMainPart);
  pugi::xml_document rels;
  LoadXml(rels, EntryData(changed, FParts, relsPart), FFileName, relsPart);
  // The content types and relationship types of the parts copied, by lower-case name.
  std::map<std::string, std::string> contentTypes;
  for (pugi::xml_node node : types.document_element().children("Override")) {
    const std::string name = node.attribute("PartName").value();
    // Part names are kept without the leading slash that PartName carries, so /word/header1.xml is
    // stored as word/header1.xml and matches CopyOf in lower case.
    contentTypes[LowerCase(name.substr(name.empty() || name[0] != '/' ? 0 : 1))] =
        node.attribute("ContentType").value();
  }
  std::map<std::string, std::string> relationshipTypes;
  for (const TRelationship& relationship : FParts.Relationships(FMainPart)) {
    relationshipTypes[LowerCase(TOpcPackage::ResolveTarget(FMainPart, relationship.Target))] =
        relationship.Type;
  }
  for (const TNewPart& part : FNew) {
    const std::string copied = LowerCase(part.CopyOf);
    pugi::xml_node override = types.document_element().append_child("Override");
    override.append_attribute("PartName") = ("/" + part.Part).c_str();
    override.append_attribute("ContentType") = contentTypes[copied].c_str();
    const std::string& type = relationshipTypes[copied];
    // A part in the main part's folder is targeted by its bare file name, any other from the
    // package root: with the main part word/document.xml, word/header5.xml gives header5.xml and
    // parts/header5.xml gives /parts/header5.xml.
    const std::string target =
        FolderOf(part.Part) == FolderOf(FMainPart) ? FileOf(part.Part) : "/" + part.Part;
    // These ids are the ones the section properties already name, so they are written unchanged
    // for the references to resolve.
    for (const std::string& id : part.Ids) {
      pugi::xml_node relationship = rels.document_element().append_child("Relationship");
      relationship.append_attribute("Id") = id.c_str();
      relationship.append_attribute("Type") = type.c_str();
      relationship.append_attribute("Target") = target.c_str();
    }
  }
  EntryData(changed, FParts, TOpcPackage::kContentTypesPart) = DocumentXml(types);
  EntryData(changed, FParts, relsPart) = DocumentXml(rels);
}

}  // namespace merivo::wordproc
