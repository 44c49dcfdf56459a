/*
 * Works out the truth of a condition whose text mixes template characters with inserted values.
 * The pieces are flattened into units, the units are cut into tokens, and a recursive descent over
 * the tokens gives the outcome. A value stays one unit all the way to the tokens, so quotes,
 * operators or keywords inside it count as plain operand text. Operands get their type only when a
 * comparison or a truth test reads them. An unclosed quote ends the work before parsing; other
 * faults are kept as flags until the descent has finished.
 */
#include <merivo/blocks/ConditionExpression.h>

#include <charconv>
#include <optional>
#include <string>

namespace merivo {

namespace {

enum class TKind { Operand, Compare, And, Or, Not, Open, Close };
enum class TCompare { Eq, Ne, Lt, Le, Gt, Ge };

// Text and Quoted carry meaning for operands only, and Op for comparisons only; other kinds leave
// them at their defaults.
struct TToken {
  TKind Kind = TKind::Operand;
  std::u32string Text;
  bool Quoted = false;
  TCompare Op = TCompare::Eq;
};

// One unit of a condition: a character of template text, or a whole value.
struct TUnit {
  char32_t Char = 0;
  // Points into the caller's pieces, which must outlive the units; null marks a template
  // character.
  const std::u32string* Value = nullptr;
};

bool IsBlank(char32_t c) {
  return c <= 32;
}

// "!" is not in this list because it is an operator only before "="; elsewhere it belongs to a
// word.
bool IsOperatorChar(char32_t c) {
  return c == '(' || c == ')' || c == '=' || c == '<' || c == '>' || c == '\'' || c == '"';
}

char32_t AsciiUpper(char32_t c) {
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// The keyword must be given in capitals, since only the word is raised. The whole word has to
// match: "ORDER" is not "OR".
bool IsKeyword(const std::u32string& word, const char* keyword) {
  size_t i = 0;
  for (; keyword[i] != '\0'; ++i) {
    if (i == word.size() || AsciiUpper(word[i]) != static_cast<char32_t>(keyword[i]))
      return false;
  }
  return i == word.size();
}

std::u32string Trimmed(const std::u32string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsBlank(text[first]))
    ++first;
  while (last > first && IsBlank(text[last - 1]))
    --last;
  return text.substr(first, last - first);
}

// The tokens of the units; none when a quote is not closed.
std::optional<std::vector<TToken>> Tokens(const std::vector<TUnit>& units) {
  std::vector<TToken> tokens;
  // Whether the last token is a bare operand that a word after blanks joins.
  bool bareOpen = false;
  // Blanks seen since the last token. They are put back only when another bare word follows, so
  // "New  York" keeps its inner spacing while blanks next to an operator are dropped.
  std::u32string blanks;
  // Gives 0 past the end and for a value, so a look ahead never takes a value for the second half
  // of "<=" or of a doubled quote.
  auto at = [&](size_t i) -> char32_t {
    return i < units.size() && !units[i].Value ? units[i].Char : 0;
  };
  for (size_t i = 0; i < units.size();) {
    const char32_t c = at(i);
    // The test for a value must come first: at() gives 0 for a value, and IsBlank(0) is true, so
    // the value would be lost as a blank.
    if (!units[i].Value && IsBlank(c)) {
      blanks += c;
      ++i;
      continue;
    }
    if (!units[i].Value && (IsOperatorChar(c) || (c == '!' && at(i + 1) == '='))) {
      bareOpen = false;
      blanks.clear();
      TToken& token = tokens.emplace_back();
      if (c == '\'' || c == '"') {
        token.Quoted = true;
        for (++i;; ++i) {
          if (i == units.size())
            return std::nullopt;
          // A quote character within a value does not end the quoted text.
          if (units[i].Value) {
            token.Text += *units[i].Value;
          } else if (units[i].Char != c) {
            // A doubled quote stands for one: 'it''s' becomes it's. The other kind of quote needs
            // no doubling.
            token.Text += units[i].Char;
          } else if (at(i + 1) == c) {
            token.Text += c;
            ++i;
          } else {
            break;
          }
        }
        ++i;
        continue;
      }
      ++i;
      if (c == '(' || c == ')') {
        token.Kind = c == '(' ? TKind::Open : TKind::Close;
        continue;
      }
      token.Kind = TKind::Compare;
      const char32_t next = at(i);
      // "=" takes no second character, so "==" makes two comparison tokens, and the parser then
      // finds no operand after the first.
      if (c == '=') {
        token.Op = TCompare::Eq;
      } else if (c == '!') {
        token.Op = TCompare::Ne;
        ++i;
      } else if (c == '<' && next == '>') {
        token.Op = TCompare::Ne;
        ++i;
      } else if (next == '=') {
        token.Op = c == '<' ? TCompare::Le : TCompare::Ge;
        ++i;
      } else {
        token.Op = c == '<' ? TCompare::Lt : TCompare::Gt;
      }
      continue;
    }
    // A word: up to a blank, an operator or a quote of the template; values run on it.
    std::u32string word;
    // One value in the word is enough to keep it from being a keyword, so a value that reads "or"
    // stays an operand.
    bool onlyTemplate = true;
    for (; i < units.size(); ++i) {
      if (units[i].Value) {
        // An empty value still makes an operand, with empty text, so a comparison with it parses.
        word += *units[i].Value;
        onlyTemplate = false;
        continue;
      }
      const char32_t w = units[i].Char;
      if (IsBlank(w) || IsOperatorChar(w) || (w == '!' && at(i + 1) == '='))
        break;
      word += w;
    }
    TKind keyword = TKind::Operand;
    if (onlyTemplate) {
      if (IsKeyword(word, "AND"))
        keyword = TKind::And;
      else if (IsKeyword(word, "OR"))
        keyword = TKind::Or;
      else if (IsKeyword(word, "NOT"))
        keyword = TKind::Not;
    }
    if (keyword != TKind::Operand) {
      TToken token;
      token.Kind = keyword;
      tokens.push_back(std::move(token));
      bareOpen = false;
    } else if (bareOpen) {
      tokens.back().Text += blanks + word;
    } else {
      TToken token;
      token.Text = word;
      tokens.push_back(std::move(token));
      bareOpen = true;
    }
    blanks.clear();
  }
  return tokens;
}

// One character outside ASCII empties the result, which neither ReadNumber nor ReadDate accepts.
std::string Ascii(const std::u32string& text) {
  std::string ascii;
  for (const char32_t c : text) {
    if (c >= 128)
      return {};
    ascii += static_cast<char>(c);
  }
  return ascii;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A decimal number: an optional sign, digits with an optional decimal point, an optional
// exponent.
std::optional<double> ReadNumber(const std::string& text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    ++i;
  const size_t signEnd = i;
  size_t digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i)
    ++digits;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i)
      ++digits;
  }
  // Digits may stand on either side of the point: "5." and ".5" pass, "." and "-" do not.
  // Requiring one also keeps out "inf" and "nan", which from_chars would take, and ensures that
  // text[0] exists below.
  if (digits == 0)
    return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
      ++i;
    const size_t exponent = i;
    while (i < text.size() && IsDigit(text[i]))
      ++i;
    if (i == exponent)
      return std::nullopt;
  }
  if (i != text.size())
    return std::nullopt;
  // from_chars takes a minus sign but no plus sign.
  const char* first = text.data() + (text[0] == '+' ? signEnd : 0);
  double value = 0;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  // A number too large for a double, such as 1e999, is refused here and so is compared as text.
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

