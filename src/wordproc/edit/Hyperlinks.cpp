/*
 * Finds, reads and makes hyperlinks, each a start mark and an end mark among a paragraph's items.
 * A search yields a paragraph and an item index, from which the text is read up to the end mark.
 * Addresses are written into the start mark's XML escaped and expanded again on reading. Making a
 * link replaces the text first, then sets the marks around it.
 */
#include <merivo/wordproc/edit/Hyperlinks.h>

#include <cstdlib>
#include <string>

#include <merivo/framework/SysUtils.h>
#include <merivo/wordproc/edit/ItemInsert.h>
#include <merivo/wordproc/edit/TextEdit.h>
#include <merivo/wordproc/model/XmlTags.h>

namespace merivo::wordproc {

namespace {

constexpr std::string_view kLinkStart = "<w:hyperlink";

// Attribute text with its entities expanded: the five of XML and character references.
std::string Unescaped(std::string_view text) {
  std::string out;
  // A single pass, so expanded text is not expanded again: &amp;lt; gives &lt; and stops there. An
  // ampersand with no semicolon after it is copied as it is.
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t semicolon = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
    if (semicolon == std::string_view::npos) {
      out += text[i];
      continue;
    }
    const std::string_view entity = text.substr(i + 1, semicolon - i - 1);
    if (entity == "amp")
      out += '&';
    else if (entity == "lt")
      out += '<';
    else if (entity == "gt")
      out += '>';
    else if (entity == "quot")
      out += '"';
    else if (entity == "apos")
      out += '\'';
    else if (entity.size() > 1 && entity[0] == '#') {
      const bool hex = entity[1] == 'x' || entity[1] == 'X';
      // Both #x41 and #65 give 65, the letter A. Text without digits gives 0 and an overflow the
      // largest value, so the range check turns both into U+FFFD, as it does surrogates.
      const unsigned long code =
          std::strtoul(std::string(entity.substr(hex ? 2 : 1)).c_str(), nullptr, hex ? 16 : 10);
      const bool valid = code > 0 && code <= 0x10FFFF && (code < 0xD800 || code >= 0xE000);
      out += Utf8Char(valid ? static_cast<char32_t>(code) : 0xFFFD);
    } else {
      out += text.substr(i, semicolon - i + 1);
    }
    i = semicolon;
  }
  return out;
}

std::string AttributeText(std::string_view startXml, std::string_view localName) {
  const std::optional<std::string_view> value = Attribute(startXml, localName);
  return value ? Unescaped(*value) : std::string();
}

}  // namespace

bool IsLinkStart(const TInline& item) {
  if (item.Kind() != TInlineKind::Mark)
    return false;
  const std::string_view xml(item.Xml());
  // The character after the name is tested so that a longer element name with the same beginning
  // does not pass.
  return xml.starts_with(kLinkStart) && xml.size() > kLinkStart.size() &&
         (xml[kLinkStart.size()] == ' ' || xml[kLinkStart.size()] == '>');
}

std::string LinkAddress(std::string_view startXml) {
  return AttributeText(startXml, "address");
}

std::string LinkSubAddress(std::string_view startXml) {
  return AttributeText(startXml, "anchor");
}

std::string WithAttribute(std::string_view startXml, std::string_view name,
                          const std::string& value) {
  std::string xml(startXml);
  // Where the attribute stands, from the blank before its name to its closing quote.
  const std::string key = " " + std::string(name) + "=\"";
  // The old value goes first, so that setting an attribute again does not double it. The blank in
  // the key prevents a match on the tail of a longer name.
  if (const size_t at = xml.find(key); at != std::string::npos) {
    const size_t close = xml.find('"', at + key.size());
    xml.erase(at, close - at + 1);
  }
  if (!value.empty()) {
    const size_t end = xml.rfind('>');
    std::string escaped;
    AppendEscaped(escaped, value);
    xml.insert(end, key + escaped + "\"");
  }
  return xml;
}

std::vector<TLinkPlace> LinksBetween(const TAnchor& fromIn, const TAnchor& to) {
  std::vector<TLinkPlace> links;
  const TAnchor from = Normalized(fromIn);
  const size_t start = AbsolutePosition(from);
  const size_t end = AbsolutePosition(to);
  for (TNode* leaf = from.Leaf.get(); leaf; leaf = NextLeaf(*leaf)) {
    const TAnchor at{leaf->Shared(), 0};
    if (AbsolutePosition(at) > end)
      break;
    TParagraph* paragraph = at.Paragraph();
    if (!paragraph)
      continue;
    const auto items = paragraph->Items();
    size_t offset = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      if (IsLinkStart(items[i])) {
        const size_t position = AbsolutePosition(TAnchor{leaf->Shared(), offset});
        // Both bounds count, so a link starting exactly at the end is included. The first
        // paragraph may hold earlier marks, which the test against start leaves out.
        if (position >= start && position <= end)
          links.push_back({StaticPointerCast<TParagraph>(paragraph->Shared()), i});
      }
      offset += ItemLength(items[i]);
    }
  }
  return links;
}

std::string LinkText(const TLinkPlace& link) {
  std::string text;
  const auto items = link.Paragraph->Items();
  // Without an end mark the text runs to the end of the paragraph.
  for (size_t i = link.Item + 1; i < items.size(); ++i) {
    if (items[i].Kind() == TInlineKind::Mark && std::string_view(items[i].Xml()) == kLinkEnd)
      break;
    text += items[i].Text;
  }
  return text;
}

TAnchor AddLink(const TAnchor& from, const TAnchor& to, const std::string& text,
                const std::string& address, TAnchor& start) {
  const TAnchor end = ReplaceSpan(from, to, text, std::nullopt, &start);
  start = Normalized(start);
  TParagraph& paragraph = *end.Paragraph();
  const size_t length = end.Offset;
  const size_t first = start.Paragraph() == &paragraph ? start.Offset : 0;
  // For three characters at offset 5 the end mark goes in at 8 and the start mark at 5. Marks have
  // no length, so neither insertion shifts the other's offset or the returned position. The two
  // places keep the marks tight against the text, inside other marks standing there.
  InsertItem(paragraph, length, TInline{TInlineKind::Mark, {}, {}, std::string(kLinkEnd)},
             TItemPlace::AfterCharacter);
  InsertItem(paragraph, first,
             TInline{TInlineKind::Mark,
                     {},
                     {},
                     WithAttribute("<w:hyperlink w:history=\"1\">", kLinkAddress, address)},
             TItemPlace::BeforeCharacter);
  return end;
}

}  // namespace merivo::wordproc
