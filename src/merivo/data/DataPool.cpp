#include <string>

#include "framework/SysUtils.h"
#include "merivo/core/Merivo.h"
#include "merivo/tags/MerivoPerfom.h"

namespace merivo {

namespace {

const std::string kEntryStart = "<DS:";
const std::string kNameEnd = ">";
const std::string kEntryEnd = "</DS>";

// Drops the first count characters of the rest and of its upper-case copy.
void CutFront(std::string& rest, std::string& upper, size_t count) {
  rest.erase(0, count);
  upper.erase(0, count);
}

}  // namespace

bool TMerivo::ExtractOneDataSet(std::string& rest, std::string& name, std::string& query) {
  // Positions are found in an upper-case copy, which has the byte length of the rest.
  std::string upper = UpperCase(rest);

  size_t position = upper.find(kEntryStart);
  if (position == std::string::npos)
    return false;
  CutFront(rest, upper, position + kEntryStart.size());

  position = upper.find(kNameEnd);
  if (position == std::string::npos)
    return false;
  name = upper.substr(0, position);
  CutFront(rest, upper, position + kNameEnd.size());

  position = upper.find(kEntryEnd);
  if (position == std::string::npos)
    return false;
  query = Trim(rest.substr(0, position));
  CutFront(rest, upper, position + kEntryEnd.size());

  // A query written over several paragraphs becomes one line.
  query = ReplaceUpStr(query, "\r", " ");
  return true;
}

void TMerivo::ParseDSInPool(std::string& poolText, TDataSet* dataSet, const std::string& tagStart,
                            const std::string& postfix) {
  if (!dataSet || !dataSet->Active() || dataSet->RecordCount() == 0 ||
      UpperCase(poolText).find(UpperCase(tagStart)) == std::string::npos)
    return;

  dataSet->First();
  for (int i = 0; i < dataSet->FieldCount(); ++i) {
    const TField* field = dataSet->Fields(i);
    poolText = ReplaceUpStr(poolText, tagStart + field->FieldName() + postfix, field->AsString());
  }
}

void TMerivo::ProcessPoolQueries() {
  std::string rest = FPoolText;
  // Carried over from entry to entry: a handler that leaves it alone gets the
  // previous entry's dataset used again.
  TDataSet* resultDataset = nullptr;
  std::string name;
  std::string query;

  while (ExtractOneDataSet(rest, name, query)) {
    if (!FOnNeedSQL)
      continue;
    FOnNeedSQL(this, query, resultDataset);
    if (!resultDataset || !resultDataset->Active())
      continue;

    resultDataset->First();
    const std::string tagStart = FMarks->Prefix + name + ".";
    ParseDataset(resultDataset, tagStart, FMarks->Postfix);
    ParseDSInPool(rest, resultDataset, tagStart, FMarks->Postfix);
    ParseTablesForDataset(resultDataset, name);
  }
}

}  // namespace merivo
