#include <string>

#include <merivo/core/Merivo.h>
#include <merivo/framework/SysUtils.h>

namespace merivo {

bool TMerivo::ExtractOneDataSet(std::string& rest, std::string& name, std::string& query) {
  const TEntrySpan span = FindEntry(rest, 0);
  if (span.Start == std::string::npos)
    return false;
  if (span.NameEnd == std::string::npos) {
    rest.erase(0, span.NameStart());
    return false;
  }
  name = UpperCase(rest.substr(span.NameStart(), span.NameEnd - span.NameStart()));
  if (span.End == std::string::npos) {
    rest.erase(0, span.QueryStart());
    return false;
  }
  query = OneLineQuery(rest.substr(span.QueryStart(), span.End - span.QueryStart()));
  rest.erase(0, span.Next());
  return true;
}

void TMerivo::ParseDSInPool(const std::vector<TPoolQuery*>& queries, TDataSet* dataSet,
                            const std::string& tagStart, const std::string& postfix) {
  if (!dataSet || !dataSet->Active() || dataSet->RecordCount() == 0)
    return;
  const std::string upperStart = UpperCase(tagStart);
  std::vector<TPoolQuery*> naming;
  for (TPoolQuery* query : queries) {
    if (query->Names(upperStart))
      naming.push_back(query);
  }
  if (naming.empty())
    return;

  dataSet->First();
  for (int i = 0; i < dataSet->FieldCount(); ++i) {
    const TField* field = dataSet->Fields(i);
    const std::string tag = tagStart + field->FieldName() + postfix;
    const std::string value = field->AsString();
    for (TPoolQuery* query : naming)
      query->Replace(tag, value, FSafePoolValues);
  }
  for (TPoolQuery* query : naming) {
    query->ReplaceTags(
        tagStart, postfix,
        [&](const std::string& inner) {
          return FieldPatternValue(*dataSet, tagStart, inner, DefaultFormatSettings());
        },
        FSafePoolValues);
  }
}

void TMerivo::ProcessPoolQueries() {
  // The step works on a copy: the pool keeps the values it had before the step.
  TPoolEntries rest = FPool;
  const TPoolMentions mentions(rest, FMarks->Prefix);
  // Carried over from entry to entry: a handler that leaves it alone gets the
  // previous entry's dataset used again.
  TDataSet* resultDataset = nullptr;

  for (size_t entry = 0; entry < rest.Count(); ++entry) {
    const std::string name = rest.Entry(entry).Name;
    const TPoolQuery& query = rest.Entry(entry).Query;
    const std::string tagStart = FMarks->Prefix + name + ".";
    // An entry without a record is a problem where its fields stand in the document or in
    // a later query.
    auto reportIfUsed = [&](const char* problem) {
      if (!mentions.After(entry, name).empty() || ScanFor(tagStart, TStoryScope::All))
        AddProblem({problem, FPoolStory, ProblemQuote("<DS:" + name + ">" + query.Text())});
    };
    if (!FOnNeedSQL) {
      reportIfUsed(kPoolEntrySkipped);
      continue;
    }
    if (!query.Failure().empty())
      throw Exception("Pool entry \"" + name + "\": " + query.Failure());
    FOnNeedSQL(this, OneLineQuery(query.Text()), resultDataset);
    if (!resultDataset || !resultDataset->Active()) {
      reportIfUsed(kPoolEntrySkipped);
      continue;
    }

    resultDataset->First();
    if (resultDataset->Eof())
      reportIfUsed(kPoolEntryEmpty);
    ParseDataset(resultDataset, tagStart, FMarks->Postfix);
    // Only the entries that follow see the values, and only those naming the entry are
    // looked at.
    std::vector<TPoolQuery*> later;
    for (const size_t naming : mentions.After(entry, name))
      later.push_back(&rest.Entry(naming).Query);
    ParseDSInPool(later, resultDataset, tagStart, FMarks->Postfix);
    ParseTablesForDataset(resultDataset, name);
  }
}

}  // namespace merivo
