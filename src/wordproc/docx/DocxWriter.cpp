#include <merivo/wordproc/docx/DocxWriter.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include <merivo/wordproc/docx/AddedParts.h>
#include <merivo/wordproc/docx/BlockMarks.h>
#include <merivo/wordproc/docx/DefinitionsXml.h>
#include <merivo/wordproc/docx/Deflate.h>
#include <merivo/wordproc/docx/Package.h>
#include <merivo/wordproc/docx/PictureXml.h>
#include <merivo/wordproc/docx/RunProps.h>
#include <merivo/wordproc/docx/SafeXml.h>
#include <merivo/wordproc/docx/ShapeXml.h>
#include <merivo/wordproc/docx/StoryParts.h>
#include <merivo/wordproc/docx/XmlText.h>
#include <merivo/wordproc/docx/Zip.h>
#include <merivo/wordproc/edit/Hyperlinks.h>
#include <merivo/wordproc/model/Document.h>
#include <merivo/wordproc/model/Notes.h>

namespace merivo::wordproc {

namespace {

// The position of the first element of the given name in a fragment, or npos.
size_t FindElement(const std::string& xml, const std::string& name) {
  const std::string open = "<" + name;
  for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
    const char next = at + open.size() < xml.size() ? xml[at + open.size()] : '\0';
    if (next == ' ' || next == '/' || next == '>') {
      return at;
    }
  }
  return std::string::npos;
}

// Inserts xml into an element's XML (given with its name) before the first of the child
// elements named in `before`, or at its end; a self-closed element is opened for it.
std::string InsertInto(const std::string& element, const std::string& name, const std::string& xml,
                       const std::vector<std::string>& before) {
  std::string result = element;
  if (result.size() >= 2 && result.compare(result.size() - 2, 2, "/>") == 0) {
    result.erase(result.size() - 2);
    while (!result.empty() && result.back() == ' ') {
      result.pop_back();
    }
    result += "></" + name + ">";
  }
  size_t at = result.size() - name.size() - 3;
  for (const std::string& child : before) {
    at = std::min(at, FindElement(result, child));
  }
  result.insert(at, xml);
  return result;
}

// Removes the elements of the given name (self-closed or with content) from a cell's
// properties, leaving those of a recorded change (w:tcPrChange) as they were.
void RemoveElement(std::string& xml, const std::string& name) {
  for (size_t at = FindElement(xml, name); at != std::string::npos; at = FindElement(xml, name)) {
    if (at > FindElement(xml, "w:tcPrChange")) {
      return;
    }
    size_t end = xml.find('>', at);
    if (end == std::string::npos) {
      return;
    }
    if (xml[end - 1] != '/') {
      const size_t close = xml.find("</" + name + ">", end);
      end = close == std::string::npos ? end : close + name.size() + 2;
    }
    xml.erase(at, end - at + 1);
  }
}

// Drawings stand in a run; the reader keeps them with theirs, drawings made elsewhere
// come without one.
bool NeedsRun(const std::string& xml) {
  for (const char* name : {"w:drawing", "w:pict", "mc:AlternateContent", "w:object"}) {
    if (FindElement(xml, name) == 0) {
      return true;
    }
  }
  return false;
}

void AppendInRun(std::string& out, const std::string& xml) {
  const bool wrap = NeedsRun(xml);
  if (wrap) {
    out += "<w:r>";
  }
  out += xml;
  if (wrap) {
    out += "</w:r>";
  }
}

TCellMerge MergeOf(const std::string& cellProps) {
  TCellMerge merge;
  if (auto span = FindAttribute(cellProps, "w:gridSpan", "w:val")) {
    merge.GridSpan = std::max(1, std::atoi(span->c_str()));
  }
  bool hasVMerge = false;
  auto vMerge = FindAttribute(cellProps, "w:vMerge", "w:val", &hasVMerge);
  if (hasVMerge) {
    merge.VMerge = vMerge && *vMerge == "restart" ? TVMerge::Restart : TVMerge::Continue;
  }
  return merge;
}

// How much written XML the main part's writer holds before it is compressed.
constexpr size_t kWrittenChunk = size_t(1) << 20;

// Property XML worked out from the shared fragments it is made of (told apart by their
// addresses: the model's equal fragments are one string) and a few plain values, each
// distinct combination once: the cells, paragraphs and runs of a long table carry the
// same few.
class TPropsMemo {
 public:
  using TKey = std::array<uintptr_t, 4>;

