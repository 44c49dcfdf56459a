/*
 * Turns the styles and lists that generated content needs into WordprocessingML and merges them
 * into the package's styles and numbering parts. StyleIdFor and ReadListIds run first: one settles
 * a style id and records whether that style must be added, the other records the highest list ids
 * in use. AddDefinitionParts later reads those records from the document's definitions, parses
 * each part concerned or starts an empty one, appends the new elements and hands the result to
 * media. The package is only read here, so a part with nothing to add is not rewritten.
 */
#include <merivo/wordproc/docx/DefinitionsXml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include <merivo/framework/SysUtils.h>
#include <merivo/wordproc/docx/OpcPackage.h>
#include <merivo/wordproc/docx/Package.h>
#include <merivo/wordproc/docx/PictureXml.h>
#include <merivo/wordproc/docx/SafeXml.h>
#include <merivo/wordproc/docx/StoryParts.h>
#include <merivo/wordproc/model/Document.h>

namespace merivo::wordproc {

namespace {

using TStyle = TAddedDefinitions::TStyle;
using TLevel = TAddedDefinitions::TLevel;

constexpr const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr const char* kContentTypes =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.";

// What a part of definitions is: the suffix of its relationship's type, the part's usual
// name, its root element.
struct TDefinitionPart {
  // Used both ways: with a slash before it to find the relationship, and after kRelationships to
  // write it.
  const char* Type;
  const char* Name;
  const char* Root;
};
constexpr TDefinitionPart kStylesPart{"styles", "word/styles.xml", "w:styles"};
constexpr TDefinitionPart kNumberingPart{"numbering", "word/numbering.xml", "w:numbering"};

// The name of the package's part of a kind, or its usual name when the main part names
// none.
std::string PartName(const TOpcPackage& parts, const std::string& mainPart,
                     const TDefinitionPart& kind) {
  // The relationship decides, not the usual name, so a styles part stored under another name is
  // still found. The first match wins.
  for (const TRelationship& relationship : parts.Relationships(mainPart)) {
    if (IsOfType(relationship, std::string("/") + kind.Type))
      return TOpcPackage::ResolveTarget(mainPart, relationship.Target);
  }
  return kind.Name;
}
std::string PartName(const TPackage& package, const TDefinitionPart& kind) {
  return PartName(package.Parts(), package.MainPart(), kind);
}

// The package's part of a kind, parsed, or an empty one of its root element.
void LoadPart(const TPackage& package, const TDefinitionPart& kind, const std::string& name,
              pugi::xml_document& xml) {
  if (package.Parts().Has(name)) {
    LoadXml(xml, package.Parts().Data(name), "the document", name);
  } else {
    // The appended elements all use the w prefix, so a new root has to declare it.
    xml.append_child(kind.Root).append_attribute("xmlns:w") = kWordNs;
  }
}

// Its built-in name ("heading 1") and the id it is given when added ("Heading1").
std::pair<std::string, std::string> NameAndId(TStyle style) {
  // Link has to be handled first, because the cast below is meant for headings only: value 0 gives
  // "heading 1" and "Heading1". The names are in lower case because StyleIdFor compares them with
  // lowered ones.
  if (style == TStyle::Link)
    return {"hyperlink", "Hyperlink"};
  const std::string level = std::to_string(static_cast<int>(style) + 1);
  return {"heading " + level, "Heading" + level};
}

// The id goes into the markup unescaped. That holds because StyleIdFor marks a style as added only
// with an id from NameAndId, which has nothing to escape.
std::string StyleXml(const std::string& id, TStyle style) {
  if (style == TStyle::Link) {
    return "<w:style w:type=\"character\" w:styleId=\"" + id +
           "\"><w:name w:val=\"Hyperlink\"/><w:uiPriority w:val=\"99\"/><w:unhideWhenUsed/>"
           "<w:rPr><w:color w:val=\"0563C1\"/><w:u w:val=\"single\"/></w:rPr></w:style>";
  }
  const int level = static_cast<int>(style);
  // In half-points: 32 is 16 pt for heading 1, 22 is 11 pt for headings 5 and 6. The level is the
  // index, so a heading beyond the sixth needs a size here too.
  static const int kSizes[] = {32, 28, 26, 24, 22, 22};
  const std::string size = std::to_string(kSizes[level]);
  // The outline level counts from 0 while the name counts from 1: "heading 1" has outline level 0.
  // Spacing is in twentieths of a point, so 240 before is 12 pt and 60 after is 3 pt.
  return "<w:style w:type=\"paragraph\" w:styleId=\"" + id + "\"><w:name w:val=\"heading " +
         std::to_string(level + 1) +
         "\"/><w:uiPriority w:val=\"9\"/><w:qFormat/><w:pPr><w:keepNext/><w:keepLines/>"
         "<w:spacing w:before=\"240\" w:after=\"60\"/><w:outlineLvl w:val=\"" +
         std::to_string(level) + "\"/></w:pPr><w:rPr><w:b/><w:bCs/><w:sz w:val=\"" + size +
         "\"/><w:szCs w:val=\"" + size + "\"/></w:rPr></w:style>";
}

std::string ListXml(const TAddedDefinitions::TList& list) {
  std::string xml = "<w:abstractNum w:abstractNumId=\"" + std::to_string(list.AbstractId) +
                    "\"><w:multiLevelType w:val=\"hybridMultilevel\"/>";
  for (size_t level = 0; level < TAddedDefinitions::kLevels; ++level) {
    const bool bullet = list.Levels[level] == TLevel::Bullet;
    // Level 2, if numbered, gets the text "%3.", which shows that level's own number and a full
    // stop. Its left indent is 720 * 3 = 2160 twentieths of a point (1.5 inches), with the marker
    // hanging 360 to the left of it.
    xml += "<w:lvl w:ilvl=\"" + std::to_string(level) +
           "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"" + (bullet ? "bullet" : "decimal") +
           "\"/><w:lvlText w:val=\"" +
           (bullet ? std::string("\u2022") : "%" + std::to_string(level + 1) + ".") +
           "\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"" +
           std::to_string(720 * (level + 1)) + "\" w:hanging=\"360\"/></w:pPr></w:lvl>";
  }
  return xml + "</w:abstractNum>";
}

// Copies each top-level node of the text into parent, since the nodes belong to the temporary
// fragment. An empty before means the end of parent. Repeated calls with the same before keep
// their order, as each lands directly in front of it.
void AppendXml(pugi::xml_node parent, pugi::xml_node before, const std::string& xml) {
  pugi::xml_document fragment;
  fragment.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata);
  for (pugi::xml_node node : fragment.children()) {
    if (before)
      parent.insert_copy_before(node, before);
    else
      parent.append_copy(node);
  }
}

// A missing node, a missing attribute or text that is not a number gives 0.
int64_t Number(const pugi::xml_node& node, const char* attribute) {
  return std::strtoll(node.attribute(attribute).value(), nullptr, 10);
}

// A numbering (list instance) of an abstract numbering, with its level overrides.
std::string NumXml(int64_t numberingId, int64_t abstractId, const std::string& overrides) {
  return "<w:num w:numId=\"" + std::to_string(numberingId) + "\"><w:abstractNumId w:val=\"" +
         std::to_string(abstractId) + "\"/>" + overrides + "</w:num>";
}

}  // namespace

