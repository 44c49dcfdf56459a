#include "datasets/PgConnectionString.h"

#include <cctype>
#include <vector>

namespace merivo {

namespace {

// Where a password stands in the string: the value, and the stretch that goes with it
// when the password is taken out (":" before it in a URI, the whole parameter else).
struct TPasswordSpan {
  size_t ValueBegin;
  size_t ValueEnd;
  size_t CutBegin;
  size_t CutEnd;
};

bool IsUri(const std::string& s) {
  return s.rfind("postgresql://", 0) == 0 || s.rfind("postgres://", 0) == 0;
}

void FindInUri(const std::string& s, std::vector<TPasswordSpan>& spans) {
  const size_t start = s.find("://") + 3;
  // As libpq reads it: user information ends at an "@" met before any "/".
  const size_t stop = s.find_first_of("@/", start);
  if (stop != std::string::npos && s[stop] == '@') {
    const size_t colon = s.find(':', start);
    if (colon != std::string::npos && colon < stop)
      spans.push_back({colon + 1, stop, colon, stop});
  }
  const size_t query = s.find('?', start);
  for (size_t p = query; p != std::string::npos && p < s.size();) {
    const size_t begin = p + 1;
    const size_t end = std::min(s.find('&', begin), s.size());
    if (s.compare(begin, 9, "password=") == 0) {
      // Cut the parameter with the separator before it, or after it when it is first.
      const bool first = s[p] == '?';
      const size_t cutBegin = first ? begin : p;
      const size_t cutEnd = first && end < s.size() ? end + 1 : end;
      spans.push_back({begin + 9, end, cutBegin, cutEnd});
    }
    p = end < s.size() ? end : std::string::npos;
  }
}

void FindInKeywords(const std::string& s, std::vector<TPasswordSpan>& spans) {
  size_t p = 0;
  auto skipBlanks = [&] {
    while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p])))
      ++p;
  };
  while (true) {
    skipBlanks();
    if (p >= s.size())
      return;
    const size_t keyBegin = p;
    while (p < s.size() && s[p] != '=' && !std::isspace(static_cast<unsigned char>(s[p])))
      ++p;
    const std::string key = s.substr(keyBegin, p - keyBegin);
    skipBlanks();
    if (p >= s.size() || s[p] != '=')
      return;
    ++p;
    skipBlanks();
    const size_t valueBegin = p;
    if (p < s.size() && s[p] == '\'') {
      for (++p; p < s.size() && s[p] != '\''; ++p) {
        if (s[p] == '\\')
          ++p;
      }
      p = std::min(p + 1, s.size());
    } else {
      while (p < s.size() && !std::isspace(static_cast<unsigned char>(s[p])))
        ++p;
    }
    if (key == "password")
      spans.push_back({valueBegin, p, keyBegin, p});
  }
}

std::vector<TPasswordSpan> PasswordSpans(const std::string& s) {
  std::vector<TPasswordSpan> spans;
  if (IsUri(s))
    FindInUri(s, spans);
  else
    FindInKeywords(s, spans);
  return spans;
}

}  // namespace

std::string PgWithoutPassword(const std::string& connectionString) {
  std::string result = connectionString;
  const std::vector<TPasswordSpan> spans = PasswordSpans(connectionString);
  for (auto it = spans.rbegin(); it != spans.rend(); ++it)
    result.erase(it->CutBegin, it->CutEnd - it->CutBegin);
  return result;
}

std::string PgMaskedPassword(const std::string& connectionString) {
  std::string result = connectionString;
  const std::vector<TPasswordSpan> spans = PasswordSpans(connectionString);
  for (auto it = spans.rbegin(); it != spans.rend(); ++it)
    result.replace(it->ValueBegin, it->ValueEnd - it->ValueBegin, "***");
  return result;
}

std::string PgPassword(const std::string& connectionString) {
  const std::vector<TPasswordSpan> spans = PasswordSpans(connectionString);
  if (spans.empty())
    return "";
  return connectionString.substr(spans.back().ValueBegin,
                                 spans.back().ValueEnd - spans.back().ValueBegin);
}

}  // namespace merivo
