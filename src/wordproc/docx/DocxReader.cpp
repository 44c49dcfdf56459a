#include <merivo/wordproc/docx/DocxReader.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <merivo/framework/SysUtils.h>
#include <merivo/wordproc/docx/BlockMarks.h>
#include <merivo/wordproc/docx/DefaultPackage.h>
#include <merivo/wordproc/docx/FileError.h>
#include <merivo/wordproc/docx/MainPartReader.h>
#include <merivo/wordproc/docx/Package.h>
#include <merivo/wordproc/docx/PictureXml.h>
#include <merivo/wordproc/docx/RunProps.h>
#include <merivo/wordproc/docx/SafeXml.h>
#include <merivo/wordproc/docx/ShapeXml.h>
#include <merivo/wordproc/docx/StoryParts.h>
#include <merivo/wordproc/docx/Zip.h>
#include <merivo/wordproc/edit/Hyperlinks.h>
#include <merivo/wordproc/model/Document.h>
#include <merivo/wordproc/model/Notes.h>
#include <merivo/wordproc/model/XmlTags.h>

namespace merivo::wordproc {

namespace {

bool Is(const pugi::xml_node& node, const char* name) {
  return std::strcmp(node.name(), name) == 0;
}

bool IsAnyOf(const pugi::xml_node& node, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (Is(node, name)) {
      return true;
    }
  }
  return false;
}

// Zero-length elements that may stand between blocks, rows and cells as well as inside
// paragraphs: kept in the nearest paragraph when they stand outside one.
bool IsRangeMark(const pugi::xml_node& node) {
  return IsAnyOf(
      node, {"w:bookmarkStart", "w:bookmarkEnd", "w:commentRangeStart", "w:commentRangeEnd",
             "w:permStart", "w:permEnd", "w:proofErr", "w:moveFromRangeStart", "w:moveFromRangeEnd",
             "w:moveToRangeStart", "w:moveToRangeEnd", "w:customXmlInsRangeStart",
             "w:customXmlInsRangeEnd", "w:customXmlDelRangeStart", "w:customXmlDelRangeEnd",
             "w:customXmlMoveFromRangeStart", "w:customXmlMoveFromRangeEnd",
             "w:customXmlMoveToRangeStart", "w:customXmlMoveToRangeEnd"});
}

bool HasValue(const pugi::xml_node& node, const char* attribute, const char* value) {
  return std::strcmp(node.attribute(attribute).value(), value) == 0;
}

// What the story reports for an element that is one character of it, or "" for an
// element that is none.
std::string CharacterOf(const pugi::xml_node& node) {
  if (Is(node, "w:br")) {
    if (HasValue(node, "w:type", "page"))
      return kPageBreak;
    if (HasValue(node, "w:type", "column"))
      return kColumnBreak;
    return "\v";  // a line break that clears floating objects
  }
  if (Is(node, "w:sym")) {
    const unsigned long code = std::strtoul(node.attribute("w:char").value(), nullptr, 16);
    const bool valid = code >= 0x20 && code <= 0xFFFF && (code < 0xD800 || code >= 0xE000);
    return Utf8Char(valid ? static_cast<char32_t>(code) : 0xFFFD);
  }
  if (Is(node, "w:noBreakHyphen"))
    return kNoBreakHyphen;
  if (Is(node, "w:softHyphen"))
    return kSoftHyphen;
  if (IsAnyOf(node, {"w:footnoteReference", "w:endnoteReference", "w:footnoteRef", "w:endnoteRef"}))
    return kNoteReference;
  if (Is(node, "w:commentReference"))
    return kCommentReference;
  return {};
}

// The start tag of an element with its attributes.
std::string StartTag(const pugi::xml_node& node) {
  std::string tag = "<";
  tag += node.name();
  for (pugi::xml_attribute attribute : node.attributes()) {
    tag += ' ';
    tag += attribute.name();
    tag += "=\"";
    AppendEscaped(tag, attribute.value());
    tag += '"';
  }
  tag += '>';
  return tag;
}

std::string EndTag(const pugi::xml_node& node) {
  return std::string("</") + node.name() + ">";
}

// The start of a content control or custom XML element around blocks, rows or cells, as
// it is written back: its start tag with its properties and, for a content control, the
// start of its content.
std::string WrapperStart(const pugi::xml_node& node) {
  std::string start = StartTag(node);
  for (const char* part : {"w:sdtPr", "w:sdtEndPr", "w:customXmlPr"}) {
    if (pugi::xml_node props = node.child(part)) {
      start += NodeXml(props);
    }
  }
  if (Is(node, "w:sdt")) {
    pugi::xml_node content = node.child("w:sdtContent");
    start += content ? StartTag(content) : "<w:sdtContent>";
  }
  return start;
}

std::string WrapperEnd(const pugi::xml_node& node) {
  return (Is(node, "w:sdt") ? "</w:sdtContent>" : "") + EndTag(node);
}

// Whether white space in an element's text is kept: xml:space="preserve" on it or on the
// nearest element around it that says.
bool PreservesSpace(pugi::xml_node node) {
  for (; node; node = node.parent()) {
    if (pugi::xml_attribute space = node.attribute("xml:space")) {
      return std::strcmp(space.value(), "preserve") == 0;
    }
  }
  return false;
}

// The text of a w:t as Word and LibreOffice show it: where white space is not kept, none at
// either end of it.
std::string_view ShownText(const pugi::xml_node& t) {
  const std::string_view text = t.text().get();
  constexpr std::string_view kWhiteSpace = " \t\r\n";
  const size_t first = text.find_first_not_of(kWhiteSpace);
  const size_t last = text.find_last_not_of(kWhiteSpace);
  if (text.empty() || (first == 0 && last == text.size() - 1) || PreservesSpace(t)) {
    return text;
  }
  return first == std::string_view::npos ? std::string_view()
                                         : text.substr(first, last + 1 - first);
}

// Whether a content control or custom XML element holds blocks (paragraphs, tables), in
// its content or in one it holds.
bool HoldsBlocks(const pugi::xml_node& node) {
  const pugi::xml_node content = Is(node, "w:sdt") ? node.child("w:sdtContent") : node;
  for (pugi::xml_node child : content.children()) {
    if (Is(child, "w:p") || Is(child, "w:tbl") ||
        (IsAnyOf(child, {"w:sdt", "w:customXml"}) && HoldsBlocks(child))) {
      return true;
    }
  }
  return false;
}

// Keeps the characters a story may hold: no paragraph or cell marks, no control
// characters other than tab, line feed and line break.
void AppendCharacters(std::string& out, std::string_view text) {
  for (const char character : text) {
    const unsigned char c = static_cast<unsigned char>(character);
    if (c >= 32 || c == '\t' || c == '\n' || c == '\v') {
      out += character;
    }
  }
}

// Widths and spans far beyond any page, which would overflow sums of them.
constexpr int64_t kMaxTwips = int64_t(1) << 31;
constexpr int64_t kMaxColumns = 1000;

// A whole number of an attribute, held within [low, high] (low when it is no number).
int64_t Clamped(const char* text, int64_t low, int64_t high) {
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  return end == text ? low : std::clamp<int64_t>(value, low, high);
}

// A 32-bit number written in hexadecimal digits (w14:paraId), or 0 when it is none.
uint32_t HexNumber(const char* text) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 16);
  return *text && !*end && value <= 0xFFFFFFFFull ? static_cast<uint32_t>(value) : 0;
}

