/*
 * Picks single tags and attribute values out of XML text by scanning for characters, without
 * building a tree, and escapes text on its way into XML. StartTag yields a view that runs from the
 * opening bracket up to, but not including, the closing one; Attribute searches such a view, and
 * IntAttribute parses what Attribute finds. The views point into the caller's text, which must
 * outlive them.
 */
#include <merivo/wordproc/model/XmlTags.h>

#include <charconv>

namespace merivo::wordproc {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view LocalName(std::string_view name) {
  if (const size_t colon = name.find(':'); colon != std::string_view::npos)
    name.remove_prefix(colon + 1);
  return name;
}

}  // namespace

std::string_view StartTag(std::string_view xml, std::string_view localName, size_t from,
                          size_t* found) {
  for (size_t at = xml.find('<', from); at != std::string_view::npos; at = xml.find('<', at + 1)) {
    size_t nameEnd = at + 1;
    // An end tag stops here at once on its slash, so its name comes out empty and matches no
    // element name.
    while (nameEnd < xml.size() && !IsBlank(xml[nameEnd]) && xml[nameEnd] != '/' &&
           xml[nameEnd] != '>') {
      ++nameEnd;
    }
    if (LocalName(xml.substr(at + 1, nameEnd - at - 1)) == localName) {
      if (found)
        *found = at;
      const size_t end = xml.find('>', nameEnd);
      return xml.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    }
  }
  return {};
}

std::optional<std::string_view> Attribute(std::string_view tag, std::string_view localName) {
  for (size_t eq = tag.find('='); eq != std::string_view::npos; eq = tag.find('=', eq + 1)) {
    // Walks back to the blank before the name: in w:sz w:val="24" the name is w:val, compared as
    // val, and the value is 24.
    size_t nameStart = eq;
    while (nameStart > 0 && !IsBlank(tag[nameStart - 1]))
      --nameStart;
    if (LocalName(tag.substr(nameStart, eq - nameStart)) != localName || eq + 1 >= tag.size())
      continue;
    const char quote = tag[eq + 1];
    const size_t close = tag.find(quote, eq + 2);
    if (close == std::string_view::npos)
      return std::nullopt;
    return tag.substr(eq + 2, close - eq - 2);
  }
  return std::nullopt;
}

std::optional<int64_t> IntAttribute(std::string_view tag, std::string_view localName) {
  const std::optional<std::string_view> value = Attribute(tag, localName);
  if (!value)
    return std::nullopt;
  int64_t result = 0;
  const auto [ptr, ec] = std::from_chars(value->data(), value->data() + value->size(), result);
  // The whole value must be a number in range: 12 passes, while 12pt, an empty value or one too
  // large for int64_t gives nothing.
  if (ec != std::errc() || ptr != value->data() + value->size())
    return std::nullopt;
  return result;
}

void AppendEscaped(std::string& out, const std::string& text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* entity = nullptr;
    switch (text[i]) {
      case '&':
        entity = "&amp;";
        break;
      case '<':
        entity = "&lt;";
        break;
      case '>':
        entity = "&gt;";
        break;
      case '"':
        entity = "&quot;";
        break;
      default:
        continue;
    }
    // Copies the run of plain characters since the last entity: for a&b it appends a, then the
    // entity, and the append after the loop adds b.
    out.append(text, start, i - start);
    out += entity;
    start = i + 1;
  }
  out.append(text, start, std::string::npos);
}

}  // namespace merivo::wordproc
