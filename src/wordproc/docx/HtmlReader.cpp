/*
 * Walks a parsed HTML tree once, depth first, and builds document blocks as it goes. Elements
 * change the marks, the paragraph properties, the list or the container for their content and put
 * them back afterwards, while text gathers in FText until it is flushed as a run. A paragraph is
 * begun when something needs one, and has to be ended before the container or the paragraph
 * properties change. The blocks grow in a scratch cell and move from there into the fragment;
 * styles and lists go straight to the target document.
 */
#include <merivo/wordproc/docx/HtmlReader.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>

#include <merivo/framework/Html.h>
#include <merivo/wordproc/docx/DefinitionsXml.h>
#include <merivo/wordproc/docx/RunProps.h>
#include <merivo/wordproc/edit/Fragment.h>
#include <merivo/wordproc/edit/Hyperlinks.h>
#include <merivo/wordproc/edit/TableEdit.h>
#include <merivo/wordproc/model/Document.h>
#include <merivo/wordproc/model/NodeMemory.h>

namespace merivo::wordproc {

namespace {

using TStyle = TAddedDefinitions::TStyle;
using TLevel = TAddedDefinitions::TLevel;

// Elements that stand as blocks of their own: what comes before and after them are
// paragraphs apart.
bool IsBlockElement(const std::string& name) {
  // Node tests headings, lists, items inside a list and tables before it asks here, so an li
  // counts as a plain block just where it stands outside a list.
  static const char* const kBlocks[] = {
      "p",     "div",     "blockquote", "pre",     "section",  "article",    "header",  "footer",
      "main",  "nav",     "aside",      "address", "figure",   "figcaption", "dl",      "dt",
      "dd",    "hr",      "center",     "form",    "fieldset", "details",    "summary", "li",
      "ul",    "ol",      "table",      "tr",      "td",       "th",         "thead",   "tbody",
      "tfoot", "caption", "h1",         "h2",      "h3",       "h4",         "h5",      "h6"};
  return std::any_of(std::begin(kBlocks), std::end(kBlocks),
                     [&](const char* block) { return name == block; });
}

// A non-breaking space is two other bytes in UTF-8, so it is not blank and survives the
// collapsing.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The formatting the HTML marks around a text.
struct TMarks {
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Strike = false;
  // 1 superscript, 2 subscript.
  int VerticalAlign = 0;
  bool Link = false;

  // Format caches by this key, so a new mark has to be added here too, or two different formats
  // would share one entry.
  auto Key() const {
    return std::array<int, 6>{Bold, Italic, Underline, Strike, VerticalAlign, Link};
  }
};

class THtmlReader {
 public:
  THtmlReader(TDocument& into, const TInsertionPlace& place)
      : FInto(into), FPlace(place), FProps(place.ParagraphProps) {}

  std::shared_ptr<TFragment> Read(const THtmlNode& body) {
    auto content = NewNode<TCell>();
    FContainer = content.get();
    Children(body, TMarks());
    EndParagraph();
    auto fragment = std::make_shared<TFragment>();
    while (TBlock* block = content->First())
      fragment->Blocks.push_back(content->Remove(*block));
    const TParagraph* only =
        fragment->Blocks.size() == 1 ? fragment->Blocks.front()->AsParagraph() : nullptr;
    // A heading or list item standing alone has properties of its own, so it differs from the
    // place and keeps its paragraph mark.
    const bool inlineText = only && only->PropsXml() == FPlace.ParagraphProps.Str();
    fragment->EndsWithMark =
        !fragment->Blocks.empty() && fragment->Blocks.back()->AsParagraph() && !inlineText;
    return fragment;
  }

 private:
  void Children(const THtmlNode& node, const TMarks& marks) {
    for (const THtmlNode& child : node.Children)
      Node(child, marks);
  }