// What has been read of a table: whether its properties, and its grid, have been met.
struct TTableRead {
  bool Props = false;
  bool Grid = false;
};

// Gives a table its grid once all of it has been read.
void EndTable(TTable& table, const TTableRead& read) {
  if (!read.Grid) {
    table.SetGridWithoutWidths(TTable::TGridWithoutWidths::Absent);
  }
}

class TReader {
 public:
  TReader(const std::string& fileName, const TLinkTargets& links)
      : FFileName(fileName), FLinks(links) {}

  void ReadBlocks(pugi::xml_node parent, TBlockContainer& container);
  // Reads a table of the body that is read a few of its children at a time: tbl holds the
  // next of them. Its properties and grid are the first the table holds.
  void ReadTablePart(const pugi::xml_node& tbl, TTable& table, TTableRead& read) {
    TLevel level(*this);  // the body's
    ReadTableParts(tbl, table, read);
  }
  // Range marks still waiting at the end of a story or cell go into its last paragraph.
  void PlaceLeftoverMarks(TBlockContainer& container);
  // A mark for the next paragraph begun.
  void AddPendingMark(std::string xml) { FPendingMarks.push_back({std::move(xml), {}}); }
  // Appends a table to a container, with what stood in front of it.
  TTable& AppendTable(TBlockContainer& container);

