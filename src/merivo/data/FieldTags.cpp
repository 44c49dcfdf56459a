#include <utility>

#include "merivo/core/Merivo.h"

namespace merivo {

namespace {

int ShapeCount(const OleVariant& wordDoc) {
  return static_cast<int>(wordDoc.Get("Shapes").Get("Count").AsInteger());
}

}  // namespace

void TMerivo::GetFieldsList(TDataSet* dataSet, TStrings& list) {
  list.Clear();
  for (int i = 0; i < dataSet->FieldCount(); ++i)
    list.Add(dataSet->Fields(i)->FieldName());

  // Longest names first, so that a name is replaced before any name it begins with
  // (NAME2 before NAME), which matters when the postfix is empty.
  const int count = list.Count();
  for (int i = 0; i < count - 1; ++i) {
    for (int j = i + 1; j < count; ++j) {
      std::string atI = list.Get(i);
      std::string atJ = list.Get(j);
      if (atJ.size() > atI.size()) {
        list.Put(i, atJ);
        list.Put(j, atI);
      }
    }
  }
}

void TMerivo::ParseDataset(TDataSet* dataSet, const std::string& tagStart,
                           const std::string& postfix) {
  if (!dataSet || !dataSet->Active() || dataSet->RecordCount() <= 0 || !ScanFor(tagStart))
    return;

  TStringList fields;
  GetFieldsList(dataSet, fields);

  auto replaceFields = [&] {
    for (int i = 0; i < fields.Count(); ++i) {
      const std::string name = fields.Get(i);
      ReplaceCurSelection(tagStart + name + postfix, dataSet->FieldByName(name)->AsString());
    }
  };

  const int shapeCount = ShapeCount(FWordDoc);
  for (int i = 1; i <= shapeCount; ++i) {
    FWordDoc.Get("Shapes").Call("Item", {i}).Call("Select");
    replaceFields();
  }
  FWordDoc.Get("Content").Call("Select");
  replaceFields();
}

}  // namespace merivo
