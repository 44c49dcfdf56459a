#include <merivo/framework/FormatFloat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <vector>

#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

// A non-negative decimal number 0.d1d2d3... x 10^Exponent. Digits has no leading and no
// trailing zeros; zero has no digits.
struct TDecimal {
  std::string Digits;
  int Exponent = 0;
  bool IsZero() const { return Digits.empty(); }
};

void StripTrailingZeros(TDecimal& d) {
  while (!d.Digits.empty() && d.Digits.back() == '0') {
    d.Digits.pop_back();
  }
  if (d.Digits.empty()) {
    d.Exponent = 0;
  }
}

// The i-th significant digit (0-based); zeros on either side of the digits.
char DigitAt(const TDecimal& d, int i) {
  return i >= 0 && i < static_cast<int>(d.Digits.size()) ? d.Digits[i] : '0';
}

// The shortest decimal that reads back as magnitude, where it has at most 15 significant
// digits: it lies within half a unit of the double's last bit, far closer than half a unit
// of the 15th digit, so it is what rounding to 15 digits gives, and much quicker to find.
// Not so below the normal doubles, whose last bit weighs more.
bool ShortestDecimal(double magnitude, TDecimal& d) {
  if (magnitude < std::numeric_limits<double>::min()) {
    return false;
  }
  char text[32];
  // d.ddde+xx, or de+xx for a single digit
  char* end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific).ptr;
  char* e = std::find(text, end, 'e');
  const bool point = e - text > 1;
  if (e - text - (point ? 1 : 0) > 15) {
    return false;
  }
  d.Digits.push_back(text[0]);
  if (point) {
    d.Digits.append(text + 2, e);
  }
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
  d.Exponent = exponent + 1;
  return true;
}

// The decimal value shown for |value|. A double holds 15 significant decimal digits
// reliably and what lies beyond them is binary noise: 1234.565 is stored as
// 1234.56499999..., 1.15 * 3 comes out as 3.44999999... So the value is first taken to 15
// significant digits, correctly rounded from its binary value, and all further rounding
// works on those decimal digits, as a reader of the decimal text expects. Whole numbers
// below 2^53 are exact in a double and keep all their digits.
TDecimal ToDecimal(double value) {
  TDecimal d;
  const double magnitude = std::fabs(value);
  if (magnitude == 0) {
    return d;
  }
  if (magnitude < 9007199254740992.0 && magnitude == std::trunc(magnitude)) {
    d.Digits = std::to_string(static_cast<unsigned long long>(magnitude));
    d.Exponent = static_cast<int>(d.Digits.size());
  } else if (!ShortestDecimal(magnitude, d)) {
    char text[32];
    // d.dddddddddddddde+xx, correctly rounded as printf's %.14e
    *std::to_chars(text, text + sizeof text - 1, magnitude, std::chars_format::scientific, 14).ptr =
        '\0';
    d.Digits.push_back(text[0]);
    d.Digits.append(text + 2, 14);
    d.Exponent = std::atoi(text + 17) + 1;
  }
  StripTrailingZeros(d);
  return d;
}

// Keeps the first keep significant digits, rounding half away from zero.
void RoundDigits(TDecimal& d, int keep) {
  if (keep >= static_cast<int>(d.Digits.size())) {
    return;
  }
  if (keep < 0) {
    d = TDecimal();
    return;
  }
  const bool up = d.Digits[keep] >= '5';
  d.Digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.Digits[i] == '9') {
      d.Digits[i--] = '0';
    }
    if (i >= 0) {
      ++d.Digits[i];
    } else {
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Exponent;
    }
  }
  StripTrailingZeros(d);
}

enum class TTokenKind { Literal, IntegerDigit, FractionDigit, DecimalPoint, Exponent };

struct TToken {
  TTokenKind Kind;
  std::string Text;  // the literal text, or the exponent letter as written
};

