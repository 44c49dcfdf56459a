#include "wordproc/docx/XmlText.h"

#include "wordproc/model/Characters.h"

namespace merivo::wordproc {

namespace {

bool IsNameChar(char c) {
  return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '/' && c != '>' && c != '=';
}

}  // namespace

void AppendXmlText(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        default:
          if (c >= 32 || c == '\t' || c == '\n') {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    const size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
}

std::optional<std::string> FindAttribute(std::string_view xml, std::string_view element,
                                         std::string_view attribute, bool* hasElement) {
  if (hasElement) {
    *hasElement = false;
  }
  for (size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
    size_t nameEnd = at + 1;
    while (nameEnd < xml.size() && IsNameChar(xml[nameEnd])) {
      ++nameEnd;
    }
    if (xml.substr(at + 1, nameEnd - at - 1) != element) {
      continue;
    }
    if (hasElement) {
      *hasElement = true;
    }
    const size_t tagEnd = xml.find('>', nameEnd);
    std::string_view tag =
        xml.substr(nameEnd, tagEnd == std::string_view::npos ? xml.size() : tagEnd - nameEnd);
    for (size_t eq = tag.find('='); eq != std::string_view::npos; eq = tag.find('=', eq + 1)) {
      size_t nameStart = eq;
      while (nameStart > 0 && IsNameChar(tag[nameStart - 1])) {
        --nameStart;
      }
      if (tag.substr(nameStart, eq - nameStart) != attribute || eq + 1 >= tag.size()) {
        continue;
      }
      const char quote = tag[eq + 1];
      const size_t close = tag.find(quote, eq + 2);
      if (close == std::string_view::npos) {
        return std::nullopt;
      }
      return std::string(tag.substr(eq + 2, close - eq - 2));
    }
    return std::nullopt;
  }
  return std::nullopt;
}

TTagBalance TagBalance(std::string_view xml) {
  TTagBalance balance;
  for (size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
    if (xml.compare(at, 4, "<!--") == 0) {
      at = xml.find("-->", at);
      if (at == std::string_view::npos) {
        break;
      }
      continue;
    }
    if (at + 1 < xml.size() && (xml[at + 1] == '?' || xml[at + 1] == '!')) {
      continue;
    }
    const bool closing = at + 1 < xml.size() && xml[at + 1] == '/';
    size_t nameStart = at + (closing ? 2 : 1);
    size_t nameEnd = nameStart;
    while (nameEnd < xml.size() && IsNameChar(xml[nameEnd])) {
      ++nameEnd;
    }
    std::string name(xml.substr(nameStart, nameEnd - nameStart));
    // The end of the tag, past quoted attribute values.
    size_t end = nameEnd;
    char quote = 0;
    while (end < xml.size() && (quote || xml[end] != '>')) {
      if (quote && xml[end] == quote) {
        quote = 0;
      } else if (!quote && (xml[end] == '"' || xml[end] == '\'')) {
        quote = xml[end];
      }
      ++end;
    }
    if (end >= xml.size()) {
      break;
    }
    if (closing) {
      if (!balance.Opens.empty() && balance.Opens.back() == name) {
        balance.Opens.pop_back();
      } else {
        balance.Closes.push_back(name);
      }
    } else if (xml[end - 1] != '/') {
      balance.Opens.push_back(name);
    }
    at = end;
  }
  return balance;
}

}  // namespace merivo::wordproc