std::string StyleIdFor(TDocument& document, TStyle style) {
  TAddedDefinitions& definitions = document.Others().Definitions();
  // The first choice stands, so content made later refers to the same style even if a new search
  // would find another.
  if (const TAddedDefinitions::TStyleUse* use = definitions.Style(style))
    return use->Id;
  const auto [name, id] = NameAndId(style);
  // Starts as a style to add; a match in the package below turns that off.
  TAddedDefinitions::TStyleUse use{id, true};
  if (const std::shared_ptr<TPackage>& package = document.Package()) {
    const std::string part = PartName(*package, kStylesPart);
    if (package->Parts().Has(part)) {
      pugi::xml_document xml;
      LoadXml(xml, package->Parts().Data(part), "the document", part);
      // Only a style of the right type will do: a link is formatted as a run of text, a heading as
      // a whole paragraph.
      const char* type = style == TStyle::Link ? "character" : "paragraph";
      bool byName = false;
      for (pugi::xml_node node : xml.document_element().children("w:style")) {
        if (std::strcmp(node.attribute("w:type").value(), type) != 0)
          continue;
        const std::string styleId = node.attribute("w:styleId").value();
        // A match by name beats one by id, wherever it stands. Localised documents keep the
        // built-in name but change the id: a style "berschrift1" named "heading 1" is taken even
        // if another style has the id "Heading1".
        if (LowerCase(node.child("w:name").attribute("w:val").value()) == name) {
          use = {styleId, false};
          byName = true;
        } else if (!byName && styleId == id) {
          // Taking the style that already has this id also avoids adding a second one under the
          // same id.
          use = {styleId, false};
        }
      }
    }
  }
  // Recorded for a style that was found too, so that AddDefinitionParts knows not to add it.
  definitions.SetStyle(style, use);
  return use.Id;
}