std::optional<int> Digits(const std::string& text, size_t at, size_t count) {
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (i >= text.size() || !IsDigit(text[i]))
      return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // The year is counted from March, which puts the leap day at its end; January and February
  // belong to the year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the year becomes 1969, so era is 4, yoe 369, doy 306 and doe 135080; 4 * 146097
  // + 135080 - 719468 is 0.
  return era * 146097 + doe - 719468;
}

// An ISO 8601 date, YYYY-MM-DD, or date-time, with "T" or a blank and HH:MM or HH:MM:SS, as
// seconds from 1970.
std::optional<double> ReadDate(const std::string& text) {
  // These lengths also keep the separator positions tested below inside the text.
  if (text.size() != 10 && text.size() != 16 && text.size() != 19)
    return std::nullopt;
  const auto year = Digits(text, 0, 4);
  const auto month = Digits(text, 5, 2);
  const auto day = Digits(text, 8, 2);
  if (!year || !month || !day || text[4] != '-' || text[7] != '-' || *month < 1 || *month > 12 ||
      *day < 1)
    return std::nullopt;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
  if (*day > kDays[*month - 1] + (*month == 2 && leap ? 1 : 0))
    return std::nullopt;
  int seconds = 0;
  if (text.size() > 10) {
    const auto hour = Digits(text, 11, 2);
    const auto minute = Digits(text, 14, 2);
    const auto second = text.size() == 19 ? Digits(text, 17, 2) : std::optional<int>(0);
    if ((text[10] != 'T' && text[10] != ' ') || text[13] != ':' ||
        (text.size() == 19 && text[16] != ':') || !hour || !minute || !second || *hour > 23 ||
        *minute > 59 || *second > 59)
      return std::nullopt;
    seconds = *hour * 3600 + *minute * 60 + *second;
  }
  return static_cast<double>(DaysFromCivil(*year, *month, *day)) * 86400 + seconds;
}