  static uintptr_t Of(const std::string& fragment) {
    return reinterpret_cast<uintptr_t>(&fragment);
  }

  // The XML of key, made by make() the first time. The last found for the key's first
  // part (a kind of property and a flag) is looked at before the table: runs of a table
  // mostly carry what the one before them did.
  template <typename TMake>
  const std::string& Get(const TKey& key, const TMake& make) {
    TRecent& recent = FRecent[key[0] % FRecent.size()];
    if (recent.Xml && recent.Key == key)
      return *recent.Xml;
    auto found = FMemo.find(key);
    if (found == FMemo.end()) {
      // A document whose properties hardly repeat gains nothing from more.
      if (FMemo.size() >= kMaxEntries) {
        FMemo.clear();
        FRecent.fill({});
      }
      found = FMemo.emplace(key, make()).first;
    }
    recent = {key, &found->second};
    return found->second;
  }

 private:
  struct THash {
    size_t operator()(const TKey& key) const {
      uint64_t hash = 0;
      for (const uintptr_t part : key)
        hash = (hash ^ part) * 0x9E3779B97F4A7C15ull;
      return static_cast<size_t>(hash ^ (hash >> 29));
    }
  };
  struct TRecent {
    TKey Key{};
    const std::string* Xml = nullptr;
  };
  static constexpr size_t kMaxEntries = 4096;
  std::unordered_map<TKey, std::string, THash> FMemo;
  std::array<TRecent, 8> FRecent{};
};

class TWriter {
 public:
  // deflater: where the output goes in pieces as it grows; without one it stays in out.
  // media: where the images of new and changed pictures of the part go; without it
  // pictures are written as read.
  TWriter(std::string& out, int64_t textWidth, TDeflater* deflater = nullptr,
          TMediaParts* media = nullptr, std::string part = std::string())
      : FOut(out),
        FTextWidth(textWidth),
        FDeflater(deflater),
        FMedia(media),
        FPart(std::move(part)) {}

  void Blocks(const TBlockContainer& container, int64_t width);
  // The entries of a notes story, each block in the entry whose start it holds or
  // follows.
  void Entries(const TBlockContainer& story, int64_t width);

 private:
  void Block(const TBlock& block, int64_t width);
  void Paragraph(const TParagraph& paragraph);
  // Writes a mark's XML when the elements it closes are the innermost open ones of
  // `open`, and notes what it leaves open; otherwise (its counterpart went with deleted
  // text) writes nothing.
  void Balanced(std::string_view xml, std::vector<std::string>& open);
  // A hyperlink's start as the file holds it: with the relationship it was read with, or
  // with one made for the address given to it in this layer.
  std::string LinkStart(const std::string& xml);
  static void CloseAll(std::string& out, std::vector<std::string>& open);
  // The paragraph's start tag, with its identifiers the first time they are written.
  void ParagraphStart(const TParagraph& paragraph);
  void ParagraphProps(const TParagraph& paragraph);
  void Text(std::string_view text, const TCharFormat& format);
  void Shape(const TShape& shape);
  void Table(const TTable& table, int64_t width);
  void CellProps(const TCell& cell);
  std::string CellPropsXml(const TCell& cell) const;
  // Hands the output written so far to the deflater once it has grown to a chunk.
  void Flush();

  enum TPropsKind : uintptr_t { kParagraphProps, kRunProps, kCellProps };

