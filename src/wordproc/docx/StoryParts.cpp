/*
 * Reads headers, footers, notes and comments into the document's stories and, on saving, rebuilds
 * the parts whose content differs. ReadOtherParts stores with each story the XML around it,
 * holding a marker where the content goes. NoteStoriesAsRead then records a digest of each story's
 * written XML, and ChangedOtherParts compares a fresh digest with it before filling the marker in.
 * The digests must therefore be noted after reading and before the first edit, or an edit would
 * pass for the original content.
 */
#include <merivo/wordproc/docx/StoryParts.h>

#include <cstring>
#include <functional>

#include <merivo/wordproc/docx/AddedParts.h>
#include <merivo/wordproc/docx/DocxReader.h>
#include <merivo/wordproc/docx/DocxWriter.h>
#include <merivo/wordproc/docx/Namespaces.h>
#include <merivo/wordproc/docx/PropertiesXml.h>
#include <merivo/wordproc/docx/SafeXml.h>
#include <merivo/wordproc/docx/XmlText.h>
#include <merivo/wordproc/model/Document.h>

namespace merivo::wordproc {

namespace {

// Where the content goes in the XML of a part around it.
constexpr const char* kContentMarker = "merivo:content";

// The parts of the main document that hold stories: relationship type, root element and,
// for notes, the entry element.
struct TStoryPartType {
  // The leading slash makes the suffix match a whole last segment of the relationship type.
  const char* TypeSuffix;
  const char* Root;
  // Null when the whole root element is one story, as in a header or footer.
  const char* Entry;
  TStoryKind Kind;
};
constexpr TStoryPartType kStoryParts[] = {
    {"/header", "w:hdr", nullptr, TStoryKind::Header},
    {"/footer", "w:ftr", nullptr, TStoryKind::Footer},
    {"/footnotes", "w:footnotes", "w:footnote", TStoryKind::Footnotes},
    {"/endnotes", "w:endnotes", "w:endnote", TStoryKind::Endnotes},
    {"/comments", "w:comments", "w:comment", TStoryKind::Comments},
};

bool Is(const pugi::xml_node& node, const char* name) {
  return std::strcmp(node.name(), name) == 0;
}

// Separator notes hold the lines between the text and the notes, not text of the story.
bool IsSeparator(const pugi::xml_node& entry) {
  // A missing attribute reads as an empty string, so a note without w:type counts as text.
  const char* type = entry.attribute("w:type").value();
  return std::strcmp(type, "separator") == 0 || std::strcmp(type, "continuationSeparator") == 0 ||
         std::strcmp(type, "continuationNotice") == 0;
}

uint64_t Digest(const std::string& xml) {
  // std::hash is only sure to repeat its values within one run of the program, so a digest must
  // not be stored beyond it.
  return std::hash<std::string>{}(xml);
}

// Reads a part into its story; its XML keeps a marker where the story's content stood.
// Null when the part is no part of this kind.
TStory* ReadStoryPart(const TOpcPackage& parts, const std::string& part, const TStoryPartType& type,
                      const std::string& fileName, TDocument& document) {
  // The parsed tree points into this buffer, so it is declared before xml and destroyed after it.
  std::string bytes = parts.Data(part);
  pugi::xml_document xml;
  LoadXmlInPlace(xml, bytes, fileName, part);
  pugi::xml_node root = xml.document_element();
  TPartNamespaces namespaces;
  // Comes before the checks and reads below, which compare names with literal "w:" prefixes.
  namespaces.Rename(root);
  namespaces.DeclareOn(root);
  if (!Is(root, type.Root) || std::strcmp(root.attribute("xmlns:w").value(), kWordNamespace) != 0) {
    return nullptr;
  }
  TOtherParts& others = document.Others();
  TStory* story = nullptr;
  const TLinkTargets links = LinkTargets(parts, part);
  if (!type.Entry) {
    story = &others.AddHeaderFooter(type.Kind);
    ReadContent(root, *story, fileName, links);
    // Appended after ReadContent has run, so the marker is not read as content.
    root.append_child(pugi::node_comment).set_value(kContentMarker);
  } else {
    pugi::xml_node marker;
    for (pugi::xml_node entry = root.first_child(), next; entry; entry = next) {
      // Taken now because entry may be removed from the tree below.
      next = entry.next_sibling();
      if (entry.type() != pugi::node_element || !Is(entry, type.Entry) || IsSeparator(entry)) {
        continue;
      }
      // The first real entry creates the story and fixes the marker's place. Two separators
      // followed by notes 1 and 2 leave a frame of the separators and then the marker; a part with
      // separators alone gives no story.
      if (!story) {
        story = &others.AddNotes(type.Kind);
        marker = root.insert_child_before(pugi::node_comment, entry);
        marker.set_value(kContentMarker);
      }
      ReadEntry(entry, *story, fileName, links);
      root.remove_child(entry);
    }
    if (!story) {
      return nullptr;
    }
  }
  story->SetSource({part, DocumentXml(xml), 0, ""});
  return story;
}

}  // namespace

bool IsOfType(const TRelationship& relationship, std::string_view suffix) {
  // Requiring a longer type also keeps the subtraction below from wrapping around.
  return !relationship.External && relationship.Type.size() > suffix.size() &&
         relationship.Type.compare(relationship.Type.size() - suffix.size(), suffix.size(),
                                   suffix) == 0;
}

void ReadOtherParts(const TOpcPackage& parts, const std::string& mainPart,
                    const std::string& fileName, TDocument& document) {
  std::map<std::string, TStory*> read;  // part -> its story
  for (const TRelationship& relationship : parts.Relationships(mainPart)) {
    for (const TStoryPartType& type : kStoryParts) {
      if (!IsOfType(relationship, type.TypeSuffix)) {
        continue;
      }
      const std::string part = TOpcPackage::ResolveTarget(mainPart, relationship.Target);
      // Each notes story is read once; a header or footer part once however many
      // relationships name it.
      const bool notesRead = type.Entry && document.Others().Notes(type.Kind);
      if (!parts.Has(part) || notesRead) {
        continue;
      }
      auto it = read.find(part);
      if (it == read.end()) {
        // A null result is kept too, so a refused part is not parsed again. The key is the part
        // alone: one named as both header and footer keeps the kind it was first read as.
        it = read.emplace(part, ReadStoryPart(parts, part, type, fileName, document)).first;
      }
      if (it->second && !type.Entry) {
        document.Others().NameHeaderFooter(relationship.Id, *it->second);
      }
    }
  }
  ReadProperties(parts, fileName, document.Others().Properties());
  ReadPartFacts(parts, mainPart, document);
}

void NoteStoriesAsRead(TDocument& document) {
  for (TStory* story : document.Others().Stories()) {
    TStorySource source = story->Source();
    // Digests the XML the writer makes, not the bytes read, so mere differences in how the file
    // was written do not count as changes. ChangedOtherParts must get the same XML for an
    // untouched story.
    source.Digest = Digest(StoryXml(document, *story));
    story->SetSource(std::move(source));
  }
}

bool PutStoryContent(std::string& frameXml, const std::string& content) {
  const std::string marker = std::string("<!--") + kContentMarker + "-->";
  const size_t at = frameXml.rfind(marker);
  if (at == std::string::npos)
    return false;
  frameXml.replace(at, marker.size(), content);
  // Runs over frame and content together, dropping or replacing what XML does not allow. It
  // escapes no markup, so content must already be XML.
  KeepXmlChars(frameXml);
  return true;
}

std::vector<TZipEntry> ChangedOtherParts(const TDocument& document, const TOpcPackage& parts,
                                         const std::string& fileName, TMediaParts& media) {
  std::vector<TZipEntry> changed;
  for (const TStory* story : document.Others().Stories()) {
    const TStorySource& source = story->Source();
    if (source.Part.empty())
      continue;
    std::string content = StoryXml(document, *story, &media, source.Part);
    // Filled in on a copy, so the stored frame keeps its marker for the next save.
    std::string xml = source.FrameXml;
    // The frame is filled only when the digest differs; one without a marker leaves the part out
    // of the list.
    if (Digest(content) == source.Digest || !PutStoryContent(xml, content))
      continue;
    changed.push_back({source.Part, std::move(xml)});
  }
  for (TZipEntry& entry : ChangedPropertyParts(document.Others().Properties(), parts, fileName)) {
    changed.push_back(std::move(entry));
  }
  return changed;
}

}  // namespace merivo::wordproc