// One section of a pattern, read into tokens and the counts the layout needs.
struct TSection {
  std::vector<TToken> Tokens;
  bool Empty = true;
  int IntegerSlots = 0;
  int FractionSlots = 0;
  int MinIntegerDigits = 0;   // the slots from the first integer 0 to the decimal point
  int MinFractionDigits = 0;  // the fraction slots up to the last 0
  bool Grouping = false;
  bool Scientific = false;
  bool ExponentPlus = false;
  int ExponentDigits = 0;
};

// Splits at the ";" outside quotes; each section keeps its quotes. Returns what makes the
// pattern none: an unclosed quote, more than three sections; empty when it is one.
std::string SplitSections(const std::string& format, std::vector<std::string>& sections) {
  sections.assign(1, std::string());
  char quote = 0;
  for (const char c : format) {
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      if (sections.size() == 3) {
        return "more than three sections";
      }
      sections.emplace_back();
      continue;
    }
    sections.back().push_back(c);
  }
  return quote != 0 ? "a quote is not closed" : "";
}

void AddLiteral(TSection& section, const std::string& text) {
  if (!section.Tokens.empty() && section.Tokens.back().Kind == TTokenKind::Literal) {
    section.Tokens.back().Text += text;
  } else {
    section.Tokens.push_back({TTokenKind::Literal, text});
  }
}

// Reads one section whose quotes are known to be closed; fault receives what makes it
// none: a second decimal point, a thousands separator among the decimals.
TSection ParseSection(const std::string& text, std::string& fault) {
  TSection s;
  s.Empty = text.empty();
  bool inFraction = false;
  bool afterExponent = false;
  int firstIntegerZero = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'' || c == '"') {
      const size_t close = text.find(c, i + 1);
      AddLiteral(s, text.substr(i + 1, close - i - 1));
      i = close;
    } else if (afterExponent) {
      AddLiteral(s, std::string(1, c));
    } else if ((c == '0' || c == '#') && inFraction) {
      ++s.FractionSlots;
      if (c == '0') {
        s.MinFractionDigits = s.FractionSlots;
      }
      s.Tokens.push_back({TTokenKind::FractionDigit, {}});
    } else if (c == '0' || c == '#') {
      if (c == '0' && firstIntegerZero < 0) {
        firstIntegerZero = s.IntegerSlots;
      }
      ++s.IntegerSlots;
      s.Tokens.push_back({TTokenKind::IntegerDigit, {}});
    } else if (c == '.') {
      if (inFraction) {
        fault = "two decimal points";
      }
      inFraction = true;
      s.Tokens.push_back({TTokenKind::DecimalPoint, {}});
    } else if (c == ',') {
      if (inFraction) {
        fault = "a thousands separator after the decimal point";
      }
      s.Grouping = true;
    } else if ((c == 'E' || c == 'e') && i + 1 < text.size() &&
               (text[i + 1] == '+' || text[i + 1] == '-')) {
      s.Scientific = true;
      s.ExponentPlus = text[i + 1] == '+';
      i += 1;
      while (i + 1 < text.size() && text[i + 1] == '0') {
        ++s.ExponentDigits;
        ++i;
      }
      s.Tokens.push_back({TTokenKind::Exponent, std::string(1, c)});
      afterExponent = true;
    } else {
      AddLiteral(s, std::string(1, c));
    }
  }
  if (firstIntegerZero >= 0) {
    s.MinIntegerDigits = s.IntegerSlots - firstIntegerZero;
  }
  return s;
}