  std::string& FOut;
  int64_t FTextWidth;
  TDeflater* FDeflater;
  TMediaParts* FMedia;
  std::string FPart;
  std::vector<std::string> FOpen;       // elements opened by marks in the current paragraph
  std::vector<std::string> FBlockOpen;  // elements opened by block marks in the container
  TPropsMemo FProps;
  // The paragraph identifiers written in the part, shared with the writers of its text boxes.
  std::shared_ptr<std::unordered_set<uint32_t>> FParaIds =
      std::make_shared<std::unordered_set<uint32_t>>();
};

void TWriter::Blocks(const TBlockContainer& container, int64_t width) {
  std::vector<std::string> outer;
  outer.swap(FBlockOpen);
  for (const auto& block : container.Blocks()) {
    Block(*block, width);
  }
  CloseAll(FOut, FBlockOpen);
  FBlockOpen.swap(outer);
}

void TWriter::Block(const TBlock& block, int64_t width) {
  if (const TParagraph* paragraph = block.AsParagraph()) {
    Paragraph(*paragraph);
  } else {
    Table(*block.AsTable(), width);
  }
  Flush();
}

// The element name of a start tag.
std::string ElementOf(std::string_view tag) {
  const size_t end = tag.find_first_of(" \t\r\n/>", 1);
  return std::string(tag.substr(1, end - 1));
}

void TWriter::Entries(const TBlockContainer& story, int64_t width) {
  std::string open;     // the element of the entry being written
  std::string pending;  // blocks before the first entry's start, for that entry
  auto close = [&] {
    if (!open.empty()) {
      CloseAll(FOut, FBlockOpen);
      FOut += "</" + open + ">";
      open.clear();
    }
  };
  for (const auto& block : story.Blocks()) {
    const auto starts = EntryStartsIn(*block);
    if (!starts.empty()) {
      close();
      // Entries whose text has merged into one block: all but the last stay empty.
      for (size_t i = 0; i < starts.size(); ++i) {
        const std::string_view tag = EntryTag(starts[i].first->Items()[starts[i].second]);
        FOut += tag;
        if (i + 1 < starts.size()) {
          FOut += "<w:p/></" + ElementOf(tag) + ">";
        } else {
          open = ElementOf(tag);
        }
      }
      FOut += pending;
      pending.clear();
    }
    if (open.empty()) {
      std::string written;
      written.swap(FOut);
      Block(*block, width);
      written.swap(FOut);
      pending += written;
    } else {
      Block(*block, width);
    }
  }
  close();
}

void TWriter::Flush() {
  if (FDeflater && FOut.size() >= kWrittenChunk) {
    KeepXmlChars(FOut);
    FDeflater->Add(FOut);
    FOut.clear();
  }
}

void TWriter::CloseAll(std::string& out, std::vector<std::string>& open) {
  while (!open.empty()) {
    out += "</" + open.back() + ">";
    open.pop_back();
  }
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Whether a text item and the one after it can be written as one run: both text of one
// format.
bool JoinsNext(const TInline& item, const TInline& next) {
  return next.Kind() == TInlineKind::Text && !item.Text.empty() && !next.Text.empty() &&
         next.Format == item.Format;
}

void TWriter::Paragraph(const TParagraph& paragraph) {
  for (const TInline& item : paragraph.Items()) {
    if (item.Kind() == TInlineKind::Mark && StartsWith(item.Xml(), kBlockBefore)) {
      Balanced(std::string_view(item.Xml()).substr(std::strlen(kBlockBefore)), FBlockOpen);
    }
  }
  ParagraphStart(paragraph);
  ParagraphProps(paragraph);
  std::vector<std::string> outer;
  outer.swap(FOpen);
  const std::span<const TInline> items = paragraph.Items();
  // A paragraph with more text than a piece holds it in pieces, which are one run with
  // the text of their format around them.
  size_t bytes = 0;
  for (const TInline& item : items)
    bytes += item.Text.size();
  const bool join = bytes > TParagraph::kLongRun;
  for (size_t i = 0; i < items.size(); ++i) {
    const TInline& item = items[i];
    switch (item.Kind()) {
      case TInlineKind::Text:
        if (join && i + 1 < items.size() && JoinsNext(item, items[i + 1])) {
          std::string text(item.Text);
          for (; i + 1 < items.size() && JoinsNext(items[i], items[i + 1]); ++i)
            text += items[i + 1].Text;
          Text(text, item.Format);
        } else {
          Text(item.Text, item.Format);
        }
        break;
      case TInlineKind::Character:
        Balanced(item.Xml(), FOpen);
        break;
      case TInlineKind::Mark:
        if (IsLinkStart(item)) {
          Balanced(LinkStart(item.Xml()), FOpen);
        } else if (!StartsWith(item.Xml(), kBlockBefore) && !StartsWith(item.Xml(), kBlockAfter) &&
                   !IsEntryStart(item)) {
          Balanced(item.Xml(), FOpen);
        }
        break;
      case TInlineKind::Object:
        AppendInRun(FOut, item.Xml());
        break;
      case TInlineKind::Shape:
        Shape(*item.Shape());
        break;
    }
  }
  // Containers whose end was deleted with the text close with the paragraph.
  CloseAll(FOut, FOpen);
  FOpen.swap(outer);
  FOut += "</w:p>";
  for (const TInline& item : paragraph.Items()) {
    if (item.Kind() == TInlineKind::Mark && StartsWith(item.Xml(), kBlockAfter)) {
      Balanced(std::string_view(item.Xml()).substr(std::strlen(kBlockAfter)), FBlockOpen);
    }
  }
}

void TWriter::ParagraphStart(const TParagraph& paragraph) {
  // An identifier another paragraph of the part has taken already (a copy's) is left out.
  const uint32_t paraId = paragraph.ParaId();
  if (paraId == 0 || !FParaIds->insert(paraId).second) {
    FOut += "<w:p>";
    return;
  }
  char start[64];
  const int size =
      std::snprintf(start, sizeof start, "<w:p w14:paraId=\"%08X\"", static_cast<unsigned>(paraId));
  FOut.append(start, static_cast<size_t>(size));
  if (const uint32_t textId = paragraph.TextId()) {
    const int more =
        std::snprintf(start, sizeof start, " w14:textId=\"%08X\"", static_cast<unsigned>(textId));
    FOut.append(start, static_cast<size_t>(more));
  }
  FOut += '>';
}

void TWriter::ParagraphProps(const TParagraph& paragraph) {
  const TCharFormat& mark = paragraph.MarkFormat();
  const std::string& props = paragraph.PropsXml();
  FOut += FProps.Get({kParagraphProps * 2 + mark.Bold, TPropsMemo::Of(props),
                      TPropsMemo::Of(mark.PropsXml), TPropsMemo::Of(paragraph.SectionPropsXml())},
                     [&] {
                       const std::string inner =
                           RunPropsWithBold(mark.PropsXml, mark.Bold) + paragraph.SectionPropsXml();
                       if (inner.empty())
                         return props;
                       if (props.empty())
                         return "<w:pPr>" + inner + "</w:pPr>";
                       return InsertInto(props, "w:pPr", inner, {"w:pPrChange"});
                     });
}

void TWriter::Text(std::string_view text, const TCharFormat& format) {
  FOut += "<w:r>";
  FOut += FProps.Get({kRunProps * 2 + format.Bold, TPropsMemo::Of(format.PropsXml), 0, 0},
                     [&] { return RunPropsWithBold(format.PropsXml, format.Bold); });
  size_t start = 0;
  while (start < text.size()) {
    // Tabs and line breaks are elements of their own.
    const size_t stop =
        static_cast<size_t>(std::find_if(text.begin() + start, text.end(),
                                         [](char c) { return c == '\t' || c == '\v'; }) -
                            text.begin());
    const size_t end = stop == text.size() ? std::string_view::npos : stop;
    if (stop > start) {
      const bool keepSpace = text[start] == ' ' || text[stop - 1] == ' ' || text[start] == '\n' ||
                             text[stop - 1] == '\n';
      FOut += keepSpace ? "<w:t xml:space=\"preserve\">" : "<w:t>";
      AppendXmlText(FOut, text.substr(start, stop - start));
      FOut += "</w:t>";
    }
    if (end == std::string_view::npos) {
      break;
    }
    FOut += text[end] == '\t' ? "<w:tab/>" : "<w:br/>";
    start = end + 1;
  }
  FOut += "</w:r>";
}

void TWriter::Balanced(std::string_view xml, std::vector<std::string>& open) {
  TTagBalance balance = TagBalance(xml);
  if (balance.Closes.size() > open.size() ||
      !std::equal(balance.Closes.begin(), balance.Closes.end(), open.rbegin())) {
    return;
  }
  open.resize(open.size() - balance.Closes.size());
  open.insert(open.end(), balance.Opens.begin(), balance.Opens.end());
  FOut += xml;
}

std::string TWriter::LinkStart(const std::string& xml) {
  std::string written = WithAttribute(xml, kLinkAddress, "");
  const std::string address = LinkAddress(xml);
  if (!address.empty() && FMedia && written.find(" r:id=\"") == std::string::npos)
    written = WithAttribute(written, "r:id", FMedia->LinkId(FPart, address));
  return written;
}

void TWriter::Shape(const TShape& shape) {
  const std::string& anchor = shape.AnchorXml();
  if (!shape.HasText() && !shape.IsGroup()) {
    const TPicture* picture = shape.Picture();
    if (picture && picture->Changed && FMedia) {
      FOut += FMedia->PictureRunXml(shape, FPart);
    } else {
      AppendInRun(FOut, anchor);
    }
    return;
  }
  // The XML of each story by the marker that stands for it in the anchor.
  std::map<std::string, std::string, std::less<>> stories;
  auto write = [&](const TShape& textBox, std::string marker) {
    std::string& story = stories[std::move(marker)];
    TWriter inner(story, textBox.TextWidthTwips() > 0 ? textBox.TextWidthTwips() : FTextWidth,
                  nullptr, FMedia, FPart);
    inner.FParaIds = FParaIds;
    inner.Blocks(textBox.Story(), inner.FTextWidth);
  };
  if (shape.IsGroup()) {
    for (size_t i = 0; i < shape.Items().size(); ++i) {
      write(*shape.Items()[i], ItemStoryMarker(i));
    }
  } else {
    write(shape, kStoryMarker);
  }
  const bool wrap = NeedsRun(anchor);
  if (wrap) {
    FOut += "<w:r>";
  }
  const std::string_view markerStart = std::string_view(kStoryMarker).substr(0, 16);
  size_t start = 0;
  for (size_t at = anchor.find(markerStart); at != std::string::npos;
       at = anchor.find(markerStart, start)) {
    const size_t end = anchor.find("-->", at);
    if (end == std::string::npos) {
      break;
    }
    FOut.append(anchor, start, at - start);
    const std::string_view marker = std::string_view(anchor).substr(at, end + 3 - at);
    const auto story = stories.find(marker);
    FOut += story != stories.end() ? std::string_view(story->second) : marker;
    start = end + 3;
  }
  FOut.append(anchor, start, std::string::npos);
  if (wrap) {
    FOut += "</w:r>";
  }
}

void TWriter::Table(const TTable& table, int64_t width) {
  Balanced(table.BeforeXml(), FBlockOpen);
  FOut += "<w:tbl>";
  // The schema asks for the element; a table read without one gets no properties.
  FOut += table.PropsXml().empty() ? std::string_view("<w:tblPr/>")
                                   : std::string_view(table.PropsXml());
  std::vector<int64_t> grid = table.GridTwips();
  if (grid.empty() && table.GridWithoutWidths() == TTable::TGridWithoutWidths::WorkedOut) {
    size_t columns = 1;
    for (const auto& row : table.Rows()) {
      size_t count = 0;
      for (const auto& cell : row->Cells()) {
        count += cell->Merge().GridSpan;
      }
      columns = std::max(columns, count);
    }
    grid.assign(columns, width / static_cast<int64_t>(columns));
  }
  if (!grid.empty()) {
    FOut += "<w:tblGrid>";
    for (int64_t column : grid) {
      FOut += "<w:gridCol w:w=\"" + std::to_string(column) + "\"/>";
    }
    FOut += "</w:tblGrid>";
  } else if (table.GridWithoutWidths() == TTable::TGridWithoutWidths::Empty) {
    FOut += "<w:tblGrid/>";
  }
  std::vector<std::string> rowsOpen;  // elements opened around rows
  const auto rowsEnd = table.Rows().end();
  for (auto rowAt = table.Rows().begin(); rowAt != rowsEnd; ++rowAt) {
    const auto& row = *rowAt;
    // The rows and cells of a filled table lie scattered in memory: while a row is
    // written, the next row's first cell and the row after that are fetched (the next row
    // was at the row before).
    if (auto next = std::next(rowAt); next != rowsEnd) {
      __builtin_prefetch((*next)->Cells().front().get());
      __builtin_prefetch(std::next(next)->get());
    }
    const TRowWrappers* wrappers = row->Wrappers();
    if (wrappers) {
      Balanced(wrappers->Before, rowsOpen);
    }
    FOut += "<w:tr>";
    FOut += row->PropsXml();
    std::vector<std::string> cellsOpen;  // elements opened around cells
    size_t column = 0;
    size_t index = 0;
    const auto cellsEnd = row->Cells().end();
    for (auto cellAt = row->Cells().begin(); cellAt != cellsEnd; ++cellAt) {
      const auto& cell = *cellAt;
      if (auto next = std::next(cellAt); next != cellsEnd) {
        __builtin_prefetch((*next)->Blocks().front().get());
        __builtin_prefetch(std::next(next)->get());
      }
      if (wrappers && index < wrappers->CellsBefore.size()) {
        Balanced(wrappers->CellsBefore[index], cellsOpen);
      }
      int64_t cellWidth = 0;
      for (int span = 0; span < cell->Merge().GridSpan && column < grid.size(); ++span) {
        cellWidth += grid[column++];
      }
      FOut += "<w:tc>";
      CellProps(*cell);
      Blocks(*cell, cellWidth > 0 ? cellWidth : width);
      FOut += "</w:tc>";
      if (wrappers && index < wrappers->CellsAfter.size()) {
        Balanced(wrappers->CellsAfter[index], cellsOpen);
      }
      ++index;
    }
    CloseAll(FOut, cellsOpen);
    FOut += "</w:tr>";
    if (wrappers) {
      Balanced(wrappers->After, rowsOpen);
    }
    Flush();
  }
  CloseAll(FOut, rowsOpen);
  FOut += "</w:tbl>";
  Balanced(table.AfterXml(), FBlockOpen);
}

void TWriter::CellProps(const TCell& cell) {
  const TCellMerge& merge = cell.Merge();
  const int64_t width = cell.WidthTwips().value_or(-1);
  FOut +=
      FProps.Get({kCellProps * 2, TPropsMemo::Of(cell.PropsXml()),
                  static_cast<uintptr_t>(merge.GridSpan) * 4 + static_cast<uintptr_t>(merge.VMerge),
                  static_cast<uintptr_t>(width)},
                 [&] { return CellPropsXml(cell); });
}

std::string TWriter::CellPropsXml(const TCell& cell) const {
  const std::string& props = cell.PropsXml();
  const TCellMerge& merge = cell.Merge();
  if (!cell.WidthTwips() && MergeOf(props) == merge)
    return props;
  std::string xml = props.empty() ? "<w:tcPr/>" : props;
  RemoveElement(xml, "w:gridSpan");
  RemoveElement(xml, "w:vMerge");
  if (cell.WidthTwips()) {
    RemoveElement(xml, "w:tcW");
  }
  // In the order the schema gives: tcW, gridSpan, hMerge, vMerge, then the rest.
  static const std::vector<std::string> afterVMerge{
      "w:tcBorders", "w:shd",       "w:noWrap",    "w:tcMar",   "w:textDirection",
      "w:tcFitText", "w:vAlign",    "w:hideMark",  "w:headers", "w:cellIns",
      "w:cellDel",   "w:cellMerge", "w:tcPrChange"};
  std::vector<std::string> following = afterVMerge;
  if (merge.VMerge != TVMerge::None) {
    xml = InsertInto(
        xml, "w:tcPr",
        merge.VMerge == TVMerge::Restart ? "<w:vMerge w:val=\"restart\"/>" : "<w:vMerge/>",
        following);
  }
  following.insert(following.begin(), {"w:hMerge", "w:vMerge"});
  if (merge.GridSpan > 1) {
    xml = InsertInto(xml, "w:tcPr",
                     "<w:gridSpan w:val=\"" + std::to_string(merge.GridSpan) + "\"/>", following);
  }
  following.insert(following.begin(), "w:gridSpan");
  if (cell.WidthTwips()) {
    xml = InsertInto(xml, "w:tcPr",
                     "<w:tcW w:w=\"" + std::to_string(*cell.WidthTwips()) + "\" w:type=\"dxa\"/>",
                     following);
  }
  return xml != "<w:tcPr></w:tcPr>" ? xml : std::string();
}

}  // namespace

void WriteDocx(const TDocument& document, const std::string& fileName, const TByteSink& write) {
  std::shared_ptr<TPackage> package =
      document.Package() ? document.Package() : NewDocumentPackage();
  // The main part is compressed as it is written, so that a large document's XML is
  // never held whole.
  TDeflater deflater(fileName);
  TMediaParts media(package->Parts(), package->DrawingIds());
  std::string xml = package->DocumentHead();
  xml.reserve(kWrittenChunk + (kWrittenChunk >> 2));
  TWriter writer(xml, document.TextWidthTwips(), &deflater, &media, package->MainPart());
  writer.Blocks(document.Main(), document.TextWidthTwips());
  xml += document.SectionPropsXml();
  xml += package->DocumentTail();
  KeepXmlChars(xml);
  deflater.Add(xml);
  const TZipEntry main = deflater.Finish(package->MainPart());

  std::vector<TZipEntry> changed = ChangedOtherParts(document, package->Parts(), fileName, media);
  TAddedParts added(document, package->Parts(), package->MainPart(), fileName);
  added.WriteStories(media, changed);
  AddDefinitionParts(document, *package, media);
  for (TZipEntry& entry : media.Entries()) {
    changed.push_back(std::move(entry));
  }
  added.Finish(changed);
  std::vector<const TZipEntry*> entries;
  std::vector<bool> placed(changed.size(), false);
  bool written = false;
  for (const TZipEntry& part : package->Parts().Entries()) {
    const bool isMain = part.Name == main.Name;
    const TZipEntry* entry = isMain ? &main : &part;
    for (size_t i = 0; i < changed.size(); ++i) {
      if (changed[i].Name == part.Name) {
        entry = &changed[i];
        placed[i] = true;
      }
    }
    entries.push_back(entry);
    written = written || isMain;
  }
  if (!written) {
    entries.push_back(&main);
  }
  // New parts: the images and the relationship parts of parts that had none.
  for (size_t i = 0; i < changed.size(); ++i) {
    if (!placed[i]) {
      entries.push_back(&changed[i]);
    }
  }
  WriteZip(entries, fileName, write);
}

std::string WriteDocx(const TDocument& document, const std::string& fileName) {
  std::string bytes;
  WriteDocx(document, fileName, [&](std::string_view data) { bytes += data; });
  return bytes;
}

std::string StoryXml(const TDocument& document, const TStory& story, TMediaParts* media,
                     const std::string& part) {
  std::string xml;
  TWriter writer(xml, document.TextWidthTwips(), nullptr, media, part);
  const TStoryKind kind = story.Kind();
  if (kind == TStoryKind::Footnotes || kind == TStoryKind::Endnotes ||
      kind == TStoryKind::Comments) {
    writer.Entries(story, document.TextWidthTwips());
  } else {
    writer.Blocks(story, document.TextWidthTwips());
  }
  return xml;
}

}  // namespace merivo::wordproc