  // marks is a copy: what an element adds reaches its children and ends with it. Nested marks add
  // up, but of sup and sub the inner one wins.
  void Node(const THtmlNode& node, TMarks marks) {
    if (node.IsText) {
      Text(node.Text, marks);
      return;
    }
    const std::string& name = node.Name;
    if (name == "br") {
      Paragraph();
      FText += '\v';
      FFormat = Format(marks);
      FAfterBlank = true;
      return;
    }
    if (name == "b" || name == "strong" || name == "th")
      marks.Bold = true;
    else if (name == "i" || name == "em")
      marks.Italic = true;
    else if (name == "u" || name == "ins")
      marks.Underline = true;
    else if (name == "s" || name == "strike" || name == "del")
      marks.Strike = true;
    else if (name == "sup")
      marks.VerticalAlign = 1;
    else if (name == "sub")
      marks.VerticalAlign = 2;
    // A link whose address is refused falls through to the last branch and leaves its text without
    // a hyperlink.
    if (name == "a" && IsSafeLinkAddress(node.Attribute("href"))) {
      Link(node, marks);
    } else if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
      // Needs the six heading styles to be the first values of TStyle, in order: h3 gives 2.
      const auto style = static_cast<TStyle>(name[1] - '1');
      Block(node, marks, "<w:pPr><w:pStyle w:val=\"" + StyleIdFor(FInto, style) + "\"/></w:pPr>");
    } else if (name == "ul" || name == "ol") {
      List(node, marks, name == "ol" ? TLevel::Number : TLevel::Bullet);
    } else if (name == "li" && FList) {
      Block(node, marks,
            "<w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(FLevel) + "\"/><w:numId w:val=\"" +
                std::to_string(CurrentList().NumberingId) + "\"/></w:numPr></w:pPr>");
    } else if (name == "table") {
      Table(node, marks);
    } else if (IsBlockElement(name)) {
      // Passing on the current properties keeps a p inside an li a list paragraph: two of them in
      // one li give two items.
      Block(node, marks, FProps);
    } else {
      Children(node, marks);
    }
  }

  // An element whose content are paragraphs of the properties given.
  void Block(const THtmlNode& node, const TMarks& marks, TSharedXml props) {
    // Text already open belongs to the element around, so it is ended while the old properties
    // still hold.
    EndParagraph();
    const TSharedXml outer = std::exchange(FProps, std::move(props));
    Children(node, marks);
    EndParagraph();
    FProps = outer;
  }

  void Link(const THtmlNode& node, TMarks marks) {
    Paragraph();
    // Text collected before the link has to become a run before the mark is appended, or it would
    // end up inside the hyperlink.
    Flush();
    FParagraph->AppendMark(
        WithAttribute("<w:hyperlink w:history=\"1\">", kLinkAddress, node.Attribute("href")));
    marks.Link = true;
    Children(node, marks);
    Paragraph();
    Flush();
    FParagraph->AppendMark(kLinkEnd);
  }

  // A list: a new list of the document at the outermost level, a level of it inside.
  void List(const THtmlNode& node, const TMarks& marks, TLevel kind) {
    EndParagraph();
    const std::optional<size_t> outer = FList;
    const int outerLevel = FLevel;
    if (!FList) {
      FInto.Others().Definitions().AddList().Levels.fill(TLevel::Bullet);
      // An index still holds when a list in a table cell inside this one adds a further list; it
      // relies on AddList appending at the end.
      FList = FInto.Others().Definitions().Lists().size() - 1;
      FLevelSeen.fill(false);
    }
    // FLevel is -1 outside lists, so the outermost list gets level 0. Lists nested deeper than
    // kLevels share the last level.
    FLevel = std::min<int>(FLevel + 1, TAddedDefinitions::kLevels - 1);
    // The first list at a level settles its kind: an ol that follows a nested ul at the same depth
    // of one outer list shows bullets too.
    if (!FLevelSeen[FLevel]) {
      CurrentList().Levels[FLevel] = kind;
      FLevelSeen[FLevel] = true;
    }
    Children(node, marks);
    EndParagraph();
    FLevel = outerLevel;
    FList = outer;
  }