std::optional<bool> ReadTruth(const std::u32string& text) {
  if (IsKeyword(text, "TRUE"))
    return true;
  if (IsKeyword(text, "FALSE"))
    return false;
  return std::nullopt;
}

// An operand as a comparison meets it.
struct TOperand {
  enum class TType { Number, Date, Truth, Text } Type = TType::Text;
  // The number itself, the seconds of a date, or 1 and 0 for a truth value. Text is kept beside it
  // for comparisons between different types.
  double Number = 0;
  std::u32string Text;
};

TOperand ReadOperand(const TToken& token) {
  TOperand operand;
  operand.Text = token.Quoted ? token.Text : Trimmed(token.Text);
  // Quotes force a comparison as text: 9 < 10 is true, but '9' < '10' is false, because "9" sorts
  // after "1".
  if (token.Quoted)
    return operand;
  const std::string ascii = Ascii(operand.Text);
  if (const auto number = ReadNumber(ascii)) {
    operand.Type = TOperand::TType::Number;
    operand.Number = *number;
  } else if (const auto date = ReadDate(ascii)) {
    operand.Type = TOperand::TType::Date;
    operand.Number = *date;
  } else if (const auto truth = ReadTruth(operand.Text)) {
    operand.Type = TOperand::TType::Truth;
    operand.Number = *truth ? 1 : 0;
  }
  return operand;
}

// Texts compare by character code, so letter case counts.
template <class T>
bool Compared(const T& a, const T& b, TCompare op) {
  switch (op) {
    case TCompare::Eq:
      return a == b;
    case TCompare::Ne:
      return a != b;
    case TCompare::Lt:
      return a < b;
    case TCompare::Le:
      return a <= b;
    case TCompare::Gt:
      return a > b;
    case TCompare::Ge:
      return a >= b;
  }
  return false;
}

// A recursive descent over the tokens: OR of ANDs of NOTs of comparisons or of
// expressions in parentheses.
class TParser {
 public:
  explicit TParser(const std::vector<TToken>& tokens) : FTokens(tokens) {}

