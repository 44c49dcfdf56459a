/*
 * Carries document properties between the model and two parts of the package, which are found
 * through the package's relationships. ReadProperties fills the model and stores each text twice,
 * as Value and as ReadValue. ChangedPropertyParts parses a touched part again from the package
 * bytes, sets the changed texts in that tree and returns the whole part as a zip entry, so
 * elements the model does not know are kept. Both depend on kCoreElements having the order of the
 * model's BuiltIn list.
 */
#include <merivo/wordproc/docx/PropertiesXml.h>

#include <cstring>

#include <merivo/wordproc/docx/FileError.h>
#include <merivo/wordproc/docx/SafeXml.h>
#include <merivo/wordproc/docx/StoryParts.h>
#include <merivo/wordproc/docx/XmlText.h>

namespace merivo::wordproc {

namespace {

constexpr const char* kCoreType = "/metadata/core-properties";
constexpr const char* kCustomType = "/custom-properties";
constexpr const char* kDcNs = "http://purl.org/dc/elements/1.1/";
constexpr const char* kCoreNs =
    "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";

// Where each built-in property stands in the core properties: namespace and local name.
struct TCoreElement {
  const char* Namespace;
  const char* LocalName;
};
// Entry i belongs to BuiltIn[i] of the model. A property added there needs its entry here at the
// same place, or the loops over BuiltIn read past the end.
constexpr TCoreElement kCoreElements[] = {
    {kDcNs, "title"}, {kDcNs, "subject"}, {kCoreNs, "keywords"}, {kDcNs, "description"}};

// Files choose their own prefixes, so names are compared without them: "dc:title" gives "title",
// and a name without a colon comes back whole. The pointer leads into the node's own name and
// lasts no longer than that.
const char* LocalName(const pugi::xml_node& node) {
  const char* colon = std::strchr(node.name(), ':');
  return colon ? colon + 1 : node.name();
}

// The part a relationship of the package of the type names; empty when none.
std::string PackagePart(const TOpcPackage& parts, const char* typeSuffix) {
  for (const TRelationship& relationship : parts.Relationships("")) {
    if (IsOfType(relationship, typeSuffix)) {
      // The first relationship of the type decides: when its target is not in the package the
      // answer is empty, and later ones are not tried.
      const std::string part = TOpcPackage::ResolveTarget("", relationship.Target);
      return parts.Has(part) ? part : std::string();
    }
  }
  return {};
}

pugi::xml_node ChildByLocalName(const pugi::xml_node& parent, const char* localName) {
  for (pugi::xml_node child : parent.children()) {
    if (child.type() == pugi::node_element && std::strcmp(LocalName(child), localName) == 0) {
      return child;
    }
  }
  return {};
}

// The prefix the root declares for a namespace, declaring one when it has none.
std::string PrefixOf(pugi::xml_node root, const char* ns, const char* wanted) {
  // The namespace is matched by value, whatever the prefix. A default declaration, plain xmlns,
  // does not count, because the caller needs a prefix to put before the colon.
  for (pugi::xml_attribute attribute : root.attributes()) {
    if (std::strncmp(attribute.name(), "xmlns:", 6) == 0 &&
        std::strcmp(attribute.value(), ns) == 0) {
      return attribute.name() + 6;
    }
  }
  root.append_attribute((std::string("xmlns:") + wanted).c_str()) = ns;
  return wanted;
}

bool IsTextValue(const pugi::xml_node& value) {
  const char* name = LocalName(value);
  return std::strcmp(name, "lpwstr") == 0 || std::strcmp(name, "lpstr") == 0 ||
         std::strcmp(name, "bstr") == 0;
}

// Whitespace between tags can be a node too, so the first child of a property need not be its
// value; the first element is.
pugi::xml_node ValueOf(const pugi::xml_node& property) {
  for (pugi::xml_node child : property.children()) {
    if (child.type() == pugi::node_element) {
      return child;
    }
  }
  return {};
}

TZipEntry Written(const std::string& part, const pugi::xml_document& xml) {
  std::string bytes = DocumentXml(xml);
  KeepXmlChars(bytes);
  return {part, std::move(bytes)};
}

}  // namespace

void ReadProperties(const TOpcPackage& parts, const std::string& fileName,
                    TDocumentProperties& properties) {
  pugi::xml_document core;
  if (const std::string part = PackagePart(parts, kCoreType); !part.empty()) {
    LoadXml(core, parts.Data(part), fileName, part);
  }
  for (size_t i = 0; i < properties.BuiltIn.size(); ++i) {
    TDocumentProperty& property = properties.BuiltIn[i];
    // Without a core part the document is empty. pugixml answers calls on a null node with null
    // nodes and empty text, so the value becomes "" with no case of its own.
    property.Value =
        ChildByLocalName(core.document_element(), kCoreElements[i].LocalName).text().get();
    property.ReadValue = property.Value;
  }
  if (const std::string part = PackagePart(parts, kCustomType); !part.empty()) {
    pugi::xml_document custom;
    LoadXml(custom, parts.Data(part), fileName, part);
    for (pugi::xml_node property : custom.document_element().children()) {
      if (property.type() != pugi::node_element || std::strcmp(LocalName(property), "property")) {
        continue;
      }
      const pugi::xml_node value = ValueOf(property);
      const std::string text = value.text().get();
      properties.Custom.push_back(
          {property.attribute("name").value(), text, IsTextValue(value), text});
    }
  }
}

std::vector<TZipEntry> ChangedPropertyParts(const TDocumentProperties& properties,
                                            const TOpcPackage& parts, const std::string& fileName) {
  std::vector<TZipEntry> changed;
  if (properties.BuiltInChanged()) {
    const std::string part = PackagePart(parts, kCoreType);
    if (part.empty()) {
      FailWrite(fileName,
                "the document has no core properties part for its title, subject, "
                "keywords and comments");
    }
    pugi::xml_document core;
    LoadXml(core, parts.Data(part), fileName, part);
    pugi::xml_node root = core.document_element();
    for (size_t i = 0; i < properties.BuiltIn.size(); ++i) {
      const TDocumentProperty& property = properties.BuiltIn[i];
      if (!property.Changed()) {
        continue;
      }
      const TCoreElement& element = kCoreElements[i];
      pugi::xml_node node = ChildByLocalName(root, element.LocalName);
      if (!node) {
        // A property the file left out gets a new element: under a root that declares dc, a title
        // becomes dc:title.
        const std::string prefix = PrefixOf(
            root, element.Namespace, std::strcmp(element.Namespace, kDcNs) == 0 ? "dc" : "cp");
        node = root.append_child((prefix + ":" + element.LocalName).c_str());
      }
      node.text().set(property.Value.c_str());
    }
    changed.push_back(Written(part, core));
  }
  if (properties.CustomChanged()) {
    const std::string part = PackagePart(parts, kCustomType);
    pugi::xml_document custom;
    LoadXml(custom, parts.Data(part), fileName, part);
    for (pugi::xml_node node : custom.document_element().children()) {
      for (const TDocumentProperty& property : properties.Custom) {
        if (property.Changed() && property.Name == node.attribute("name").value()) {
          // Setting the text inside the existing value element keeps its type, such as lpwstr.
          // Entries are matched by name, so two of the same name in the part both get the new
          // text.
          ValueOf(node).text().set(property.Value.c_str());
        }
      }
    }
    changed.push_back(Written(part, custom));
  }
  return changed;
}

}  // namespace merivo::wordproc
