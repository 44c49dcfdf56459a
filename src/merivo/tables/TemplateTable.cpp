#include <merivo/tables/TemplateTable.h>

#include <merivo/core/Merivo.h>
#include <merivo/core/WordConst.h>
#include <merivo/data/LinkAddress.h>
#include <merivo/data/PatternTags.h>
#include <merivo/data/ValuePatterns.h>
#include <merivo/framework/FormatFloat.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/tables/CursorRestore.h>
#include <merivo/tags/ValueText.h>

namespace merivo {

namespace {

const char* const kLiteral = "*";
const size_t kLiteralLimit = 1000;

// Whether a cell makes more than text of a field (link:URL, qr:CODE): the keyword is its
// name, the field its format.
bool IsKeywordCell(const TTemplateCell& cell) {
  return !cell.Format.empty() && IsCellKeyword(cell.Name);
}

// A keyword cell of a record, to be filled once the rows stand: its row counted from the
// last record's, its cell, and the field's value.
struct TKeywordCell {
  int RowFromLast;
  int Cell;
  TImageValue Value;
};

// A template cell's hyperlink whose address is the tag of a field of the table's dataset
// (<#ITEMS.URL>): each row's cell becomes a hyperlink to its record's value.
struct TLinkCell {
  int Cell = 0;
  std::string Name;  // the tag's name: ITEMS.URL
  std::string Field;
  // The template's address, kept where a record's value may not be one.
  std::string Address;
  std::string SubAddress;
};

// A record's hyperlink, made once the rows stand: its row counted from the last record's.
struct TLinkValue {
  int RowFromLast;
  const TLinkCell* Link;
  TImageValue Value;
};

// A template cell as every record fills it, its field found once for the table: the
// dataset's fields stand as long as it is open.
struct TCellFill {
  const TTemplateCell* Cell;
  const TField* Keyword;  // a keyword cell's field
  const TField* Field;    // the field whose text the cell shows, none when not found
  bool DatePattern;
};

TCellFill CellFill(const TDataSet& dataSet, const TTemplateCell& cell) {
  TCellFill fill{&cell, nullptr, nullptr, IsDatePattern(cell.Format)};
  if (IsKeywordCell(cell))
    fill.Keyword = dataSet.FindField(cell.Format);
  if (!fill.Keyword && cell.Format != kLiteral)
    fill.Field = dataSet.FindField(cell.Name);
  return fill;
}

// The value a cell shows for the current record; none where the cell shows its name as
// written: a literal, a field that cannot be found or read, a pattern that cannot be applied.
std::optional<std::string> FieldValue(const TCellFill& fill, const TFormatSettings& settings) {
  if (!fill.Field)
    return std::nullopt;
  const std::string& format = fill.Cell->Format;
  try {
    if (format.empty())
      return fill.Field->AsString();
    if (fill.Field->IsNull())
      return "";
    // A date pattern formats dates, and text in ISO 8601.
    if (fill.DatePattern)
      return FormatFieldValue(*fill.Field, format, settings);
    return FormatFloat(format, fill.Field->AsFloat(), settings);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The dataset name a table marker selected names (<#table:ITEMS> gives ITEMS).
std::string MarkedDataSet(const std::string& marker, const TWRMarks& marks) {
  const size_t head = marks.Prefix.size() + std::char_traits<char>::length("table:");
  if (marker.size() <= head + marks.Postfix.size())
    return "";
  return marker.substr(head, marker.size() - head - marks.Postfix.size());
}

}  // namespace

TTemplateCell SplitCellText(const std::string& text) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty())
    return {"", kLiteral};
  if (trimmed.size() > 1 && trimmed[0] == '*')
    return {Utf8Left(trimmed.substr(1), kLiteralLimit), kLiteral};
  const size_t colon = trimmed.find(':');
  if (colon != std::string::npos)
    return {trimmed.substr(0, colon), trimmed.substr(colon + 1)};
  return {trimmed, ""};
}

// The table filled is the one the marker stands in, which the selection gives: table
// TableIndex of the story, or a table in one of its cells (the rows and their numbers
// are then the inner table's).
void TMerivo::ParseSelectedTable(int /*TableIndex*/, TDataSet* DataSet) {
  const std::string linkNames =
      UpperCase(MarkedDataSet(FWordApp.Get("Selection").Get("Text").AsString(), *FMarks)) + ".";
  const OleVariant table = FWordApp.Get("Selection").Get("Tables").Call("Item", {1});
  const bool markerRowOnly = table.Get("Rows").Get("Count").AsInteger() == 1;
  FWordApp.Get("Selection").Get("Cells").Call("Delete", {wdDeleteCellsEntireRow});
  FWordApp.Get("Selection").Call("HomeKey", {wdLine});
  // A table that held only the marker row is gone with it.
  if (markerRowOnly || !FWordApp.Get("Selection").Call("Information", {wdWithInTable}).AsBoolean())
    return;
  const int row = static_cast<int>(
      FWordApp.Get("Selection").Call("Information", {wdStartOfRangeRowNumber}).AsInteger());

  const OleVariant rows = table.Get("Rows");
  auto templateRow = [&] { return rows.Call("Item", {row}); };

  const bool active = DataSet != nullptr && DataSet->Active();
  const bool hasRecords = active && DataSet->RecordCount() != 0;
  const int cellCount = static_cast<int>(templateRow().Get("Cells").Get("Count").AsInteger());
  std::vector<TTemplateCell> cells;
  cells.reserve(cellCount);
  std::vector<TLinkCell> linkCells;
  {
    OleVariant rowCells = templateRow().Get("Cells");
    for (int j = 1; j <= cellCount; ++j) {
      // The cell's hyperlinks to fields of the dataset go; its text stays, and the first of
      // them is made anew in each row.
      const OleVariant links = rowCells.Call("Item", {j}).Get("Range").Get("Hyperlinks");
      std::optional<TLinkCell> linkCell;
      for (int64_t i = links.Get("Count").AsInteger(); i >= 1; --i) {
        const OleVariant link = links.Call("Item", {i});
        const std::optional<std::string> name = LinkAddressTag(link, *FMarks);
        if (!name || UpperCase(*name).rfind(linkNames, 0) != 0 || !DataSet ||
            !DataSet->FindField(name->substr(linkNames.size()))) {
          continue;
        }
        linkCell = TLinkCell{j, *name, name->substr(linkNames.size()),
                             link.Get("Address").AsString(), link.Get("SubAddress").AsString()};
        link.Call("Delete");
      }
      rowCells.Call("Item", {j}).Call("Select");
      cells.push_back(SplitCellText(FWordApp.Get("Selection").Get("Text").AsString()));
      if (linkCell && !IsKeywordCell(cells.back()))
        linkCells.push_back(*linkCell);
      if (!hasRecords)
        FWordApp.Get("Selection").Put("Text", "");
    }
  }
  if (!active)
    return;
  // A cell naming no field shows its name in every row; an empty cell, a literal and a
  // lone star are what the author meant. A pattern that cannot be one leaves the field's
  // value as it is.
  for (TTemplateCell& cell : cells) {
    const std::string& field = IsKeywordCell(cell) ? cell.Format : cell.Name;
    if (cell.Format != kLiteral && cell.Name != kLiteral && !DataSet->FindField(field))
      ReportProblem(kCellNamesNoField,
                    cell.Format.empty() ? cell.Name : cell.Name + ":" + cell.Format);
    if (cell.Format != kLiteral && !cell.Format.empty() && !IsKeywordCell(cell)) {
      if (const std::string problem = PatternProblem(cell.Format); !problem.empty()) {
        ReportProblem(problem + ", value shown as it is", cell.Name + ":" + cell.Format);
        cell.Format.clear();
      }
    }
  }

  // Keyword cells stay empty while the rows are made, so that each new row copies the
  // template's cell; they are filled once every row stands.
  std::vector<TKeywordCell> keywordCells;
  std::vector<TLinkValue> linkValues;
  int records = 0;
  std::vector<TCellFill> fills;
  fills.reserve(cells.size());
  for (const TTemplateCell& cell : cells)
    fills.push_back(CellFill(*DataSet, cell));
  // The selection stays the document's one object, whatever it selects.
  const OleVariant selection = FWordApp.Get("Selection");
  TBookmark bookmark = DataSet->GetBookmark();
  DataSet->DisableControls();
  try {
    DataSet->Last();
    while (!DataSet->Bof()) {
      const OleVariant rowCells = templateRow().Get("Cells");
      for (int j = 1; j <= cellCount; ++j) {
        const TCellFill& fill = fills[j - 1];
        rowCells.Call("Item", {j}).Call("Select");
        if (const TField* field = fill.Keyword) {
          keywordCells.push_back(
              {records, j, TImageValue{"field " + field->FieldName(), field->AsString(), false}});
          selection.Put("Text", "");
          continue;
        }
        // The name is the template's text; what comes from the record is data.
        std::optional<std::string> value = FieldValue(fill, FFormatSettings);
        selection.Put("Text",
                      value ? FilledCell(std::move(*value)) : InOneParagraph(fill.Cell->Name));
      }
      for (const TLinkCell& link : linkCells) {
        const TField* field = DataSet->FieldByName(link.Field);
        linkValues.push_back(
            {records, &link, TImageValue{"field " + field->FieldName(), field->AsString(), false}});
      }
      ++records;
      DataSet->Prior();
      if (!DataSet->Bof())
        selection.Call("InsertRows", {1});
    }
  } catch (...) {
    // The walk's own failure is the one the caller learns of; the cursor is put back.
    try {
      RestoreCursor(*DataSet, bookmark);
    } catch (...) {
    }
    throw;
  }
  RestoreCursor(*DataSet, bookmark);

  for (const TKeywordCell& keywordCell : keywordCells) {
    const TTemplateCell& cell = cells[keywordCell.Cell - 1];
    const std::string written = cell.Name + ":" + cell.Format;
    const int rowIndex = row + records - 1 - keywordCell.RowFromLast;
    table.Get("Rows")
        .Call("Item", {rowIndex})
        .Get("Cells")
        .Call("Item", {keywordCell.Cell})
        .Call("Select");
    FWordApp.Get("Selection").Put("Text", "");
    if (!PutValue(cell.Name + ":", written, keywordCell.Value))
      FWordApp.Get("Selection").Put("Text", written);
  }

  // Each row's text of a hyperlink's cell, up to its end-of-cell mark, links to its
  // record's value, or keeps the template's address when that may not be one.
  for (const TLinkValue& linkValue : linkValues) {
    const TLinkCell& link = *linkValue.Link;
    const int rowIndex = row + records - 1 - linkValue.RowFromLast;
    const OleVariant range = table.Get("Rows")
                                 .Call("Item", {rowIndex})
                                 .Get("Cells")
                                 .Call("Item", {link.Cell})
                                 .Get("Range");
    range.Call("SetRange", {range.Get("Start").AsInteger(), range.Get("End").AsInteger() - 1});
    const std::optional<std::string> address = TemplateLinkAddress(link.Name, linkValue.Value);
    FWordDoc.Get("Hyperlinks")
        .Call("Add", {range, address.value_or(link.Address), address ? "" : link.SubAddress, "",
                      range.Get("Text").AsString()});
  }
}

}  // namespace merivo