 private:
  // Text collected for the current paragraph, appended as one run on a change of format.
  struct TPendingRun {
    std::string Text;
    TCharFormat Format;
  };

  void ReadBlockWrapper(const pugi::xml_node& node, TBlockContainer& container);
  // XML that stands between blocks (FOuterXml) goes in front of the next block begun, or
  // after the last block of the container when none follows.
  void TakeOuterXml(TParagraph& paragraph);
  void PlaceOuterXml(TBlockContainer& container);
  void ReadParagraph(const pugi::xml_node& p, TParagraph& paragraph);
  void ReadInline(const pugi::xml_node& node, TParagraph& paragraph);
  void ReadRun(const pugi::xml_node& r, TParagraph& paragraph);
  void ReadTable(const pugi::xml_node& tbl, TTable& table);
  void ReadTableParts(const pugi::xml_node& tbl, TTable& table, TTableRead& read);
  void ReadRows(pugi::xml_node parent, TTable& table);
  void ReadCells(const pugi::xml_node& parent, TRow& row);
  void ReadDrawing(const pugi::xml_node& node, const std::string& runProps, TParagraph& paragraph);
  // Ruby (a phonetic guide): the text of its guide (w:rt) and of its base are text of the
  // paragraph, between marks that stand for the ruby's elements.
  void ReadRuby(const pugi::xml_node& ruby, const std::string& runProps, TParagraph& paragraph);

  void AddText(TParagraph& paragraph, const std::string& text, const TCharFormat& format);
  void AddMark(TParagraph& paragraph, std::string xml);
  // An element that is no text: a character item when it is one, else a mark. Inside a
  // field's code it becomes part of the code.
  void AddItem(TParagraph& paragraph, const pugi::xml_node& node, std::string xml);
  void FlushText(TParagraph& paragraph);
  // Range marks met outside a paragraph go into the next paragraph begun.
  void TakePendingMarks(TParagraph& paragraph);
  void KeepMark(const pugi::xml_node& node) {
    FPendingMarks.push_back({NodeXml(node), CharacterOf(node)});
  }

  // A complex field (w:fldChar begin ... separate ... end) becomes two character items:
  // its start, holding everything from the begin to the separator (its code), and its
  // end; its result stays text between them. A code that does not end in the paragraph
  // where it began, or holds more than runs and range marks, stays marks as it was.
  void ReadFieldPart(TParagraph& paragraph, const pugi::xml_node& node, std::string xml);
  void EndFieldCode(TParagraph& paragraph);
  void AbandonFieldCode(TParagraph& paragraph);

  // Counts the levels of nesting being read; the reader recurses, so a depth no real
  // document reaches is refused rather than let run the stack out.
  class TLevel {
   public:
    explicit TLevel(TReader& reader) : FReader(reader) {
      if (++FReader.FDepth > kMaxDepth) {
        FailRead(FReader.FFileName, "its elements are nested too deeply");
      }
    }
    ~TLevel() { --FReader.FDepth; }

   private:
    TReader& FReader;
  };
  static constexpr int kMaxDepth = 1000;

  struct TPendingMark {
    std::string Xml;
    std::string Character;  // what it reports when it is a character item
  };

  const std::string& FFileName;
  const TLinkTargets& FLinks;
  int FDepth = 0;
  TPendingRun FRun;
  std::vector<TPendingMark> FPendingMarks;
  // What the model does not hold that stands between blocks since the last block read, in
  // file order: the starts of content controls around blocks, imported chunks.
  std::string FOuterXml;
  // The code of the field being read, and how many fields begin in it and have not ended
  // (0: no code is being read).
  std::string FFieldCode;
  int FCodeDepth = 0;
  // Fields whose code has been read and whose end is still to come.
  int FOpenFields = 0;
};

// Blocks and rows leave the parsed XML once they are in the model, so that a long body
// is not held twice.
void TReader::ReadBlocks(pugi::xml_node parent, TBlockContainer& container) {
  TLevel level(*this);
  for (pugi::xml_node node = parent.first_child(), next; node; node = next) {
    next = node.next_sibling();
    if (node.type() != pugi::node_element ||
        IsAnyOf(node, {"w:sectPr", "w:tcPr", "w:sdtPr", "w:sdtEndPr", "w:customXmlPr"})) {
      continue;
    }
    if (Is(node, "w:p")) {
      TParagraph& paragraph = container.AppendParagraph();
      TakeOuterXml(paragraph);
      ReadParagraph(node, paragraph);
    } else if (Is(node, "w:tbl")) {
      ReadTable(node, AppendTable(container));
    } else if (IsAnyOf(node, {"w:sdt", "w:customXml"}) && HoldsBlocks(node)) {
      ReadBlockWrapper(node, container);
    } else if (IsRangeMark(node)) {
      KeepMark(node);
    } else {
      // An imported chunk (w:altChunk), a content control without blocks, whatever else
      // stands between blocks: kept where it stands.
      FOuterXml += NodeXml(node);
    }
    parent.remove_child(node);
  }
}

