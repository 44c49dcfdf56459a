#include "wordproc/docx/OpcPackage.h"

#include <utility>

#include "framework/SysUtils.h"
#include "wordproc/docx/FileError.h"
#include "wordproc/docx/SafeXml.h"

namespace merivo::wordproc {

namespace {

constexpr const char* kRelationshipsNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";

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

std::string Extension(const std::string& part) {
  size_t dot = part.rfind('.');
  size_t slash = part.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return "";
  }
  return part.substr(dot + 1);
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
  return package;
}

std::string TOpcPackage::ToZip(const std::string& fileName) const {
  std::vector<const TZipEntry*> entries;
  entries.reserve(FParts.size());
  for (const TZipEntry& part : FParts) {
    entries.push_back(&part);
  }
  return WriteZip(entries, fileName);
}

const TZipEntry* TOpcPackage::Find(const std::string& part) const {
  auto it = FIndex.find(Key(part));
  return it == FIndex.end() ? nullptr : &FParts[it->second];
}

bool TOpcPackage::Has(const std::string& part) const {
  return Find(part) != nullptr;
}

const std::string& TOpcPackage::Data(const std::string& part) const {
  const TZipEntry* entry = Find(part);
  if (!entry) {
    throw Exception("The document has no part " + part);
  }
  return entry->Data;
}

std::string TOpcPackage::Release(const std::string& part) {
  auto it = FIndex.find(Key(part));
  if (it == FIndex.end()) {
    throw Exception("The document has no part " + part);
  }
  return std::exchange(FParts[it->second].Data, std::string());
}

void TOpcPackage::Set(const std::string& part, std::string data) {
  auto it = FIndex.find(Key(part));
  if (it != FIndex.end()) {
    FParts[it->second].Data = std::move(data);
    return;
  }
  FIndex[Key(part)] = FParts.size();
  FParts.push_back({part, std::move(data)});
}

std::vector<std::string> TOpcPackage::Names() const {
  std::vector<std::string> names;
  names.reserve(FParts.size());
  for (const TZipEntry& part : FParts) {
    names.push_back(part.Name);
  }
  return names;
}

void TOpcPackage::LoadPart(pugi::xml_document& doc, const std::string& part) const {
  LoadXml(doc, Data(part), "the document", part);
}

std::string TOpcPackage::ContentType(const std::string& part) const {
  pugi::xml_document types;
  LoadPart(types, kContentTypesPart);
  const std::string wanted = Key("/" + part);
  const std::string extension = Key(Extension(part));
  std::string byDefault;
  for (pugi::xml_node node : types.document_element().children()) {
    if (std::string(node.name()) == "Override" &&
        Key(node.attribute("PartName").value()) == wanted) {
      return node.attribute("ContentType").value();
    }
    if (std::string(node.name()) == "Default" &&
        Key(node.attribute("Extension").value()) == extension) {
      byDefault = node.attribute("ContentType").value();
    }
  }
  return byDefault;
}

void TOpcPackage::SetContentType(const std::string& part, const std::string& contentType) {
  if (ContentType(part) == contentType) {
    return;
  }
  pugi::xml_document types;
  LoadPart(types, kContentTypesPart);
  pugi::xml_node root = types.document_element();
  const std::string wanted = Key("/" + part);
  pugi::xml_node entry;
  for (pugi::xml_node node : root.children("Override")) {
    if (Key(node.attribute("PartName").value()) == wanted) {
      entry = node;
    }
  }
  if (!entry) {
    entry = root.append_child("Override");
    entry.append_attribute("PartName") = ("/" + part).c_str();
    entry.append_attribute("ContentType");
  }
  entry.attribute("ContentType") = contentType.c_str();
  Set(kContentTypesPart, DocumentXml(types));
}

std::string TOpcPackage::RelationshipsPart(const std::string& source) {
  const size_t slash = source.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : source.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
  return folder + "_rels/" + name + ".rels";
}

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
  if (!Has(part)) {
    return result;
  }
  pugi::xml_document rels;
  LoadPart(rels, part);
  for (pugi::xml_node node : rels.document_element().children("Relationship")) {
    result.push_back({node.attribute("Id").value(), node.attribute("Type").value(),
                      node.attribute("Target").value(),
                      SameText(node.attribute("TargetMode").value(), "External")});
  }
  return result;
}

std::string TOpcPackage::AddRelationship(const std::string& source, const std::string& type,
                                         const std::string& target, bool external) {
  const std::string part = RelationshipsPart(source);
  pugi::xml_document rels;
  if (Has(part)) {
    LoadPart(rels, part);
  } else {
    rels.append_child("Relationships").append_attribute("xmlns") = kRelationshipsNs;
  }
  pugi::xml_node root = rels.document_element();
  std::map<std::string, bool> taken;
  for (pugi::xml_node node : root.children("Relationship")) {
    taken[node.attribute("Id").value()] = true;
  }
  size_t number = taken.size() + 1;
  while (taken.count("rId" + std::to_string(number))) {
    ++number;
  }
  const std::string id = "rId" + std::to_string(number);
  pugi::xml_node node = root.append_child("Relationship");
  node.append_attribute("Id") = id.c_str();
  node.append_attribute("Type") = type.c_str();
  node.append_attribute("Target") = target.c_str();
  if (external) {
    node.append_attribute("TargetMode") = "External";
  }
  const bool isNew = !Has(part);
  Set(part, DocumentXml(rels));
  if (isNew) {
    SetContentType(part, "application/vnd.openxmlformats-package.relationships+xml");
  }
  return id;
}

std::string TOpcPackage::FreeName(const std::string& wanted) const {
  if (!Has(wanted)) {
    return wanted;
  }
  const std::string extension = Extension(wanted);
  std::string stem =
      extension.empty() ? wanted : wanted.substr(0, wanted.size() - extension.size() - 1);
  while (!stem.empty() && stem.back() >= '0' && stem.back() <= '9') {
    stem.pop_back();
  }
  for (size_t number = 1;; ++number) {
    std::string name = stem + std::to_string(number) + (extension.empty() ? "" : "." + extension);
    if (!Has(name)) {
      return name;
    }
  }
}

}  // namespace merivo::wordproc
