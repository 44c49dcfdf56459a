/*
 * Builds the separators, currency text and month and day names of a locale from ICU's data. A
 * locale name is first turned into an ICU locale, and the name ICU gives that locale is then
 * looked up in the set of locales ICU lists; symbols are read only for a name that passes. The
 * name set and the default settings are built once, on first use, and shared by all later calls.
 */
#include <merivo/framework/FormatSettings.h>

#include <unicode/dcfmtsym.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>

#include <algorithm>
#include <set>

#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

// ICU's name of a locale given in BCP 47 or in the C library's form; a bogus locale when
// the name is neither.
icu::Locale ToIcuLocale(const std::string& name) {
  std::string base = Trim(name);
  icu::Locale locale;
  // An empty name is refused here, as ICU would take it for its root locale.
  if (base.empty()) {
    locale.setToBogus();
    return locale;
  }
  // The C library's form may carry a code set and a modifier: "de_DE.UTF-8@euro".
  base = base.substr(0, base.find_first_of(".@"));
  UErrorCode status = U_ZERO_ERROR;
  // A hyphen decides the form: "de-DE" is parsed as a language tag, while "de" and "de_DE" go to
  // createCanonical, which has no status to report through.
  locale = base.find('-') != std::string::npos ? icu::Locale::forLanguageTag(base, status)
                                               : icu::Locale::createCanonical(base.c_str());
  if (U_FAILURE(status))
    locale.setToBogus();
  return locale;
}

// The names of the locales ICU holds data of, as ICU writes them ("de_DE").
const std::set<std::string>& AvailableNames() {
  static const std::set<std::string> names = [] {
    std::set<std::string> all;
    int32_t count = 0;
    const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i)
      all.insert(locales[i].getName());
    return all;
  }();
  return names;
}

std::string Utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Copies names ICU gives (the days from index 1, Sunday, as ICU counts them).
template <size_t N>
void CopyNames(const icu::UnicodeString* names, int32_t count, int32_t first,
               std::array<std::string, N>& to) {
  // Stops at the shorter of the two lists, so entries ICU has no name for keep what they held, the
  // English defaults. For days, first is 1 and count 8: indices 1 to 7 fill to[0] to to[6].
  for (size_t i = 0; i < N && first + static_cast<int32_t>(i) < count; ++i)
    to[i] = Utf8(names[first + static_cast<int32_t>(i)]);
}

}  // namespace

const TFormatSettings& DefaultFormatSettings() {
  static const TFormatSettings settings;
  return settings;
}

bool IsKnownLocale(const std::string& locale) {
  const icu::Locale icu = ToIcuLocale(locale);
  // Comparing ICU's own names lets both forms match: "de-DE" and "de_DE.UTF-8" each become
  // "de_DE".
  return !icu.isBogus() && AvailableNames().count(icu.getName()) != 0;
}

std::vector<std::string> KnownLocales() {
  std::vector<std::string> names;
  for (const std::string& name : AvailableNames()) {
    UErrorCode status = U_ZERO_ERROR;
    const std::string tag = icu::Locale(name.c_str()).toLanguageTag<std::string>(status);
    if (U_SUCCESS(status))
      names.push_back(tag);
  }
  // The set is ordered by ICU's names, not by tags, and unique drops only neighbouring duplicates,
  // so the tags are sorted first.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

TFormatSettings LocaleFormatSettings(const std::string& locale) {
  // This check must come first: for a locale without data ICU falls back to more general data and
  // still reports success.
  if (!IsKnownLocale(locale))
    throw Exception("unknown locale \"" + locale + "\"");
  const icu::Locale icu = ToIcuLocale(locale);
  TFormatSettings settings;
  UErrorCode status = U_ZERO_ERROR;
  const icu::DecimalFormatSymbols symbols(icu, status);
  if (U_FAILURE(status))
    throw Exception("cannot read the number symbols of the locale \"" + locale +
                    "\": " + u_errorName(status));
  settings.DecimalSeparator =
      Utf8(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
  settings.ThousandSeparator =
      Utf8(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
  settings.CurrencyString = Utf8(symbols.getSymbol(icu::DecimalFormatSymbols::kCurrencySymbol));

  // ICU calls do nothing when handed a failed status and may leave a warning in it, so the second
  // read starts with a fresh one.
  status = U_ZERO_ERROR;
  const icu::DateFormatSymbols dates(icu, status);
  if (U_FAILURE(status))
    throw Exception("cannot read the month and day names of the locale \"" + locale +
                    "\": " + u_errorName(status));
  using Symbols = icu::DateFormatSymbols;
  int32_t count = 0;
  const icu::UnicodeString* names = dates.getMonths(count, Symbols::FORMAT, Symbols::ABBREVIATED);
  CopyNames(names, count, 0, settings.ShortMonthNames);
  names = dates.getMonths(count, Symbols::FORMAT, Symbols::WIDE);
  CopyNames(names, count, 0, settings.LongMonthNames);
  // ICU counts the days from 1, Sunday.
  names = dates.getWeekdays(count, Symbols::FORMAT, Symbols::ABBREVIATED);
  CopyNames(names, count, 1, settings.ShortDayNames);
  names = dates.getWeekdays(count, Symbols::FORMAT, Symbols::WIDE);
  CopyNames(names, count, 1, settings.LongDayNames);
  return settings;
}

}  // namespace merivo