TTable& TReader::AppendTable(TBlockContainer& container) {
  TTable& table = container.AppendTable();
  table.SetBeforeXml(std::exchange(FOuterXml, {}));
  return table;
}

void TReader::TakeOuterXml(TParagraph& paragraph) {
  if (!FOuterXml.empty()) {
    paragraph.AppendMark(kBlockBefore + std::exchange(FOuterXml, {}));
  }
}

void TReader::PlaceOuterXml(TBlockContainer& container) {
  if (FOuterXml.empty()) {
    return;
  }
  TBlock* last = container.Last();
  if (!last) {
    TakeOuterXml(container.AppendParagraph());
  } else if (TParagraph* paragraph = last->AsParagraph()) {
    paragraph->AppendMark(kBlockAfter + std::exchange(FOuterXml, {}));
  } else {
    TTable& table = *last->AsTable();
    table.SetAfterXml(table.AfterXml() + std::exchange(FOuterXml, {}));
  }
}

// A block-level content control or custom XML element around blocks: its start goes in
// front of the first block of its content, its end after the last.
void TReader::ReadBlockWrapper(const pugi::xml_node& node, TBlockContainer& container) {
  FOuterXml += WrapperStart(node);
  ReadBlocks(Is(node, "w:sdt") ? node.child("w:sdtContent") : node, container);
  FOuterXml += WrapperEnd(node);
  PlaceOuterXml(container);
}

void TReader::PlaceLeftoverMarks(TBlockContainer& container) {
  PlaceOuterXml(container);
  if (FPendingMarks.empty()) {
    return;
  }
  TParagraph* last = container.Last() ? container.Last()->AsParagraph() : nullptr;
  TakePendingMarks(last ? *last : container.AppendParagraph());
}

void TReader::TakePendingMarks(TParagraph& paragraph) {
  for (TPendingMark& mark : FPendingMarks) {
    if (mark.Character.empty()) {
      paragraph.AppendMark(std::move(mark.Xml));
    } else {
      paragraph.AppendCharacter(std::move(mark.Character), std::move(mark.Xml));
    }
  }
  FPendingMarks.clear();
}

void TReader::ReadParagraph(const pugi::xml_node& p, TParagraph& paragraph) {
  TakePendingMarks(paragraph);
  paragraph.SetIds(HexNumber(p.attribute("w14:paraId").value()),
                   HexNumber(p.attribute("w14:textId").value()));
  if (pugi::xml_node pPr = p.child("w:pPr")) {
    pugi::xml_document copy;
    pugi::xml_node props = copy.append_copy(pPr);
    if (pugi::xml_node rPr = props.child("w:rPr")) {
      paragraph.SetMarkFormat({IsBold(rPr), NodeXml(rPr)});
      props.remove_child(rPr);
    }
    if (pugi::xml_node sectPr = props.child("w:sectPr")) {
      paragraph.SetSectionPropsXml(NodeXml(sectPr));
      props.remove_child(sectPr);
    }
    paragraph.SetPropsXml(NodeXml(props));
  }
  for (pugi::xml_node node : p.children()) {
    if (node.type() == pugi::node_element && !Is(node, "w:pPr")) {
      ReadInline(node, paragraph);
    }
  }
  AbandonFieldCode(paragraph);
  FlushText(paragraph);
}

