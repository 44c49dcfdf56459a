/*
 * Turns HTML text into a tree of THtmlNode and judges which addresses may serve as links.
 * ParseHtml lets libxml2 build a document, looks for its body element and copies what lies under
 * it by recursion, so the result owns its strings and outlives the libxml2 document. The link
 * check looks at the text of an address alone and shares no state with the parser.
 */
#include <merivo/framework/Html.h>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

#include <cstring>
#include <memory>
#include <mutex>

#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

const char* Text(const xmlChar* text) {
  return reinterpret_cast<const char*>(text);
}

bool IsElement(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && std::strcmp(Text(node->name), name) == 0;
}

// The children of a libxml2 node, as nodes of ours.
void ReadChildren(const xmlNode* parent, THtmlNode& into, int depth) {
  for (const xmlNode* node = parent->children; node; node = node->next) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      THtmlNode text;
      text.IsText = true;
      text.Text = node->content ? Text(node->content) : "";
      into.Children.push_back(std::move(text));
    } else if (node->type == XML_ELEMENT_NODE && !IsElement(node, "script") &&
               !IsElement(node, "style") && depth < kMaxHtmlDepth) {
      // Elements are read while depth is below kMaxHtmlDepth: the body's children come at depth 1,
      // so those at 199 are the last, and their own texts are still read at depth 200.
      THtmlNode element;
      element.Name = LowerCase(Text(node->name));
      for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
        // libxml2 allocates the value for the caller, so it goes back through xmlFree; a null
        // result is stored as an empty value.
        std::unique_ptr<xmlChar, void (*)(void*)> value(
            xmlNodeListGetString(node->doc, attribute->children, 1), xmlFree);
        element.Attributes.emplace_back(LowerCase(Text(attribute->name)),
                                        value ? Text(value.get()) : "");
      }
      ReadChildren(node, element, depth + 1);
      into.Children.push_back(std::move(element));
    }
  }
}

// Searches depth first through the node, its following siblings and the children of elements. A
// null node gives null, so a document without a root needs no check before the call.
const xmlNode* FindBody(const xmlNode* node) {
  for (; node; node = node->next) {
    if (IsElement(node, "body"))
      return node;
    if (const xmlNode* inner = node->type == XML_ELEMENT_NODE ? FindBody(node->children) : nullptr)
      return inner;
  }
  return nullptr;
}

}  // namespace

std::string THtmlNode::Attribute(const std::string& name) const {
  for (const auto& [attribute, value] : Attributes) {
    // An exact comparison is enough, as ReadChildren stored the names in lower case; of two equal
    // names the first counts.
    if (attribute == name)
      return value;
  }
  return {};
}

THtmlNode ParseHtml(const std::string& html) {
  static std::once_flag initialized;
  std::call_once(initialized, xmlInitParser);
  THtmlNode body;
  body.Name = "body";
  if (html.empty())
    return body;
  const int options =
      HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> document(
      htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8", options),
      xmlFreeDoc);
  if (!document)
    return body;
  const xmlNode* root = xmlDocGetRootElement(document.get());
  const xmlNode* found = FindBody(root);
  if (found) {
    ReadChildren(found, body, 1);
  } else {
    // Without implied elements the fragment's nodes are the document's own.
    xmlNode top{};
    // ReadChildren uses only the children of its parent, so this node on the stack can stand above
    // them; document still owns and frees them.
    top.children = document->children;
    ReadChildren(&top, body, 1);
  }
  return body;
}

bool IsSafeLinkAddress(const std::string& address) {
  const std::string text = Trim(address);
  for (const char c : text) {
    // Without the cast, bytes of UTF-8 letters would be negative where char is signed and count as
    // control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return false;
  }
  const size_t colon = text.find(':');
  if (colon == std::string::npos)
    return false;
  const std::string scheme = LowerCase(text.substr(0, colon));
  const std::string rest = text.substr(colon + 1);
  if (scheme == "mailto")
    return !rest.empty();
  if (scheme != "http" && scheme != "https")
    return false;
  // "//" and a host: something before the path, the query or the fragment begins.
  return rest.size() > 2 && rest.compare(0, 2, "//") == 0 && std::strchr("/?#", rest[2]) == nullptr;
}

}  // namespace merivo