void ReadListIds(const TOpcPackage& parts, const std::string& mainPart, TDocument& document) {
  const std::string part = PartName(parts, mainPart, kNumberingPart);
  if (!parts.Has(part))
    return;
  pugi::xml_document xml;
  LoadXml(xml, parts.Data(part), "the document", part);
  // The starting values make the first free ids 1 and 0 when the part has no lists: numbering id 0
  // means "no list" in WordprocessingML, while an abstract numbering may have id 0.
  int64_t numberingId = 0;
  int64_t abstractId = -1;
  for (pugi::xml_node node : xml.document_element().children("w:num"))
    numberingId = std::max(numberingId, Number(node, "w:numId"));
  for (pugi::xml_node node : xml.document_element().children("w:abstractNum"))
    abstractId = std::max(abstractId, Number(node, "w:abstractNumId"));
  document.Others().Definitions().SetPackageListIds(numberingId, abstractId);
}

void AddDefinitionParts(const TDocument& document, const TPackage& package, TMediaParts& media) {
  const TAddedDefinitions& definitions = document.Others().Definitions();
  const bool addsStyles = std::any_of(definitions.Styles().begin(), definitions.Styles().end(),
                                      [](const auto& style) { return style.second.Added; });
  if (addsStyles) {
    const std::string name = PartName(package, kStylesPart);
    pugi::xml_document xml;
    LoadPart(package, kStylesPart, name, xml);
    for (const auto& [style, use] : definitions.Styles()) {
      if (use.Added)
        AppendXml(xml.document_element(), {}, StyleXml(use.Id, style));
    }
    media.PutPart(name, DocumentXml(xml), std::string(kContentTypes) + "styles+xml",
                  package.MainPart(), std::string(kRelationships) + kStylesPart.Type);
  }
  if (definitions.Lists().empty() && definitions.Restarts().empty())
    return;
  const std::string name = PartName(package, kNumberingPart);
  pugi::xml_document xml;
  LoadPart(package, kNumberingPart, name, xml);
  pugi::xml_node root = xml.document_element();
  // Every abstract numbering comes before every numbering, and the clean-up mark last.
  const pugi::xml_node firstNum = root.child("w:num");
  const pugi::xml_node cleanup = root.child("w:numIdMacAtCleanup");
  std::string nums;
  for (const TAddedDefinitions::TList& list : definitions.Lists()) {
    // Without a w:num the new definitions go before the clean-up mark, and without that mark at
    // the end.
    AppendXml(root, firstNum ? firstNum : cleanup, ListXml(list));
    // Collected rather than inserted at once: in a part without any w:num, the second list's
    // abstract numbering would otherwise land behind the first list's numbering.
    nums += NumXml(list.NumberingId, list.AbstractId, "");
  }
  // A list started anew is one of the numbering of the list it was made from, every level
  // starting at 1; one whose list the numbering lacks stays as it is.
  std::map<int64_t, int64_t> abstractOf;
  // Maps each numbering to its abstract numbering. The new lists are not in the tree yet, so they
  // are added from the definitions below.
  for (pugi::xml_node num : root.children("w:num"))
    abstractOf[Number(num, "w:numId")] = Number(num.child("w:abstractNumId"), "w:val");
  for (const TAddedDefinitions::TList& list : definitions.Lists())
    abstractOf[list.NumberingId] = list.AbstractId;
  // If numbering 3 uses abstract numbering 1, a restart from 3 with id 7 becomes numbering 7, also
  // of abstract numbering 1, so it looks the same but counts afresh.
  for (const TAddedDefinitions::TRestart& restart : definitions.Restarts()) {
    const auto abstract = abstractOf.find(restart.From);
    if (abstract == abstractOf.end())
      continue;
    std::string overrides;
    // Without these overrides Word would carry on the count of the other numberings that share the
    // abstract one.
    for (size_t level = 0; level < TAddedDefinitions::kLevels; ++level) {
      overrides += "<w:lvlOverride w:ilvl=\"" + std::to_string(level) +
                   "\"><w:startOverride w:val=\"1\"/></w:lvlOverride>";
    }
    nums += NumXml(restart.NumberingId, abstract->second, overrides);
  }
  // Nothing was added when there are no new lists and every restart was skipped, so the part is
  // left alone.
  if (nums.empty())
    return;
  AppendXml(root, cleanup, nums);
  media.PutPart(name, DocumentXml(xml), std::string(kContentTypes) + "numbering+xml",
                package.MainPart(), std::string(kRelationships) + kNumberingPart.Type);
}

}  // namespace merivo::wordproc