// Reads a pattern into its sections; returns what makes it none, empty when it is one.
// A pattern with text but no digit placeholder in any section would show that text
// alone, as no number.
std::string ReadPattern(const std::string& format, std::vector<TSection>& sections) {
  std::vector<std::string> texts;
  std::string fault = SplitSections(format, texts);
  if (!fault.empty()) {
    return fault;
  }
  for (const std::string& text : texts) {
    sections.push_back(ParseSection(text, fault));
  }
  const bool anyText =
      std::any_of(sections.begin(), sections.end(), [](const TSection& s) { return !s.Empty; });
  const bool anyPlaceholder = std::any_of(sections.begin(), sections.end(), [](const TSection& s) {
    return s.IntegerSlots + s.FractionSlots > 0;
  });
  if (fault.empty() && anyText && !anyPlaceholder) {
    return "no digit placeholder";
  }
  return fault;
}

// The digits a section shows for a value, rounded.
struct TShownNumber {
  std::string Integer;   // leading zeros included
  std::string Fraction;  // trailing zeros included as far as the pattern asks
  std::string Exponent;  // sign and digits, scientific notation only
  bool IsZero = false;
};

TShownNumber ShowNumber(const TSection& s, TDecimal d) {
  TShownNumber n;
  int integerDigits = 0;
  int minIntegerDigits = s.MinIntegerDigits;
  if (s.Scientific) {
    integerDigits = std::max(1, s.IntegerSlots);
    minIntegerDigits = integerDigits;
    RoundDigits(d, integerDigits + s.FractionSlots);
    const int exponent = d.IsZero() ? 0 : d.Exponent - integerDigits;
    std::string digits = std::to_string(std::abs(exponent));
    if (static_cast<int>(digits.size()) < s.ExponentDigits) {
      digits.insert(0, s.ExponentDigits - digits.size(), '0');
    }
    n.Exponent = (exponent < 0 ? "-" : s.ExponentPlus ? "+" : "") + digits;
  } else {
    RoundDigits(d, d.Exponent + s.FractionSlots);
    integerDigits = std::max(0, d.Exponent);
  }
  n.IsZero = d.IsZero();
  for (int k = 0; k < integerDigits; ++k) {
    n.Integer += DigitAt(d, k);
  }
  if (static_cast<int>(n.Integer.size()) < minIntegerDigits) {
    n.Integer.insert(0, minIntegerDigits - n.Integer.size(), '0');
  }
  const int fractionStart = s.Scientific ? integerDigits : d.Exponent;
  for (int k = 0; k < s.FractionSlots; ++k) {
    n.Fraction += DigitAt(d, fractionStart + k);
  }
  while (static_cast<int>(n.Fraction.size()) > s.MinFractionDigits && n.Fraction.back() == '0') {
    n.Fraction.pop_back();
  }
  return n;
}

// Writes the digits into the section's slots. Integer digits beyond the slots go in front
// of the first slot (or at the decimal point or exponent when there is none).
std::string Layout(const TSection& s, const TShownNumber& n, const TFormatSettings& settings) {
  std::string out;
  const int length = static_cast<int>(n.Integer.size());
  auto putDigit = [&](int position) {  // position counted leftwards from the units digit
    out += n.Integer[length - 1 - position];
    if (s.Grouping && position > 0 && position % 3 == 0) {
      out += settings.ThousandSeparator;
    }
  };
  bool leadingDone = false;
  auto putLeading = [&] {
    if (!leadingDone) {
      for (int position = length - 1; position >= s.IntegerSlots; --position) {
        putDigit(position);
      }
      leadingDone = true;
    }
  };
  int integerSlot = 0;
  int fractionSlot = 0;
  for (const TToken& t : s.Tokens) {
    switch (t.Kind) {
      case TTokenKind::Literal:
        out += t.Text;
        break;
      case TTokenKind::IntegerDigit: {
        putLeading();
        const int position = s.IntegerSlots - 1 - integerSlot++;
        if (position < length) {
          putDigit(position);
        }
        break;
      }
      case TTokenKind::DecimalPoint:
        putLeading();
        if (!n.Fraction.empty()) {
          out += settings.DecimalSeparator;
        }
        break;
      case TTokenKind::FractionDigit:
        if (fractionSlot < static_cast<int>(n.Fraction.size())) {
          out += n.Fraction[fractionSlot];
        }
        ++fractionSlot;
        break;
      case TTokenKind::Exponent:
        putLeading();
        out += t.Text + n.Exponent;
        break;
    }
  }
  return out;
}