void TReader::ReadInline(const pugi::xml_node& node, TParagraph& paragraph) {
  TLevel level(*this);
  if (Is(node, "w:r")) {
    ReadRun(node, paragraph);
    return;
  }
  if (IsAnyOf(node, {"w:hyperlink", "w:fldSimple", "w:ins", "w:moveTo", "w:smartTag", "w:customXml",
                     "w:dir", "w:bdo", "w:sdt"})) {
    // A container of runs: its boundaries become marks around its content; those of a
    // simple field are its start and end characters.
    AbandonFieldCode(paragraph);
    const bool field = Is(node, "w:fldSimple");
    std::string start = StartTag(node);
    if (Is(node, "w:hyperlink")) {
      const auto target = FLinks.find(node.attribute("r:id").value());
      if (target != FLinks.end())
        start = WithAttribute(start, kLinkAddress, target->second);
    }
    std::string end = EndTag(node);
    pugi::xml_node content = node;
    if (Is(node, "w:sdt")) {
      for (const char* part : {"w:sdtPr", "w:sdtEndPr"}) {
        if (pugi::xml_node props = node.child(part)) {
          start += NodeXml(props);
        }
      }
      content = node.child("w:sdtContent");
      start += content ? StartTag(content) : "<w:sdtContent>";
      end = "</w:sdtContent>" + end;
    } else if (pugi::xml_node props =
                   node.child(Is(node, "w:smartTag") ? "w:smartTagPr" : "w:customXmlPr")) {
      start += NodeXml(props);
    }
    if (field) {
      FlushText(paragraph);
      paragraph.AppendCharacter(kFieldStart, std::move(start));
    } else {
      AddMark(paragraph, std::move(start));
    }
    for (pugi::xml_node child : content.children()) {
      if (child.type() == pugi::node_element &&
          !IsAnyOf(child, {"w:smartTagPr", "w:customXmlPr"})) {
        ReadInline(child, paragraph);
      }
    }
    AbandonFieldCode(paragraph);
    if (field) {
      FlushText(paragraph);
      paragraph.AppendCharacter(kFieldEnd, std::move(end));
    } else {
      AddMark(paragraph, std::move(end));
    }
    return;
  }
  if (IsAnyOf(node, {"m:oMath", "m:oMathPara"})) {
    AbandonFieldCode(paragraph);
    FlushText(paragraph);
    paragraph.AppendObject(NodeXml(node));
    return;
  }
  // Bookmarks, comment anchors, deleted text and whatever else: kept where it is.
  AddItem(paragraph, node, NodeXml(node));
}

void TReader::ReadRun(const pugi::xml_node& r, TParagraph& paragraph) {
  pugi::xml_node rPr = r.child("w:rPr");
  const TCharFormat format{IsBold(rPr), rPr ? NodeXml(rPr) : std::string()};
  std::string text;
  auto flush = [&] {
    if (!text.empty()) {
      AddText(paragraph, text, format);
      text.clear();
    }
  };
  auto inRun = [&](const pugi::xml_node& child) {
    return "<w:r>" + format.PropsXml.Str() + NodeXml(child) + "</w:r>";
  };
  for (pugi::xml_node child : r.children()) {
    if (child.type() != pugi::node_element || Is(child, "w:rPr")) {
      continue;
    }
    if (FCodeDepth > 0 || Is(child, "w:fldChar")) {
      flush();
      ReadFieldPart(paragraph, child, inRun(child));
    } else if (Is(child, "w:t")) {
      AppendCharacters(text, ShownText(child));
    } else if (Is(child, "w:tab")) {
      text += '\t';
    } else if (Is(child, "w:cr") ||
               (Is(child, "w:br") &&
                (!child.attribute("w:type") ||
                 std::strcmp(child.attribute("w:type").value(), "textWrapping") == 0) &&
                !child.attribute("w:clear"))) {
      text += '\v';
    } else if (IsAnyOf(child, {"w:drawing", "w:pict", "mc:AlternateContent", "w:object"})) {
      flush();
      ReadDrawing(child, format.PropsXml, paragraph);
    } else if (Is(child, "w:ruby")) {
      flush();
      ReadRuby(child, format.PropsXml, paragraph);
    } else {
      flush();
      AddItem(paragraph, child, inRun(child));
    }
  }
  flush();
}

void TReader::ReadRuby(const pugi::xml_node& ruby, const std::string& runProps,
                       TParagraph& paragraph) {
  pugi::xml_node props = ruby.child("w:rubyPr");
  AddMark(paragraph, "<w:r>" + runProps + StartTag(ruby) + (props ? NodeXml(props) : ""));
  for (pugi::xml_node part : ruby.children()) {
    if (part.type() != pugi::node_element || part == props) {
      continue;
    }
    AddMark(paragraph, StartTag(part));
    for (pugi::xml_node node : part.children()) {
      if (node.type() == pugi::node_element) {
        ReadInline(node, paragraph);
      }
    }
    AbandonFieldCode(paragraph);
    AddMark(paragraph, EndTag(part));
  }
  AddMark(paragraph, EndTag(ruby) + "</w:r>");
}

