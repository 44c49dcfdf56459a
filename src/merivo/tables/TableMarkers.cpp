#include <merivo/core/Merivo.h>
#include <merivo/core/WordCalls.h>
#include <merivo/core/WordConst.h>
#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

std::string TableMarker(const TWRMarks& marks, const std::string& dataSetName) {
  return marks.Prefix + "table:" + dataSetName + marks.Postfix;
}

// How many table markers of the dataset a text in upper case holds.
int MarkersIn(const std::string& text, const TWRMarks& marks, const std::string& dataSetName) {
  const std::string marker = UpperCase(TableMarker(marks, dataSetName));
  int count = 0;
  for (size_t at = text.find(marker); at != std::string::npos;
       at = text.find(marker, at + marker.size()))
    ++count;
  return count;
}

int TableCount(const OleVariant& tables) {
  return static_cast<int>(tables.Get("Count").AsInteger());
}

}  // namespace

void TMerivo::FillTablesFromList() {
  const int count = FDataSetList->Count();
  for (int i = 0; i < count; ++i) {
    const TWRDSItem* item = FDataSetList->GetDsItem(i);
    ParseTablesForDataset(item->Dataset, item->DSName());
  }
}

void TMerivo::ParseTablesForDataset(TDataSet* DataSet, const std::string& DataSetName,
                                    const std::string* scopeText) {
  if (!FSteps.Contains(rs30_FillTables))
    return;
  // Each template table filled takes the row of the marker found in it away.
  int filled = 0;

  ForEachStory([&](const TReportStory& story) {
    const OleVariant tables = story.Tables();
    if (tables.IsEmpty())
      return;
    // A story that holds no marker of the dataset has none of its tables to fill, which
    // one search tells (a repetition's steps have read its text before).
    if (!FScope && !FindCurSelection(TableMarker(*FMarks, DataSetName)))
      return;
    int tableCount = TableCount(tables);
    for (int i = 1; i <= tableCount; ++i) {
      tables.Call("Item", {i}).Call("Select");
      if (!FindCurSelection(TableMarker(*FMarks, DataSetName)))
        continue;
      ParseSelectedTable(i, DataSet);
      ++filled;
      // A table that held nothing but its marker row is gone with it; the tables after
      // it have moved up by one, so the same index is visited again.
      const int remaining = TableCount(tables);
      if (remaining < tableCount) {
        i -= tableCount - remaining;
        tableCount = remaining;
      }
    }
  });

  if (FAutoTables && (!scopeText || filled < MarkersIn(*scopeText, *FMarks, DataSetName)))
    ParseSimpleTablesForDataset(DataSet, DataSetName);
}

void TMerivo::ParseSimpleTablesForDataset(TDataSet* DataSet, const std::string& DataSetName) {
  if (DataSet == nullptr)
    return;
  ForEachStory([&](const TReportStory&) { xParseSimpleTablesForDataset(DataSet, DataSetName); });
}

void TMerivo::xParseSimpleTablesForDataset(TDataSet* DataSet, const std::string& DataSetName) {
  FindInScope(TableMarker(*FMarks, DataSetName), wdFindAsk, "", wdReplaceNone);
  while (FoundInScope()) {
    FWordApp.Put("Selection", "");
    PasteSingleTable(DataSet, true);
    FindInScope(TableMarker(*FMarks, DataSetName), wdFindAsk, "", wdReplaceNone);
  }
}

bool TMerivo::InTemplateRow(const OleVariant& link, const std::string& DataSetName) {
  const OleVariant range = link.Get("Range");
  const OleVariant tables = range.Get("Tables");
  if (TableCount(tables) == 0)
    return false;
  const OleVariant rows = tables.Call("Item", {1}).Get("Rows");
  const int64_t start = range.Get("Start").AsInteger();
  const int64_t count = rows.Get("Count").AsInteger();
  for (int64_t i = 2; i <= count; ++i) {
    const OleVariant rowRange = rows.Call("Item", {i}).Get("Range");
    if (start < rowRange.Get("Start").AsInteger() || start >= rowRange.Get("End").AsInteger())
      continue;
    const std::string above = rows.Call("Item", {i - 1}).Get("Range").Get("Text").AsString();
    return UpperCase(above).find(UpperCase(TableMarker(*FMarks, DataSetName))) != std::string::npos;
  }
  return false;
}

}  // namespace merivo