// The general format: 15 significant digits without trailing zeros, in scientific
// notation ("1.5E-7", "1E20") when the value has more than 15 integer digits or lies
// below 0.00001.
std::string FormatGeneral(double value, const TFormatSettings& settings) {
  TDecimal d = ToDecimal(value);
  RoundDigits(d, 15);
  if (d.IsZero()) {
    return "0";
  }
  std::string out = value < 0 ? "-" : "";
  const int size = static_cast<int>(d.Digits.size());
  if (d.Exponent >= -4 && d.Exponent <= 15) {
    if (d.Exponent <= 0) {
      out += '0';
    }
    for (int k = 0; k < d.Exponent; ++k) {
      out += DigitAt(d, k);
    }
    if (size > d.Exponent) {
      out += settings.DecimalSeparator;
      for (int k = d.Exponent; k < size; ++k) {
        out += DigitAt(d, k);
      }
    }
  } else {
    out += d.Digits[0];
    if (size > 1) {
      out += settings.DecimalSeparator + d.Digits.substr(1);
    }
    out += 'E';
    out += std::to_string(d.Exponent - 1);
  }
  return out;
}

std::string FormatValue(const std::vector<TSection>& sections, double value,
                        const TFormatSettings& settings) {
  const bool negative = value < 0;
  size_t index = 0;
  if (negative && sections.size() >= 2 && !sections[1].Empty) {
    index = 1;
  } else if (value == 0 && sections.size() == 3 && !sections[2].Empty) {
    index = 2;
  }
  const TSection& section = sections[index];
  if (section.Empty) {
    return FormatGeneral(value, settings);
  }
  const TShownNumber shown = ShowNumber(section, ToDecimal(value));
  // A value that rounds to zero is shown as zero: by the zero section, and never as "-0".
  if (shown.IsZero && value != 0) {
    return FormatValue(sections, 0.0, settings);
  }
  const std::string text = Layout(section, shown, settings);
  return negative && index == 0 ? "-" + text : text;
}

// The patterns this thread has read, each read once: reports format every value of a
// column by the same pattern. Bounded, as patterns may come from data.
const std::vector<TSection>& CompiledPattern(const std::string& format) {
  constexpr size_t kMaxPatterns = 256;
  thread_local std::unordered_map<std::string, std::vector<TSection>> patterns;
  thread_local const std::string* lastFormat = nullptr;
  thread_local const std::vector<TSection>* lastSections = nullptr;
  if (lastFormat && *lastFormat == format) {
    return *lastSections;
  }
  auto found = patterns.find(format);
  if (found == patterns.end()) {
    std::vector<TSection> sections;
    if (const std::string fault = ReadPattern(format, sections); !fault.empty()) {
      throw Exception("Invalid number format \"" + format + "\": " + fault);
    }
    if (patterns.size() >= kMaxPatterns) {
      patterns.clear();
    }
    found = patterns.emplace(format, std::move(sections)).first;
  }
  lastFormat = &found->first;
  lastSections = &found->second;
  return found->second;
}

}  // namespace

std::string NumberPatternFault(const std::string& format) {
  std::vector<TSection> sections;
  return ReadPattern(format, sections);
}

std::string FormatFloat(const std::string& format, double value) {
  return FormatFloat(format, value, DefaultFormatSettings());
}

std::string FormatFloat(const std::string& format, double value, const TFormatSettings& settings) {
  const std::vector<TSection>& sections = CompiledPattern(format);
  if (std::isnan(value)) {
    return "NAN";
  }
  if (std::isinf(value)) {
    return value > 0 ? "INF" : "-INF";
  }
  return FormatValue(sections, value, settings);
}

}  // namespace merivo