void TReader::ReadFieldPart(TParagraph& paragraph, const pugi::xml_node& node, std::string xml) {
  const bool begin = Is(node, "w:fldChar") && HasValue(node, "w:fldCharType", "begin");
  const bool separate = Is(node, "w:fldChar") && HasValue(node, "w:fldCharType", "separate");
  const bool end = Is(node, "w:fldChar") && HasValue(node, "w:fldCharType", "end");
  if (FCodeDepth == 0) {
    if (begin) {
      FlushText(paragraph);
      FFieldCode = std::move(xml);
      FCodeDepth = 1;
    } else if (end && FOpenFields > 0) {
      --FOpenFields;
      FlushText(paragraph);
      paragraph.AppendCharacter(kFieldEnd, std::move(xml));
    } else {
      AddMark(paragraph, std::move(xml));  // a separator or an end without its field
    }
    return;
  }
  if (FCodeDepth == 1 && end) {
    // A field without a result.
    EndFieldCode(paragraph);
    paragraph.AppendCharacter(kFieldEnd, std::move(xml));
    return;
  }
  FFieldCode += xml;
  if (FCodeDepth == 1 && separate) {
    EndFieldCode(paragraph);
    ++FOpenFields;
  } else if (begin) {
    ++FCodeDepth;
  } else if (end) {
    --FCodeDepth;
  }
}

void TReader::EndFieldCode(TParagraph& paragraph) {
  paragraph.AppendCharacter(kFieldStart, std::move(FFieldCode));
  FFieldCode.clear();
  FCodeDepth = 0;
}

void TReader::AbandonFieldCode(TParagraph& paragraph) {
  if (FCodeDepth > 0) {
    paragraph.AppendMark(std::move(FFieldCode));
    FFieldCode.clear();
    FCodeDepth = 0;
  }
}

void TReader::ReadDrawing(const pugi::xml_node& node, const std::string& runProps,
                          TParagraph& paragraph) {
  AbandonFieldCode(paragraph);
  FlushText(paragraph);
  TShapeParts parts = FindShapeParts(node);
  if (parts.Boxes.empty()) {
    if (std::optional<TPicture> picture = ReadPicture(node)) {
      TShape& shape = paragraph.AppendShape("<w:r>" + runProps + NodeXml(node) + "</w:r>", false);
      shape.SetInline(!parts.Floating);
      shape.SetPicture(std::move(*picture));
      return;
    }
  }
  if (parts.Boxes.empty() && !parts.Floating) {
    paragraph.AppendObject("<w:r>" + runProps + NodeXml(node) + "</w:r>");
    return;
  }
  // The stories are read before their XML is replaced by the markers of the anchor; the
  // fields of a text box are its own.
  const int openFields = std::exchange(FOpenFields, 0);
  TShape& shape = paragraph.AppendShape({}, !parts.Group && !parts.Boxes.empty());
  if (parts.Group) {
    shape.MakeGroup();
  }
  for (const TTextBoxParts& box : parts.Boxes) {
    TShape& textBox = parts.Group ? shape.AddItem() : shape;
    ReadBlocks(box.TextContent, textBox.Story());
    PlaceLeftoverMarks(textBox.Story());
    textBox.SetTextWidthTwips(box.TextWidthTwips);
    FOpenFields = 0;
  }
  FOpenFields = openFields;
  shape.SetAnchorXml("<w:r>" + runProps + AnchorXml(node, parts) + "</w:r>");
}

void TReader::AddText(TParagraph& paragraph, const std::string& text, const TCharFormat& format) {
  if (!(FRun.Format == format)) {
    FlushText(paragraph);
    FRun.Format = format;
  }
  FRun.Text += text;
}

void TReader::AddMark(TParagraph& paragraph, std::string xml) {
  FlushText(paragraph);
  paragraph.AppendMark(std::move(xml));
}

void TReader::AddItem(TParagraph& paragraph, const pugi::xml_node& node, std::string xml) {
  if (FCodeDepth > 0) {
    FFieldCode += xml;
    return;
  }
  std::string character = CharacterOf(node);
  if (character.empty()) {
    AddMark(paragraph, std::move(xml));
  } else {
    FlushText(paragraph);
    paragraph.AppendCharacter(std::move(character), std::move(xml));
  }
}

void TReader::FlushText(TParagraph& paragraph) {
  if (!FRun.Text.empty()) {
    paragraph.AppendRun(std::move(FRun.Text), FRun.Format);
  }
  FRun = {};
}

