/*
 * Holds the parts of a zip package, finds them by name without regard to ASCII case, and reads the
 * relationships between them. Read has FromZip index the entries and gather the content types,
 * which IsXml then goes by. An entry may keep its bytes in the zip source until Data or
 * ReleaseInPieces asks for them, and lets go of the source after that.
 */
#include <merivo/wordproc/docx/OpcPackage.h>

#include <cstring>
#include <utility>

#include <merivo/framework/SysUtils.h>
#include <merivo/wordproc/docx/DefaultPackage.h>
#include <merivo/wordproc/docx/FileError.h>
#include <merivo/wordproc/docx/SafeXml.h>

namespace merivo::wordproc {

namespace {

std::string Key(const std::string& part) {
  std::string key = part;
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return key;
}

std::string Folder(const std::string& part) {
  size_t slash = part.rfind('/');
  return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

}  // namespace

TOpcPackage TOpcPackage::FromZip(std::vector<TZipEntry> entries, const std::string& fileName) {
  TOpcPackage package;
  package.FParts = std::move(entries);
  for (size_t i = 0; i < package.FParts.size(); ++i) {
    package.FIndex[Key(package.FParts[i].Name)] = i;
  }
  if (!package.Has(kContentTypesPart)) {
    FailRead(fileName, "the file is not a Word document (no [Content_Types].xml)");
  }
  pugi::xml_document types;
  LoadXml(types, package.Data(kContentTypesPart), fileName, kContentTypesPart);
  for (pugi::xml_node node : types.document_element().children()) {
    const std::string type = node.attribute("ContentType").value();
    if (std::strcmp(node.name(), "Default") == 0) {
      package.FDefaultTypes[Key(node.attribute("Extension").value())] = type;
    } else if (std::strcmp(node.name(), "Override") == 0) {
      // Part names in the content types start with a slash, while the index has none:
      // /word/document.xml is filed as word/document.xml.
      std::string part = node.attribute("PartName").value();
      package.FOverrideTypes[Key(part.empty() || part[0] != '/' ? part : part.substr(1))] = type;
    }
  }
  return package;
}

TOpcPackage TOpcPackage::Read(const std::shared_ptr<TZipSource>& source) {
  const std::string main = Key(kMainPart);
  // The parts are looked at as they are inflated, before their content types are known.
  std::map<std::string, TDoctypeWatch> starts;
  TOpcPackage package =
      FromZip(ReadZip(
                  source,
                  [](const std::string& name) {
                    const std::string key = Key(name);
                    return key == Key(kContentTypesPart) ||
                           (key.size() > 5 && key.compare(key.size() - 5, 5, ".rels") == 0);
                  },
                  [&main](const std::string& name) { return Key(name) == main; },
                  [&starts](const std::string& name) -> TEntryBytes {
                    // std::map keeps its elements in place as others are added, so the reference
                    // stays good. It leads into a local of Read, so the function must not be kept
                    // beyond this call.
                    TDoctypeWatch& watch = starts[name];
                    return [&watch](const char* bytes, size_t size) { watch.Add(bytes, size); };
                  }),
              source->FileName());
  // IsXml needs the content types FromZip has read, so the parts are judged only now; a match in a
  // part of another type, such as an image, is passed over.
  for (const auto& [name, watch] : starts) {
    if (watch.Found() && package.IsXml(name)) {
      FailDoctype(source->FileName(), name);
    }
  }
  return package;
}

bool TOpcPackage::IsXml(const std::string& part) const {
  const std::string key = Key(part);
  const std::string* type = nullptr;
  // A type given for the part itself goes before one for its extension, and the name decides only
  // when neither is there. A dot in a folder name makes no extension: a.b/c has none.
  if (auto found = FOverrideTypes.find(key); found != FOverrideTypes.end()) {
    type = &found->second;
  } else if (const size_t dot = key.rfind('.');
             dot != std::string::npos && key.find('/', dot) == std::string::npos) {
    if (auto byExtension = FDefaultTypes.find(key.substr(dot + 1));
        byExtension != FDefaultTypes.end()) {
      type = &byExtension->second;
    }
  }
  if (!type) {
    return key.ends_with(".xml") || key.ends_with(".rels");
  }
  // Both application/xml and types ending in +xml pass, in upper or lower case.
  return Key(*type).ends_with("xml");
}

TZipEntry* TOpcPackage::Find(const std::string& part) const {
  auto it = FIndex.find(Key(part));
  return it == FIndex.end() ? nullptr : &FParts[it->second];
}

bool TOpcPackage::Has(const std::string& part) const {
  return Find(part) != nullptr;
}

const std::string& TOpcPackage::Data(const std::string& part) const {
  TZipEntry* entry = Find(part);
  if (!entry) {
    throw Exception("The document has no part " + part);
  }
  // The lock covers both test and load, so threads asking for one part at once inflate it a single
  // time. The source is dropped only after its Read returns, so a load that throws can be tried
  // again.
  std::lock_guard<std::mutex> lock(*FLoading);
  if (entry->Source) {
    entry->Data = entry->Source->Read(entry->SourceIndex);
    entry->Source.reset();
  }
  return entry->Data;
}

// The part still exists afterwards, but Data then gives an empty string, and a reference Data gave
// earlier sees it emptied. A part already loaded reaches take as one piece.
void TOpcPackage::ReleaseInPieces(const std::string& part,
                                  const std::function<void(const char*, size_t)>& take) {
  TZipEntry* entry = Find(part);
  if (!entry) {
    throw Exception("The document has no part " + part);
  }
  if (entry->Source) {
    entry->Source->ReadInPieces(entry->SourceIndex, take);
    entry->Source.reset();
  } else {
    take(entry->Data.data(), entry->Data.size());
  }
  entry->Data = std::string();
}

// word/document.xml gives word/_rels/document.xml.rels, and an empty source gives _rels/.rels, the
// relationships of the package itself.
std::string TOpcPackage::RelationshipsPart(const std::string& source) {
  const size_t slash = source.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : source.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
  return folder + "_rels/" + name + ".rels";
}

// From word/document.xml, the target ../media/a.png becomes word/../media/a.png, where the two
// dots take word back and leave media/a.png. A target with a leading slash starts at the package
// root.
std::string TOpcPackage::ResolveTarget(const std::string& source, const std::string& target) {
  std::string path =
      !target.empty() && target[0] == '/' ? target.substr(1) : Folder(source) + target;
  std::vector<std::string> segments;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) {
      end = path.size();
    }
    std::string segment = path.substr(start, end - start);
    if (segment == "..") {
      // Steps above the package root are dropped.
      if (!segments.empty()) {
        segments.pop_back();
      }
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string resolved;
  for (const std::string& segment : segments) {
    resolved += (resolved.empty() ? "" : "/") + segment;
  }
  return resolved;
}

std::vector<TRelationship> TOpcPackage::Relationships(const std::string& source) const {
  std::vector<TRelationship> result;
  const std::string part = RelationshipsPart(source);
  // Having no relationships part is no error; the list is then empty.
  if (!Has(part)) {
    return result;
  }
  pugi::xml_document rels;
  LoadXml(rels, Data(part), "the document", part);
  for (pugi::xml_node node : rels.document_element().children("Relationship")) {
    // Target stays as written, not yet resolved against source. An absent TargetMode reads as "",
    // so the relationship counts as internal.
    result.push_back({node.attribute("Id").value(), node.attribute("Type").value(),
                      node.attribute("Target").value(),
                      SameText(node.attribute("TargetMode").value(), "External")});
  }
  return result;
}

}  // namespace merivo::wordproc
