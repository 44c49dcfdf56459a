#include "merivo/core/Merivo.h"
#include "merivo/core/WordCalls.h"
#include "merivo/core/WordConst.h"

namespace merivo {

namespace {

std::string TableMarker(const TWRMarks& marks, const std::string& dataSetName) {
  return marks.Prefix + "table:" + dataSetName + marks.Postfix;
}

int TableCount(const OleVariant& wordDoc) {
  return static_cast<int>(wordDoc.Get("Tables").Get("Count").AsInteger());
}

}  // namespace

void TMerivo::FillTablesFromList() {
  const int count = FDataSetList->Count();
  for (int i = 0; i < count; ++i) {
    const TWRDSItem* item = FDataSetList->GetDsItem(i);
    ParseTablesForDataset(item->Dataset, item->DSName());
  }
}

void TMerivo::ParseTablesForDataset(TDataSet* DataSet, const std::string& DataSetName) {
  if (!FSteps.Contains(rs30_FillTables))
    return;

  int tableCount = TableCount(FWordDoc);
  for (int i = 1; i <= tableCount; ++i) {
    FWordDoc.Get("Tables").Call("Item", {i}).Call("Select");
    if (!FindCurSelection(TableMarker(*FMarks, DataSetName)))
      continue;
    ParseSelectedTable(i, DataSet);
    // A table that held nothing but its marker row is gone with it; the tables after
    // it have moved up by one, so the same index is visited again.
    const int remaining = TableCount(FWordDoc);
    if (remaining < tableCount) {
      i -= tableCount - remaining;
      tableCount = remaining;
    }
  }

  if (FAutoTables)
    ParseSimpleTablesForDataset(DataSet, DataSetName);
}

void TMerivo::ParseSimpleTablesForDataset(TDataSet* DataSet, const std::string& DataSetName) {
  if (DataSet == nullptr)
    return;
  const int shapeCount = static_cast<int>(FWordDoc.Get("Shapes").Get("Count").AsInteger());
  for (int k = 1; k <= shapeCount; ++k) {
    FWordDoc.Get("Shapes").Call("Item", {k}).Call("Select");
    xParseSimpleTablesForDataset(DataSet, DataSetName);
  }
  FWordDoc.Get("Content").Call("Select");
  xParseSimpleTablesForDataset(DataSet, DataSetName);
}

void TMerivo::xParseSimpleTablesForDataset(TDataSet* DataSet, const std::string& DataSetName) {
  FindExecute(FWordApp, TableMarker(*FMarks, DataSetName), wdFindAsk, "", wdReplaceNone);
  while (FindFound(FWordApp)) {
    FWordApp.Put("Selection", "");
    PasteSingleTable(DataSet, true);
    FindExecute(FWordApp, TableMarker(*FMarks, DataSetName), wdFindAsk, "", wdReplaceNone);
  }
}

}  // namespace merivo
