#include <utility>

#include "framework/SysUtils.h"
#include "merivo/core/Merivo.h"
#include "merivo/tags/MerivoPerfom.h"

namespace merivo {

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
  if (!dataSet || !dataSet->Active() || dataSet->RecordCount() <= 0)
    return;
  const bool inStories = ScanFor(tagStart, TStoryScope::All);

  TStringList fields;
  GetFieldsList(dataSet, fields);

  const std::string upperStart = UpperCase(tagStart);
  FillProperties([&](const std::string& text) {
    if (UpperCase(text).find(upperStart) == std::string::npos)
      return text;
    std::string filled = text;
    for (int i = 0; i < fields.Count(); ++i) {
      const std::string name = fields.Get(i);
      filled = ReplaceUpStr(filled, tagStart + name + postfix,
                            Trim(dataSet->FieldByName(name)->AsString()));
    }
    return filled;
  });
  if (!inStories)
    return;

  ForEachStory([&](const TReportStory&) {
    for (int i = 0; i < fields.Count(); ++i) {
      const std::string name = fields.Get(i);
      ReplaceCurSelection(tagStart + name + postfix, dataSet->FieldByName(name)->AsString());
    }
  });
}

}  // namespace merivo