void TReader::ReadTable(const pugi::xml_node& tbl, TTable& table) {
  TTableRead read;
  ReadTableParts(tbl, table, read);
  EndTable(table, read);
}

void TReader::ReadTableParts(const pugi::xml_node& tbl, TTable& table, TTableRead& read) {
  pugi::xml_node tblPr = tbl.child("w:tblPr");
  if (tblPr && !read.Props) {
    table.SetPropsXml(NodeXml(tblPr));
    read.Props = true;
  }
  pugi::xml_node tblGrid = tbl.child("w:tblGrid");
  if (tblGrid && !read.Grid) {
    std::vector<int64_t> grid;
    for (pugi::xml_node col : tblGrid.children("w:gridCol")) {
      grid.push_back(Clamped(col.attribute("w:w").value(), 0, kMaxTwips));
    }
    if (grid.empty()) {
      table.SetGridWithoutWidths(TTable::TGridWithoutWidths::Empty);
    }
    table.SetGridTwips(std::move(grid));
    read.Grid = true;
  }
  ReadRows(tbl, table);
}

void TReader::ReadRows(pugi::xml_node parent, TTable& table) {
  TLevel level(*this);
  for (pugi::xml_node node = parent.first_child(), next; node; node = next) {
    next = node.next_sibling();
    if (node.type() != pugi::node_element || IsAnyOf(node, {"w:tblPr", "w:tblGrid"})) {
      continue;
    }
    if (Is(node, "w:tr")) {
      TRow& row = table.AppendRow();
      std::string props;
      for (const char* part : {"w:tblPrEx", "w:trPr"}) {
        if (pugi::xml_node child = node.child(part)) {
          props += NodeXml(child);
        }
      }
      row.SetPropsXml(std::move(props));
      ReadCells(node, row);
    } else if (IsAnyOf(node, {"w:sdt", "w:customXml"})) {
      TRow* before = table.LastRow();
      ReadRows(Is(node, "w:sdt") ? node.child("w:sdtContent") : node, table);
      if (TRow* first = before ? before->Next() : table.FirstRow()) {
        first->EditWrappers().Before.insert(0, WrapperStart(node));
        table.LastRow()->EditWrappers().After += WrapperEnd(node);
      }
    } else if (IsRangeMark(node)) {
      KeepMark(node);
    }
    parent.remove_child(node);
  }
}

void TReader::ReadCells(const pugi::xml_node& parent, TRow& row) {
  TLevel level(*this);
  for (pugi::xml_node node : parent.children()) {
    if (node.type() != pugi::node_element) {
      continue;
    }
    if (Is(node, "w:tc")) {
      TCell& cell = row.AppendCell();
      if (pugi::xml_node tcPr = node.child("w:tcPr")) {
        cell.SetPropsXml(NodeXml(tcPr));
        TCellMerge merge;
        if (pugi::xml_node span = tcPr.child("w:gridSpan")) {
          merge.GridSpan =
              static_cast<int>(Clamped(span.attribute("w:val").value(), 1, kMaxColumns));
        }
        if (pugi::xml_node vMerge = tcPr.child("w:vMerge")) {
          merge.VMerge = std::strcmp(vMerge.attribute("w:val").value(), "restart") == 0
                             ? TVMerge::Restart
                             : TVMerge::Continue;
        }
        cell.SetMerge(merge);
      }
      ReadBlocks(node, cell);
      PlaceLeftoverMarks(cell);
    } else if (IsAnyOf(node, {"w:sdt", "w:customXml"})) {
      const size_t first = row.Cells().size();
      ReadCells(Is(node, "w:sdt") ? node.child("w:sdtContent") : node, row);
      const size_t count = row.Cells().size();
      if (count > first) {
        TRowWrappers& wrappers = row.EditWrappers();
        wrappers.CellsBefore.resize(count);
        wrappers.CellsAfter.resize(count);
        wrappers.CellsBefore[first].insert(0, WrapperStart(node));
        wrappers.CellsAfter[count - 1] += WrapperEnd(node);
      }
    } else if (IsRangeMark(node)) {
      KeepMark(node);
    }
  }
}

// The main document part named by the package's relationships.
std::string MainPartOf(const TOpcPackage& parts) {
  for (const TRelationship& rel : parts.Relationships("")) {
    if (IsOfType(rel, "/officeDocument")) {
      return TOpcPackage::ResolveTarget("", rel.Target);
    }
  }
  return kMainPart;
}

}  // namespace

