/*
 * Reads a hyperlink's address, sub-address and other switches out of a field's start XML, and
 * writes changed values back into the same XML. Both directions first tell a simple field from a
 * complex one. Reading gathers the instruction as one string, splits it into words and sorts these
 * into a THyperlinkCode; writing builds a new instruction from such a code and replaces the old
 * one. Quoting and word splitting mirror each other, so a value written here reads back unchanged.
 * No state is kept between calls.
 */
#include <merivo/wordproc/edit/HyperlinkField.h>

#include <cctype>
#include <vector>

#include <merivo/wordproc/edit/Hyperlinks.h>
#include <merivo/wordproc/model/XmlTags.h>

namespace merivo::wordproc {

namespace {

// An element of the code: where it begins and ends in the XML, its name, its content.
struct TCodeElement {
  size_t Start = 0;
  size_t End = 0;
  // A view into the XML given to Elements, so that XML must outlive the element.
  std::string_view Tag;  // its start tag without the closing ">"
  std::string Name;
  std::string Content;  // entities expanded
};

// The elements of a local name in a complex field's code, in order.
std::vector<TCodeElement> Elements(std::string_view xml, std::string_view localName) {
  // Content is taken to run up to the next "<", and the tag found there is taken as the closing
  // one, so this suits elements that hold text only. An element cut off before its closing tag
  // ends the search and is left out.
  std::vector<TCodeElement> elements;
  size_t at = 0;
  for (std::string_view tag = StartTag(xml, localName, 0, &at); !tag.empty();
       tag = StartTag(xml, localName, at + 1, &at)) {
    TCodeElement element;
    element.Start = at;
    element.Tag = tag;
    const size_t nameEnd = tag.find_first_of(" \t\r\n/", 1);
    // The name keeps its prefix, so that a rewritten element can carry the same one: "<w:instrText
    // xml:space=..." gives "w:instrText".
    element.Name =
        std::string(tag.substr(1, nameEnd == std::string_view::npos ? nameEnd : nameEnd - 1));
    const size_t afterTag = at + tag.size() + 1;
    if (tag.back() == '/') {
      element.End = afterTag;
    } else {
      const size_t close = xml.find('<', afterTag);
      const size_t closeEnd = close == std::string_view::npos ? close : xml.find('>', close);
      if (closeEnd == std::string_view::npos)
        break;
      element.Content = Unescaped(xml.substr(afterTag, close - afterTag));
      element.End = closeEnd + 1;
    }
    elements.push_back(std::move(element));
  }
  return elements;
}

bool IsSimpleField(std::string_view xml) {
  size_t at = std::string_view::npos;
  // The tag must stand at the very start; one found further in does not make the field simple.
  return !StartTag(xml, "fldSimple", 0, &at).empty() && at == 0;
}

// The instruction of a field's code, or nullopt when the code holds another field.
std::optional<std::string> Instruction(std::string_view xml) {
  if (IsSimpleField(xml)) {
    const std::optional<std::string_view> instr = Attribute(StartTag(xml, "fldSimple"), "instr");
    return instr ? Unescaped(*instr) : std::string();
  }
  int begins = 0;
  for (const TCodeElement& fieldChar : Elements(xml, "fldChar"))
    begins += Attribute(fieldChar.Tag, "fldCharType") == std::optional<std::string_view>("begin");
  // Two begins mean a nested field, whose instruction text would be mixed into this one's.
  if (begins != 1)
    return std::nullopt;
  // The instruction may be split over several elements, even within a word, so the pieces are
  // joined with nothing between them.
  std::string instruction;
  for (const TCodeElement& text : Elements(xml, "instrText"))
    instruction += text.Content;
  return instruction;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One word of an instruction: quoted text (a backslash escapes a quote or a backslash in
// it) or a run of characters up to a blank.
struct TWord {
  std::string Text;
  bool Quoted = false;
  size_t Start = 0;
  size_t End = 0;
  bool IsSwitch() const { return !Quoted && Text.size() >= 2 && Text[0] == '\\'; }
};

std::vector<TWord> Words(const std::string& instruction) {
  std::vector<TWord> words;
  size_t i = 0;
  while (true) {
    while (i < instruction.size() && IsBlank(instruction[i]))
      ++i;
    if (i >= instruction.size())
      return words;
    TWord word;
    word.Start = i;
    if (instruction[i] == '"') {
      word.Quoted = true;
      // A backslash before any other character stays: "a\"b\c" in quotes gives a"b\c. Without a
      // closing quote the word runs to the end.
      for (++i; i < instruction.size() && instruction[i] != '"'; ++i) {
        if (instruction[i] == '\\' && i + 1 < instruction.size() &&
            (instruction[i + 1] == '"' || instruction[i + 1] == '\\')) {
          ++i;
        }
        word.Text += instruction[i];
      }
      i = i < instruction.size() ? i + 1 : i;
    } else {
      while (i < instruction.size() && !IsBlank(instruction[i]))
        word.Text += instruction[i++];
    }
    word.End = i;
    words.push_back(std::move(word));
  }
}

// Whether a switch takes the word after it: the sub-address, the screen tip, the target
// frame, a format.
bool TakesArgument(const TWord& word) {
  // Reads the second character before checking the length, so call it only for a word that
  // IsSwitch accepts.
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(word.Text[1])));
  return word.Text.size() == 2 &&
         (letter == 'l' || letter == 'o' || letter == 't' || letter == '*');
}

std::string QuotedWord(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\')
      quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string InstructionOf(const THyperlinkCode& code) {
  std::string instruction = " HYPERLINK";
  if (!code.Address.empty())
    instruction += " " + QuotedWord(code.Address);
  if (!code.SubAddress.empty())
    instruction += " \\l " + QuotedWord(code.SubAddress);
  return instruction + code.Switches + " ";
}

}  // namespace

std::optional<THyperlinkCode> ReadHyperlinkField(std::string_view startXml) {
  const std::optional<std::string> instruction = Instruction(startXml);
  if (!instruction)
    return std::nullopt;
  const std::vector<TWord> words = Words(*instruction);
  if (words.empty() || words[0].Quoted) {
    return std::nullopt;
  }
  std::string keyword = words[0].Text;
  for (char& c : keyword)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (keyword != "HYPERLINK")
    return std::nullopt;
  THyperlinkCode code;
  bool addressRead = false;
  for (size_t i = 1; i < words.size(); ++i) {
    const TWord& word = words[i];
    if (!word.IsSwitch() && !addressRead) {
      code.Address = word.Text;
      addressRead = true;
      continue;
    }
    // For \o "Tip" the text from the switch to the end of its argument is copied raw, quotes
    // included. A \l without an argument and a second plain word are kept this way too.
    const size_t start = word.Start;
    if (word.IsSwitch() && TakesArgument(word) && i + 1 < words.size() &&
        !words[i + 1].IsSwitch()) {
      ++i;
      if (std::tolower(static_cast<unsigned char>(word.Text[1])) == 'l') {
        code.SubAddress = words[i].Text;
        continue;
      }
    }
    code.Switches += " " + instruction->substr(start, words[i].End - start);
  }
  return code;
}

std::string WithHyperlinkCode(std::string_view startXml, const THyperlinkCode& code) {
  const std::string instruction = InstructionOf(code);
  if (IsSimpleField(startXml))
    return WithAttribute(startXml, "w:instr", instruction);
  std::string xml;
  size_t copied = 0;
  bool first = true;
  // With " HYPER" and "LINK x" in two elements, the first receives the whole new instruction and
  // the second becomes empty; everything between them is copied as it stands. Without such an
  // element the XML comes back unchanged.
  for (const TCodeElement& element : Elements(startXml, "instrText")) {
    xml.append(startXml.substr(copied, element.Start - copied));
    if (first) {
      // The instruction begins and ends with a blank, which xml:space keeps from being dropped.
      xml += "<" + element.Name + " xml:space=\"preserve\">";
      AppendEscaped(xml, instruction);
      xml += "</" + element.Name + ">";
    } else {
      xml += "<" + element.Name + "/>";
    }
    first = false;
    copied = element.End;
  }
  xml.append(startXml.substr(copied));
  return xml;
}

}  // namespace merivo::wordproc
