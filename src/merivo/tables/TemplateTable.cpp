#include "merivo/tables/TemplateTable.h"

#include "framework/FormatFloat.h"
#include "framework/SysUtils.h"
#include "merivo/core/Merivo.h"
#include "merivo/core/WordConst.h"
#include "merivo/data/ValuePatterns.h"
#include "merivo/tables/CursorRestore.h"
#include "merivo/tags/ValueText.h"

namespace merivo {

namespace {

const char* const kLiteral = "*";
const size_t kLiteralLimit = 1000;

// The text a cell shows for the current record. A field that cannot be found or read,
// or a pattern that cannot be applied, shows the name as written.
std::string CellValue(TDataSet& dataSet, const TCellSpec& cell, const TFormatSettings& settings) {
  if (cell.Format == kLiteral)
    return cell.Name;
  try {
    TField* field = dataSet.FieldByName(cell.Name);
    if (cell.Format.empty())
      return field->AsString();
    if (field->IsNull())
      return "";
    // A date pattern formats dates, and text in ISO 8601.
    if (IsDatePattern(cell.Format))
      return FormatFieldValue(*field, cell.Format, settings).value_or(cell.Name);
    return FormatFloat(cell.Format, field->AsFloat(), settings);
  } catch (const std::exception&) {
    return cell.Name;
  }
}

}  // namespace

TCellSpec SplitCellText(const std::string& text) {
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
  const OleVariant table = FWordApp.Get("Selection").Get("Tables").Call("Item", {1});
  const bool markerRowOnly = table.Get("Rows").Get("Count").AsInteger() == 1;
  FWordApp.Get("Selection").Get("Cells").Call("Delete", {wdDeleteCellsEntireRow});
  FWordApp.Get("Selection").Call("HomeKey", {wdLine});
  // A table that held only the marker row is gone with it.
  if (markerRowOnly || !FWordApp.Get("Selection").Call("Information", {wdWithInTable}).AsBoolean())
    return;
  const int row = static_cast<int>(
      FWordApp.Get("Selection").Call("Information", {wdStartOfRangeRowNumber}).AsInteger());

  auto templateRow = [&] { return table.Get("Rows").Call("Item", {row}); };

  const bool active = DataSet != nullptr && DataSet->Active();
  const bool hasRecords = active && DataSet->RecordCount() != 0;
  const int cellCount = static_cast<int>(templateRow().Get("Cells").Get("Count").AsInteger());
  std::vector<TCellSpec> cells;
  cells.reserve(cellCount);
  {
    OleVariant rowCells = templateRow().Get("Cells");
    for (int j = 1; j <= cellCount; ++j) {
      rowCells.Call("Item", {j}).Call("Select");
      cells.push_back(SplitCellText(FWordApp.Get("Selection").Get("Text").AsString()));
      if (!hasRecords)
        FWordApp.Get("Selection").Put("Text", "");
    }
  }
  if (!active)
    return;
  // A cell naming no field shows its name in every row; an empty cell, a literal and a
  // lone star are what the author meant. A pattern that cannot be one leaves the field's
  // value as it is.
  for (TCellSpec& cell : cells) {
    if (cell.Format != kLiteral && cell.Name != kLiteral && !DataSet->FindField(cell.Name))
      ReportProblem(kCellNamesNoField,
                    cell.Format.empty() ? cell.Name : cell.Name + ":" + cell.Format);
    if (cell.Format != kLiteral && !cell.Format.empty()) {
      if (const std::string problem = PatternProblem(cell.Format); !problem.empty()) {
        ReportProblem(problem + ", value shown as it is", cell.Name + ":" + cell.Format);
        cell.Format.clear();
      }
    }
  }

  TBookmark bookmark = DataSet->GetBookmark();
  DataSet->DisableControls();
  try {
    DataSet->Last();
    while (!DataSet->Bof()) {
      for (int j = 1; j <= cellCount; ++j) {
        templateRow().Get("Cells").Call("Item", {j}).Call("Select");
        FWordApp.Get("Selection")
            .Put("Text", InOneParagraph(CellValue(*DataSet, cells[j - 1], FFormatSettings)));
      }
      DataSet->Prior();
      if (!DataSet->Bof())
        FWordApp.Get("Selection").Call("InsertRows", {1});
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
}

}  // namespace merivo
