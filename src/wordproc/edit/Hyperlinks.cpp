#include <merivo/wordproc/edit/Hyperlinks.h>

#include <cstdlib>
#include <string>

#include <merivo/framework/SysUtils.h>
#include <merivo/wordproc/edit/HyperlinkField.h>
#include <merivo/wordproc/edit/ItemInsert.h>
#include <merivo/wordproc/edit/TextEdit.h>
#include <merivo/wordproc/model/XmlTags.h>

namespace merivo::wordproc {

namespace {

constexpr std::string_view kLinkStart = "<w:hyperlink";

// Whether the XML of a start is that of a w:hyperlink element (else that of a field).
bool IsLinkElement(std::string_view xml) {
  return xml.starts_with(kLinkStart) && xml.size() > kLinkStart.size() &&
         (xml[kLinkStart.size()] == ' ' || xml[kLinkStart.size()] == '>');
}

std::string AttributeText(std::string_view startXml, std::string_view localName) {
  const std::optional<std::string_view> value = Attribute(startXml, localName);
  return value ? Unescaped(*value) : std::string();
}

// Run properties (w:rPr) with a character style in place of the one they name, if any.
std::string WithRunStyle(const std::string& runProps, const std::string& styleId) {
  std::string style = "<w:rStyle w:val=\"";
  AppendEscaped(style, styleId);
  style += "\"/>";
  size_t at = std::string::npos;
  if (const std::string_view old = StartTag(runProps, "rStyle", 0, &at); !old.empty())
    return runProps.substr(0, at) + style + runProps.substr(at + old.size() + 1);
  const size_t open = runProps.find('>');
  if (open == std::string::npos)
    return "<w:rPr>" + style + "</w:rPr>";
  if (runProps[open - 1] == '/')
    return "<w:rPr>" + style + "</w:rPr>" + runProps.substr(open + 1);
  return runProps.substr(0, open + 1) + style + runProps.substr(open + 1);
}

// A field's start with its hyperlink changed (unchanged when it is no HYPERLINK field).
template <typename Change>
std::string WithFieldCode(std::string_view startXml, Change change) {
  std::optional<THyperlinkCode> code = ReadHyperlinkField(startXml);
  if (!code)
    return std::string(startXml);
  change(*code);
  return WithHyperlinkCode(startXml, *code);
}

}  // namespace

bool IsLinkStart(const TInline& item) {
  const std::string_view xml(item.Xml());
  if (item.Kind() == TInlineKind::Character)
    return item.Text == kFieldStart && ReadHyperlinkField(xml).has_value();
  return item.Kind() == TInlineKind::Mark && IsLinkElement(xml);
}

std::string LinkAddress(std::string_view startXml) {
  if (IsLinkElement(startXml))
    return AttributeText(startXml, "address");
  const std::optional<THyperlinkCode> code = ReadHyperlinkField(startXml);
  return code ? code->Address : std::string();
}

std::string LinkSubAddress(std::string_view startXml) {
  if (IsLinkElement(startXml))
    return AttributeText(startXml, "anchor");
  const std::optional<THyperlinkCode> code = ReadHyperlinkField(startXml);
  return code ? code->SubAddress : std::string();
}

std::string WithLinkAddress(std::string_view startXml, const std::string& address) {
  if (IsLinkElement(startXml))
    return WithAttribute(WithAttribute(startXml, "r:id", ""), kLinkAddress, address);
  return WithFieldCode(startXml, [&](THyperlinkCode& code) { code.Address = address; });
}

std::string WithLinkSubAddress(std::string_view startXml, const std::string& subAddress) {
  if (IsLinkElement(startXml))
    return WithAttribute(startXml, "w:anchor", subAddress);
  return WithFieldCode(startXml, [&](THyperlinkCode& code) { code.SubAddress = subAddress; });
}

std::string WithAttribute(std::string_view startXml, std::string_view name,
                          const std::string& value) {
  std::string xml(startXml);
  // Where the attribute stands, from the blank before its name to its closing quote.
  const std::string key = " " + std::string(name) + "=\"";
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
        // A link at the end of a span begins after it, unless the span is empty.
        if (position >= start && (position < end || position == start))
          links.push_back({StaticPointerCast<TParagraph>(paragraph->Shared()), i});
      }
      offset += ItemLength(items[i]);
    }
  }
  return links;
}

size_t LinkEnd(const TLinkPlace& link) {
  const auto items = link.Paragraph->Items();
  const bool field = items[link.Item].Kind() == TInlineKind::Character;
  // The fields that begin in a field's result end before it does.
  int open = 0;
  for (size_t i = link.Item + 1; i < items.size(); ++i) {
    const TInline& item = items[i];
    if (!field) {
      if (item.Kind() == TInlineKind::Mark && std::string_view(item.Xml()) == kLinkEnd)
        return i;
    } else if (item.Kind() == TInlineKind::Character && item.Text == kFieldStart) {
      ++open;
    } else if (item.Kind() == TInlineKind::Character && item.Text == kFieldEnd && open-- == 0) {
      return i;
    }
  }
  return items.size();
}

std::string LinkText(const TLinkPlace& link) {
  std::string text;
  const auto items = link.Paragraph->Items();
  const size_t end = LinkEnd(link);
  for (size_t i = link.Item + 1; i < end; ++i)
    text += items[i].Text;
  return text;
}

void RemoveLink(const TLinkPlace& link) {
  const size_t end = LinkEnd(link);
  if (end < link.Paragraph->Items().size())
    link.Paragraph->ReplaceItems(end, end + 1, {});
  link.Paragraph->ReplaceItems(link.Item, link.Item + 1, {});
}

TAnchor AddLink(const TAnchor& from, const TAnchor& to, const std::string& text,
                const std::string& address, const std::string& styleId, TAnchor& start) {
  const TAnchor end = ReplaceSpan(from, to, text, std::nullopt, &start);
  start = Normalized(start);
  TParagraph& paragraph = *end.Paragraph();
  const size_t length = end.Offset;
  const size_t first = start.Paragraph() == &paragraph ? start.Offset : 0;
  if (!styleId.empty()) {
    for (size_t i = paragraph.ItemFrom(first);
         i < paragraph.Items().size() && paragraph.ItemStart(i) < length; ++i) {
      const TInline& item = paragraph.Items()[i];
      if (item.Kind() == TInlineKind::Text)
        paragraph.SetRun(i, std::string(item.Text),
                         {item.Format.Bold, WithRunStyle(item.Format.PropsXml.Str(), styleId)});
    }
  }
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
