#include <merivo/datasets/PgConnectionString.h>

#include <cctype>
#include <charconv>
#include <string_view>

#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

// The keywords libpq takes in a connection string.
constexpr std::string_view kKeywords[] = {"host",
                                          "hostaddr",
                                          "port",
                                          "dbname",
                                          "user",
                                          "password",
                                          "passfile",
                                          "channel_binding",
                                          "connect_timeout",
                                          "client_encoding",
                                          "options",
                                          "application_name",
                                          "fallback_application_name",
                                          "keepalives",
                                          "keepalives_idle",
                                          "keepalives_interval",
                                          "keepalives_count",
                                          "tcp_user_timeout",
                                          "replication",
                                          "gssencmode",
                                          "sslmode",
                                          "requiressl",
                                          "sslcompression",
                                          "sslcert",
                                          "sslkey",
                                          "sslpassword",
                                          "sslcertmode",
                                          "sslrootcert",
                                          "sslcrl",
                                          "sslcrldir",
                                          "sslsni",
                                          "requirepeer",
                                          "require_auth",
                                          "ssl_min_protocol_version",
                                          "ssl_max_protocol_version",
                                          "krbsrvname",
                                          "gsslib",
                                          "gssdelegation",
                                          "service",
                                          "target_session_attrs",
                                          "load_balance_hosts"};

// Where a password stands in the string: the value, the stretch that goes with it when
// the password is taken out (":" before it in a URI, the whole parameter else), and the
// value as libpq reads it.
struct TPasswordSpan {
  size_t ValueBegin;
  size_t ValueEnd;
  size_t CutBegin;
  size_t CutEnd;
  std::string Read;
};

bool IsSecretKey(const std::string& key) {
  return SameText(key, "password") || SameText(key, "sslpassword");
}

size_t SchemeLength(const std::string& s) {
  for (const std::string_view scheme : {"postgresql://", "postgres://"}) {
    if (s.size() >= scheme.size() && SameText(s.substr(0, scheme.size()), std::string(scheme)))
      return scheme.size();
  }
  return 0;
}

// A URI's percent-encoded text as libpq reads it.
std::string PercentDecoded(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned int byte = 0;
    if (text[i] == '%' && i + 2 < text.size() &&
        std::from_chars(text.data() + i + 1, text.data() + i + 3, byte, 16).ptr ==
            text.data() + i + 3) {
      decoded += static_cast<char>(byte);
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

void FindInUri(const std::string& s, std::vector<TPasswordSpan>& spans) {
  const size_t start = SchemeLength(s);
  const std::string_view text = s;
  // As libpq reads it: user information ends at an "@" met before any "/".
  const size_t stop = s.find_first_of("@/", start);
  if (stop != std::string::npos && s[stop] == '@') {
    const size_t colon = s.find(':', start);
    if (colon != std::string::npos && colon < stop) {
      spans.push_back(
          {colon + 1, stop, colon, stop, PercentDecoded(text.substr(colon + 1, stop - colon - 1))});
    }
  }
  const size_t query = s.find('?', start);
  for (size_t p = query; p != std::string::npos && p < s.size();) {
    const size_t begin = p + 1;
    const size_t end = std::min(s.find('&', begin), s.size());
    const size_t equals = s.find('=', begin);
    if (equals < end && IsSecretKey(PercentDecoded(text.substr(begin, equals - begin)))) {
      // Cut the parameter with the separator before it, or after it when it is first.
      const bool first = s[p] == '?';
      const size_t cutBegin = first ? begin : p;
      const size_t cutEnd = first && end < s.size() ? end + 1 : end;
      spans.push_back({equals + 1, end, cutBegin, cutEnd,
                       PercentDecoded(text.substr(equals + 1, end - equals - 1))});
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
    // The value as libpq reads it: quotes taken off, backslash escapes undone.
    std::string read;
    if (p < s.size() && s[p] == '\'') {
      for (++p; p < s.size() && s[p] != '\''; ++p) {
        if (s[p] == '\\' && p + 1 < s.size())
          ++p;
        read += s[p];
      }
      p = std::min(p + 1, s.size());
    } else {
      for (; p < s.size() && !std::isspace(static_cast<unsigned char>(s[p])); ++p) {
        if (s[p] == '\\' && p + 1 < s.size())
          ++p;
        read += s[p];
      }
    }
    if (IsSecretKey(key))
      spans.push_back({valueBegin, p, keyBegin, p, read});
  }
}

std::vector<TPasswordSpan> PasswordSpans(const std::string& s) {
  std::vector<TPasswordSpan> spans;
  if (SchemeLength(s) > 0)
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
  // A URI whose parameters were all passwords ends without its "?".
  if (!spans.empty() && SchemeLength(result) > 0 && result.back() == '?')
    result.pop_back();
  return result;
}

std::string PgMaskedPassword(const std::string& connectionString) {
  std::string result = connectionString;
  const std::vector<TPasswordSpan> spans = PasswordSpans(connectionString);
  for (auto it = spans.rbegin(); it != spans.rend(); ++it)
    result.replace(it->ValueBegin, it->ValueEnd - it->ValueBegin, "***");
  return result;
}

std::vector<std::string> PgSecrets(const std::string& connectionString) {
  std::vector<std::string> secrets;
  for (const TPasswordSpan& span : PasswordSpans(connectionString)) {
    for (const std::string& secret :
         {connectionString.substr(span.ValueBegin, span.ValueEnd - span.ValueBegin), span.Read}) {
      if (!secret.empty())
        secrets.push_back(secret);
    }
  }
  return secrets;
}

bool IsPgConnectionString(const std::string& text) {
  if (SchemeLength(text) > 0)
    return true;
  size_t p = text.find_first_not_of(" \t\r\n");
  const size_t keyEnd = text.find_first_of("= \t\r\n", p);
  if (p == std::string::npos || keyEnd == std::string::npos)
    return false;
  const std::string key = text.substr(p, keyEnd - p);
  p = text.find_first_not_of(" \t\r\n", keyEnd);
  if (p == std::string::npos || text[p] != '=')
    return false;
  for (const std::string_view keyword : kKeywords) {
    if (key == keyword)
      return true;
  }
  return false;
}

std::string PgLibpqForm(const std::string& connectionString) {
  const size_t scheme = SchemeLength(connectionString);
  return LowerCase(connectionString.substr(0, scheme)) + connectionString.substr(scheme);
}

}  // namespace merivo
