#include <merivo/data/PoolEntries.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/inspect/TextFindings.h>

namespace merivo {

namespace {

const std::string kPoolStart = "<DATAPOOL>";
const std::string kPoolEnd = "</DATAPOOL>";

// A tag of a later entry (or of the entry itself) in an entry's query: the entries are
// handed out in order, so that tag is never filled.
void FindLaterEntries(const TPoolEntries& pool, const TWRMarks& marks,
                      const TProblemSink& problem) {
  if (marks.Prefix.empty())
    return;
  const std::string upperPrefix = UpperCase(marks.Prefix);
  for (size_t i = 0; i < pool.Count(); ++i) {
    const std::string query = pool.Entry(i).Query.Text();
    const std::string upper = UpperCase(query);
    for (size_t later = i; later < pool.Count(); ++later) {
      const size_t at = upper.find(upperPrefix + pool.Entry(later).Name + ".");
      if (at == std::string::npos)
        continue;
      const size_t end = upper.find(UpperCase(marks.Postfix), at + upperPrefix.size());
      problem(kPoolEntryUsesLater, end == std::string::npos || marks.Postfix.empty()
                                       ? query.substr(at)
                                       : query.substr(at, end + marks.Postfix.size() - at));
    }
  }
}

}  // namespace

bool ReadPool(std::string& text, const TWRMarks& marks, TTemplateFindings& findings,
              const TProblemSink& problem) {
  const std::string upper = UpperCase(text);
  const size_t start = upper.find(kPoolStart);
  if (start == std::string::npos)
    return false;
  const size_t end = upper.find(kPoolEnd, start + kPoolStart.size());
  if (end == std::string::npos) {
    // A run takes the start marker away and leaves the rest as text.
    problem(kPoolWithoutEnd, text.substr(start));
    text.erase(start, kPoolStart.size());
    return true;
  }
  const std::string poolText =
      text.substr(start + kPoolStart.size(), end - start - kPoolStart.size());
  text.erase(start, end + kPoolEnd.size() - start);

  const TPoolEntries pool(poolText);
  for (size_t i = 0; i < pool.Count(); ++i)
    findings.Pool.push_back({pool.Entry(i).Name, OneLineQuery(pool.Entry(i).Query.Text())});
  const size_t incomplete = FindEntry(pool.Rest(), 0).Start;
  if (incomplete != std::string::npos)
    problem(kPoolEntryWithoutEnd, pool.Rest().substr(incomplete));
  FindLaterEntries(pool, marks, problem);
  return true;
}

}  // namespace merivo
