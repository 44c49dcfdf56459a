#include <merivo/tags/MerivoPerfom.h>

#include <initializer_list>

#include <merivo/framework/SysUtils.h>
#include <merivo/framework/SystemCalls.h>

namespace merivo {

namespace {

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The longest temporary folder GetTempDir hands out, in characters.
constexpr size_t kTempDirLimit = 1024;

// 1-based byte position of the first occurrence of what in text at or after from
// (0-based); 0 when it does not occur or what is empty.
size_t Pos(const std::string& what, const std::string& text, size_t from = 0) {
  if (what.empty())
    return 0;
  const size_t found = text.find(what, from);
  return found == std::string::npos ? 0 : found + 1;
}

}  // namespace

bool CheckQuery(const std::string& query) {
  // Every occurrence of keyword must be followed, within two characters, by one of the
  // allowed texts. Keywords are found anywhere, inside longer words too.
  auto CheckKeyword = [&query](const std::string& keyword,
                               std::initializer_list<const char*> allowed) {
    const std::string upperKeyword = UpperCase(keyword);
    std::string work = UpperCase(query);
    for (size_t p = Pos(upperKeyword, work); p != 0; p = Pos(upperKeyword, work)) {
      work.erase(p - 1, upperKeyword.size());
      bool accepted = false;
      for (const char* text : allowed) {
        const std::string follow = UpperCase(text);
        const size_t window = Utf8Length(follow) + 2;
        // A character takes at most four bytes.
        if (Pos(follow, Utf8Left(work.substr(p - 1, window * 4), window)) != 0) {
          accepted = true;
          break;
        }
      }
      if (!accepted)
        return false;
    }
    return true;
  };

  const std::string upper = UpperCase(query);
  if (Pos("SELECT", upper) == 0)
    return false;
  if (!CheckKeyword("INTO", {"#t"}))
    return false;
  if (!CheckKeyword("UPDATE", {"#t"}))
    return false;
  if (!CheckKeyword("DELETE", {"#t"}))
    return false;
  if (!CheckKeyword("DROP", {"TABLE #t"}))
    return false;
  if (!CheckKeyword("INSERT", {"#t", "INTO #t"}))
    return false;
  for (const char* forbidden : {"TRUNCATE", "ALTER", "CREATE", "EXEC"}) {
    if (Pos(forbidden, upper) != 0)
      return false;
  }
  return true;
}

std::string DateToSQLA(TDateTime date, bool quoted) {
  int year = 0;
  int month = 0;
  int day = 0;
  DecodeDate(date, year, month, day);
  const std::string text =
      std::string(kMonths[month - 1]) + " " + std::to_string(day) + " " + std::to_string(year);
  return quoted ? "\"" + text + "\"" : text;
}

std::string FindTag(const std::string& text, const std::string& prefix, const std::string& postfix,
                    int& tagStart, int& tagLength) {
  size_t start = Pos(prefix, text);
  tagLength = 0;
  if (start != 0) {
    while (text.compare(start - 1 + prefix.size(), prefix.size(), prefix) == 0) {
      start += prefix.size();
    }
  }
  tagStart = static_cast<int>(start);
  if (start == 0)
    return "";

  const std::string rest = text.substr(start - 1);
  const size_t q = Pos(postfix, rest);
  if (q == 0)
    return "";
  tagLength = static_cast<int>(q + postfix.size() - 1);
  if (q <= prefix.size() + 1)
    return "";
  return rest.substr(prefix.size(), q - prefix.size() - 1);
}

std::string GetTextBetween(const std::string& text, const std::string& openingMark,
                           const std::string& closingMark) {
  const size_t open = Pos(openingMark, text);
  if (open == 0)
    return "";
  const size_t from = open - 1 + openingMark.size();
  const size_t close = Pos(closingMark, text, from);
  if (close == 0)
    return "";
  return text.substr(from, close - 1 - from);
}

std::string ReplaceUpStr(const std::string& text, const std::string& oldPattern,
                         const std::string& newPattern) {
  if (text.empty() || oldPattern.empty())
    return text;
  // UpperCase keeps the byte length, so positions in the upper-cased copy are those of text.
  const std::string upperText = UpperCase(text);
  const std::string upperPattern = UpperCase(oldPattern);
  std::string result;
  size_t from = 0;
  for (size_t p = Pos(upperPattern, upperText, from); p != 0;
       p = Pos(upperPattern, upperText, from)) {
    result.append(text, from, p - 1 - from);
    result += newPattern;
    from = p - 1 + upperPattern.size();
  }
  result.append(text, from, std::string::npos);
  return result;
}

void ReplaceUpStrings(TStrings& list, const std::string& oldPattern,
                      const std::string& newPattern) {
  const int count = list.Count();
  for (int i = 0; i < count; ++i)
    list.Put(i, ReplaceUpStr(list.Get(i), oldPattern, newPattern));
}

std::string GetTempDir() {
  const std::string folder = GetTempPath();
  if (Utf8Length(folder) > kTempDirLimit)
    return "";
  return folder;
}

std::string IncludeTrailingBackslash(const std::string& path) {
  // The delimiter is a single byte that never occurs inside a multi-byte UTF-8 character.
  if (!path.empty() && path.back() == PathDelim)
    return path;
  return path + PathDelim;
}

}  // namespace merivo
