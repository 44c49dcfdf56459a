#include <cmath>

#include <merivo/core/Merivo.h>
#include <merivo/core/WordConst.h>
#include <merivo/framework/FormatFloat.h>
#include <merivo/tables/ColumnWidths.h>
#include <merivo/tables/CursorRestore.h>
#include <merivo/tags/ValueText.h>

namespace merivo {

namespace {

const char* const kCurrencyPattern = "##,#0.00";

// The text of a data cell: a number of a currency field through the fixed pattern in the
// report's notation, anything else (also text a currency field holds) as text.
std::string DataCellText(const TField& field, const TFormatSettings& settings) {
  if (field.DataType() == TFieldType::ftCurrency && IsNumberValue(field.Value()))
    return FormatFloat(kCurrencyPattern, field.AsFloat(), settings);
  return field.AsString();
}

// Rounds to the nearest whole number, halves to even.
int RoundToEven(double value) {
  return static_cast<int>(std::nearbyint(value));
}

}  // namespace

void TMerivo::PasteSingleTable(TDataSet* DataSet, bool WithCaptions) {
  if (DataSet == nullptr || !DataSet->Active() || DataSet->RecordCount() == 0)
    return;

  TBookmark bookmark = DataSet->GetBookmark();
  DataSet->DisableControls();
  try {
    const int fieldCount = DataSet->FieldCount();
    int widthSum = 0;
    for (int i = 0; i < fieldCount; ++i)
      widthSum += DataSet->Fields(i)->DisplayWidth();

    OleVariant table =
        FWordDoc.Get("Tables").Call("Add", {FWordApp.Get("Selection").Get("Range"), 1, fieldCount});

    // Without any display width there is nothing to be proportional to: the columns
    // keep the equal widths the table was made with.
    if (widthSum != 0) {
      const int tableWidth = RoundToEven(table.Get("Columns").Get("Width").AsDouble() * fieldCount);
      std::vector<int> displayWidths;
      std::vector<std::string> captions;
      for (int i = 0; i < fieldCount; ++i) {
        displayWidths.push_back(DataSet->Fields(i)->DisplayWidth());
        captions.push_back(WithCaptions ? DataSet->Fields(i)->DisplayLabel() : std::string());
      }
      const std::vector<int> widths = ColumnWidths(tableWidth, displayWidths, captions);
      for (int i = 1; i <= fieldCount; ++i) {
        table.Get("Columns")
            .Call("Item", {i})
            .Call("SetWidth", {OleVariant::ByRef(widths[i - 1]), wdAdjustNone});
      }
    }

    if (WithCaptions) {
      for (int i = 0; i < fieldCount; ++i) {
        if (FTableCaptionsBold)
          FWordApp.Get("Selection").Get("Font").Put("Bold", 1);
        FWordApp.Get("Selection")
            .Call("TypeText", {FilledCell(DataSet->Fields(i)->DisplayLabel())});
        FWordApp.Get("Selection").Call("MoveRight", {wdCell, 1, wdMove});
      }
    }

    DataSet->First();
    while (!DataSet->Eof()) {
      for (int i = 0; i < fieldCount; ++i) {
        if (FTableCaptionsBold)
          FWordApp.Get("Selection").Get("Font").Put("Bold", 0);
        FWordApp.Get("Selection")
            .Call("TypeText", {FilledCell(DataCellText(*DataSet->Fields(i), FFormatSettings))});
        if (i < fieldCount - 1)
          FWordApp.Get("Selection").Call("MoveRight", {wdCell, 1, wdMove});
      }
      DataSet->Next();
      if (!DataSet->Eof())
        FWordApp.Get("Selection").Call("MoveRight", {wdCell, 1, wdMove});
    }
  } catch (...) {
    // A table that cannot be finished stays as far as it was built; the report goes on.
  }
  RestoreCursor(*DataSet, bookmark);
}

}  // namespace merivo