  static bool IsCell(const THtmlNode& node) { return node.Name == "td" || node.Name == "th"; }

  // The rows of a table wherever they stand in it (in thead, tbody, tfoot or directly).
  // What stands outside its cells (a caption, text between rows) goes before the table,
  // where browsers show it.
  void Rows(const THtmlNode& node, const TMarks& marks, std::vector<const THtmlNode*>& rows) {
    for (const THtmlNode& child : node.Children) {
      if (child.Name == "tr") {
        rows.push_back(&child);
        for (const THtmlNode& inner : child.Children) {
          // This runs before Table appends the table, which is what puts such content ahead of it.
          if (!IsCell(inner))
            Node(inner, marks);
        }
      } else if (child.Name == "thead" || child.Name == "tbody" || child.Name == "tfoot") {
        Rows(child, marks, rows);
      } else {
        Node(child, marks);
      }
    }
  }

  void Table(const THtmlNode& node, const TMarks& marks) {
    EndParagraph();
    std::vector<const THtmlNode*> rows;
    Rows(node, marks, rows);
    // Content from outside the cells may have left a paragraph open, which must not run on past
    // the table.
    EndParagraph();
    std::vector<std::vector<const THtmlNode*>> cells;
    // Starting at 1 keeps the division below valid when no row has a cell.
    size_t columns = 1;
    for (const THtmlNode* row : rows) {
      auto& rowCells = cells.emplace_back();
      for (const THtmlNode& cell : row->Children) {
        if (IsCell(cell))
          rowCells.push_back(&cell);
      }
      columns = std::max(columns, rowCells.size());
    }
    if (cells.empty())
      return;
    // A width of 9000 over 4 columns gives 2250 each; the remainder of an uneven division is
    // dropped.
    const int64_t width = std::max<int64_t>(FWidth / static_cast<int64_t>(columns), 1);
    TTable& table = FContainer->AppendTable();
    table.SetPropsXml(kNewTablePropsXml);
    table.SetGridTwips(std::vector<int64_t>(columns, width));
    TBlockContainer* outerContainer = FContainer;
    // A cell starts afresh: without the place's paragraph properties, and with no list, so that a
    // list in it is a new one and not a level of the list around the table.
    const TSharedXml outerProps = std::exchange(FProps, TSharedXml());
    const int64_t outerWidth = std::exchange(FWidth, width);
    const std::optional<size_t> outerList = std::exchange(FList, std::nullopt);
    const int outerLevel = std::exchange(FLevel, -1);
    // Copied because a list begun in a cell clears the flags that the list around the table still
    // needs.
    const auto outerSeen = FLevelSeen;
    for (const auto& rowCells : cells) {
      TRow& row = table.AppendRow();
      // Shorter rows are filled up with empty cells, so that each row matches the grid.
      for (size_t c = 0; c < columns; ++c) {
        TCell& cell = row.AppendCell();
        cell.SetWidthTwips(width);
        FContainer = &cell;
        if (c < rowCells.size())
          Node(*rowCells[c], marks);
        EndParagraph();
        // WordprocessingML wants a paragraph at the end of a cell, so an empty cell or one ending
        // in a nested table gets one.
        if (!cell.Last() || !cell.Last()->AsParagraph())
          cell.AppendParagraph().SetMarkFormat(FPlace.RunFormat);
      }
    }
    FContainer = outerContainer;
    FProps = outerProps;
    FWidth = outerWidth;
    FList = outerList;
    FLevel = outerLevel;
    FLevelSeen = outerSeen;
  }

  // Text with its blanks collapsed: none at a paragraph's start, one for several.
  void Text(const std::string& text, const TMarks& marks) {
    // Going byte by byte is fine for UTF-8, as bytes of longer characters never equal a blank and
    // gather in FText under one format. FAfterBlank outlasts the call, so "a <b> b</b>" gives one
    // blank between the letters.
    for (const char c : text) {
      if (IsBlank(c)) {
        // Blanks between blocks find no open paragraph and so do not begin an empty one.
        if (FParagraph && !FAfterBlank) {
          Put(" ", marks);
          FAfterBlank = true;
        }
        continue;
      }
      Paragraph();
      Put(std::string(1, c), marks);
      FAfterBlank = false;
    }
  }