  TConditionOutcome Outcome() {
    if (FTokens.empty())
      return TConditionOutcome::DoesNotParse;
    const bool value = Or();
    // Tokens left over are a fault too, as in "1 < 2 < 3", where the second "<" has no place.
    // Faults in form outrank a missing truth value.
    if (FFaulty || FAt != FTokens.size())
      return TConditionOutcome::DoesNotParse;
    if (FNoTruth)
      return TConditionOutcome::NoTruth;
    return value ? TConditionOutcome::True : TConditionOutcome::False;
  }

 private:
  bool Next(TKind kind) {
    if (FAt < FTokens.size() && FTokens[FAt].Kind == kind) {
      ++FAt;
      return true;
    }
    return false;
  }

  bool Or() {
    bool value = And();
    while (Next(TKind::Or)) {
      // The right side is parsed before the values are joined; inside "||" it could be skipped and
      // its tokens left unread. So "1 OR abc" comes to no truth value although its left side is
      // true.
      const bool right = And();
      value = value || right;
    }
    return value;
  }

  bool And() {
    bool value = Not();
    while (Next(TKind::And)) {
      const bool right = Not();
      value = value && right;
    }
    return value;
  }

  bool Not() {
    // NOT covers the whole comparison after it: "NOT 1 = 2" is true.
    if (Next(TKind::Not))
      return !Not();
    if (Next(TKind::Open)) {
      // Parentheses hold a condition, not an operand, so "(1) = 1" leaves "= 1" unread and does
      // not parse.
      const bool value = Or();
      if (!Next(TKind::Close))
        FFaulty = true;
      return value;
    }
    return Comparison();
  }

  bool Comparison() {
    if (FAt == FTokens.size() || FTokens[FAt].Kind != TKind::Operand) {
      FFaulty = true;
      return false;
    }
    const TOperand left = ReadOperand(FTokens[FAt++]);
    if (FAt == FTokens.size() || FTokens[FAt].Kind != TKind::Compare)
      return Truth(left);
    const TCompare op = FTokens[FAt++].Op;
    if (FAt == FTokens.size() || FTokens[FAt].Kind != TKind::Operand) {
      FFaulty = true;
      return false;
    }
    const TOperand right = ReadOperand(FTokens[FAt++]);
    // Operands of one type compare by number, so 1.0 = 1 and TRUE = true hold. Mixed types compare
    // as written: 1 = TRUE is false.
    if (left.Type == right.Type && left.Type != TOperand::TType::Text)
      return Compared(left.Number, right.Number, op);
    return Compared(left.Text, right.Text, op);
  }

  bool Truth(const TOperand& operand) {
    // Zero and negative numbers are false. A date standing alone falls through to no truth value.
    if (operand.Type == TOperand::TType::Number || operand.Type == TOperand::TType::Truth)
      return operand.Number > 0;
    // Quoted text alone is read as it would be bare.
    if (const auto number = ReadNumber(Ascii(operand.Text)))
      return *number > 0;
    if (const auto truth = ReadTruth(operand.Text))
      return *truth;
    // Only flagged, so that parsing goes on and a later fault in form is still found.
    FNoTruth = true;
    return false;
  }

  const std::vector<TToken>& FTokens;
  size_t FAt = 0;
  bool FFaulty = false;
  bool FNoTruth = false;
};

}  // namespace

TConditionOutcome EvaluateCondition(const std::vector<TValueMarks::TPiece>& pieces) {
  std::vector<TUnit> units;
  for (const TValueMarks::TPiece& piece : pieces) {
    if (piece.Value) {
      units.push_back(TUnit{0, &piece.Text});
    } else {
      for (const char32_t c : piece.Text)
        units.push_back(TUnit{c, nullptr});
    }
  }
  const std::optional<std::vector<TToken>> tokens = Tokens(units);
  if (!tokens)
    return TConditionOutcome::DoesNotParse;
  return TParser(*tokens).Outcome();
}

}  // namespace merivo