TLinkTargets LinkTargets(const TOpcPackage& parts, const std::string& part) {
  TLinkTargets links;
  constexpr std::string_view kHyperlink = "/hyperlink";
  for (const TRelationship& relationship : parts.Relationships(part)) {
    if (std::string_view(relationship.Type).ends_with(kHyperlink))
      links.emplace(relationship.Id, relationship.Target);
  }
  return links;
}

void ReadContent(pugi::xml_node parent, TBlockContainer& container, const std::string& fileName,
                 const TLinkTargets& links) {
  TReader reader(fileName, links);
  reader.ReadBlocks(parent, container);
  reader.PlaceLeftoverMarks(container);
}

void ReadEntry(pugi::xml_node entry, TStory& notes, const std::string& fileName,
               const TLinkTargets& links) {
  TReader reader(fileName, links);
  const TBlock* before = notes.Last();
  reader.AddPendingMark(kEntryStart + StartTag(entry));
  reader.ReadBlocks(entry, notes);
  if (notes.Last() == before) {
    notes.AppendParagraph();
  }
  reader.PlaceLeftoverMarks(notes);
}

struct TBodyReader::TImpl {
  TImpl(const std::string& fileName, TStory& main, TLinkTargets links)
      : Links(std::move(links)), Reader(fileName, Links), Main(main) {}
  TLinkTargets Links;
  TReader Reader;
  TStory& Main;
  TTable* Table = nullptr;  // the table being read
  TTableRead Read;
};

TBodyReader::TBodyReader(const std::string& fileName, TStory& main, TLinkTargets links)
    : FImpl(std::make_unique<TImpl>(fileName, main, std::move(links))) {}

TBodyReader::~TBodyReader() = default;

void TBodyReader::Blocks(pugi::xml_node parent) {
  FImpl->Reader.ReadBlocks(parent, FImpl->Main);
}

void TBodyReader::TablePart(pugi::xml_node tbl, bool opens, bool closes) {
  if (opens) {
    FImpl->Table = &FImpl->Reader.AppendTable(FImpl->Main);
    FImpl->Read = {};
  }
  FImpl->Reader.ReadTablePart(tbl, *FImpl->Table, FImpl->Read);
  if (closes) {
    EndTable(*FImpl->Table, FImpl->Read);
  }
}

void TBodyReader::Finish() {
  FImpl->Reader.PlaceLeftoverMarks(FImpl->Main);
}

namespace {

void ReadPackage(const std::shared_ptr<TZipSource>& source, TDocument& document) {
  const std::string& fileName = source->FileName();
  TOpcPackage parts = TOpcPackage::Read(source);
  if (parts.Has(TOpcPackage::RelationshipsPart(""))) {
    pugi::xml_document rels;
    LoadXml(rels, parts.Data(TOpcPackage::RelationshipsPart("")), fileName, "_rels/.rels");
  }
  std::string mainPart = MainPartOf(parts);
  if (!parts.Has(mainPart)) {
    FailRead(fileName, "the file is not a Word document (it holds no " + mainPart + ")");
  }
  pugi::xml_document frame;
  uint32_t drawingIds = ReadMainPart(parts, mainPart, fileName, document, frame);
  if (!SameText(mainPart, kMainPart) && parts.Has(kMainPart)) {
    // Not inflated so far: counted against the zip limits now, and looked at as the other
    // parts were.
    const std::string& unused = parts.Data(kMainPart);
    TDoctypeWatch start;
    start.Add(unused.data(), unused.size());
    if (start.Found()) {
      FailDoctype(fileName, kMainPart);
    }
  }
  ReadOtherParts(parts, mainPart, fileName, document);
  // The parts of the other stories are held by now.
  for (const TZipEntry& part : parts.Entries()) {
    if (!part.Source)
      drawingIds = std::max(drawingIds, LargestDrawingId(part.Data));
  }
  document.SetPackage(MakePackage(std::move(parts), mainPart, frame, drawingIds));
  document.Normalize();
  NoteStoriesAsRead(document);
}

}  // namespace

void ReadDocx(const std::string& bytes, const std::string& fileName, TDocument& document) {
  ReadPackage(TZipSource::FromBytes(bytes, fileName), document);
}

void ReadDocxFile(const std::string& path, const std::string& fileName, TDocument& document) {
  ReadPackage(TZipSource::OpenFile(path, fileName), document);
}

}  // namespace merivo::wordproc