  void Put(const std::string& text, const TMarks& marks) {
    const TCharFormat format = Format(marks);
    // A run has one format, so text collected under another is written out first.
    if (!FText.empty() && !(format == FFormat))
      Flush();
    FFormat = format;
    FText += text;
  }

  // The formatting of text with marks: the place's, with what the marks add.
  TCharFormat Format(const TMarks& marks) {
    const auto key = marks.Key();
    const auto found = FFormats.find(key);
    if (found != FFormats.end())
      return found->second;
    // The elements are listed in the order the schema gives them in w:rPr. Bold is missing here
    // because TCharFormat has a field for it.
    std::vector<std::string> elements;
    if (marks.Link)
      elements.push_back("<w:rStyle w:val=\"" + StyleIdFor(FInto, TStyle::Link) + "\"/>");
    if (marks.Italic)
      elements.push_back("<w:i/>");
    if (marks.Strike)
      elements.push_back("<w:strike/>");
    if (marks.Underline)
      elements.push_back("<w:u w:val=\"single\"/>");
    if (marks.VerticalAlign)
      elements.push_back(std::string("<w:vertAlign w:val=\"") +
                         (marks.VerticalAlign == 1 ? "superscript" : "subscript") + "\"/>");
    const TCharFormat& base = FPlace.RunFormat;
    TCharFormat format{base.Bold || marks.Bold, RunPropsWith(base.PropsXml, elements)};
    FFormats.emplace(key, format);
    return format;
  }

  // The paragraph text goes into, begun when there is none.
  void Paragraph() {
    if (FParagraph)
      return;
    FParagraph = &FContainer->AppendParagraph();
    // The properties are taken at this moment, so a later change of FProps does not reach a
    // paragraph already begun.
    FParagraph->SetPropsXml(FProps);
    FParagraph->SetMarkFormat(FPlace.RunFormat);
    FAfterBlank = true;
  }

  void Flush() {
    if (!FText.empty())
      FParagraph->AppendRun(std::move(FText), FFormat);
    // A moved-from string has no specified content, so it is cleared before text is collected
    // again.
    FText.clear();
  }

  // Ends the paragraph being filled, without the blank it may end with.
  void EndParagraph() {
    if (!FParagraph)
      return;
    // Collapsing leaves at most one blank at the end, so removing one is enough.
    if (!FText.empty() && FText.back() == ' ')
      FText.pop_back();
    Flush();
    FParagraph = nullptr;
  }

  TDocument& FInto;
  const TInsertionPlace& FPlace;
  TBlockContainer* FContainer = nullptr;
  TParagraph* FParagraph = nullptr;
  // The properties of the paragraphs begun now.
  TSharedXml FProps;
  // Reads FPlace, so it has to be declared after it.
  int64_t FWidth = FPlace.WidthTwips;
  // The text of one formatting collected for the paragraph, and whether a blank ends it.
  std::string FText;
  TCharFormat FFormat;
  bool FAfterBlank = true;
  // May be called only while FList is set.
  TAddedDefinitions::TList& CurrentList() { return FInto.Others().Definitions().Lists()[*FList]; }

  // The list being read (its place among the document's lists), its level, and the
  // levels whose kind it has been given.
  std::optional<size_t> FList;
  int FLevel = -1;
  std::array<bool, TAddedDefinitions::kLevels> FLevelSeen{};
  std::map<std::array<int, 6>, TCharFormat> FFormats;
};

}  // namespace

std::shared_ptr<TFragment> ReadHtmlFragment(const std::string& html, TDocument& into,
                                            const TInsertionPlace& place) {
  // The parsed tree is a temporary that lives until Read returns, which covers the node pointers
  // Table collects.
  return THtmlReader(into, place).Read(ParseHtml(html));
}

}  // namespace merivo::wordproc
