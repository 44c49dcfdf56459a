/*
 * Splits a data pool text into its entries and puts values into their SQL queries. TPoolEntries
 * cuts the text once, so that nothing pasted later can shift an entry's bounds. Each TPoolQuery is
 * a list of pieces, template text or value, and only template text is searched for tags. While
 * replacing, a TSqlReader follows the SQL from the start, so that SafeValue can judge a value by
 * its place. TPoolMentions tells which later queries use an entry's result.
 */
#include <merivo/data/PoolEntries.h>

#include <algorithm>
#include <unordered_set>

#include <merivo/data/SqlText.h>
#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

// These must be upper case, as FindMarker folds only the text. TEntrySpan counts on their lengths
// of 4, 1 and 5.
const char* const kEntryStart = "<DS:";
const char* const kNameEnd = ">";
const char* const kEntryEnd = "</DS>";

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The first occurrence of an upper-case ASCII marker at or after from, letter case
// ignored. Only ASCII letters fold to ASCII, so this finds what a search in the
// upper-case copy of the text finds.
size_t FindMarker(const std::string& text, const char* marker, size_t from) {
  const std::string_view wanted(marker);
  if (from > text.size())
    return std::string::npos;
  const auto it =
      std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), wanted.begin(),
                  wanted.end(), [](char a, char b) { return AsciiUpper(a) == b; });
  return it == text.end() ? std::string::npos : static_cast<size_t>(it - text.begin());
}

// True for an empty text too; line ends are not blanks here.
bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// O'Neil becomes O''Neil, which a standard SQL string reads as one quote instead of its end.
std::string DoubleQuotes(const std::string& value) {
  std::string quoted;
  quoted.reserve(value.size());
  for (const char c : value) {
    quoted += c;
    if (c == '\'')
      quoted += c;
  }
  return quoted;
}

// The value as it may stand where the reader is; false when it may not stand there.
bool SafeValue(const TSqlReader& reader, const std::string& value, std::string& pasted) {
  if (reader.Place() == TSqlPlace::StandardString) {
    pasted = DoubleQuotes(value);
    return true;
  }
  // Blanks add nothing to the statement, so an empty value may stand outside a string as well.
  if (IsBlank(value)) {
    pasted = value;
    return true;
  }
  if (!IsSqlNumber(value))
    return false;
  // "-" and "-1" must not become the start of a comment.
  pasted = reader.EndsInMinus() && value[0] == '-' ? " " + value : value;
  return true;
}

}  // namespace

// A missing part ends the search and leaves the later positions at npos, so End alone tells
// whether the entry is complete. "<DS:A>select 1</DS>" gives Start 0, NameEnd 5, End 14 and Next()
// 19.
TEntrySpan FindEntry(const std::string& text, size_t from) {
  TEntrySpan span;
  span.Start = FindMarker(text, kEntryStart, from);
  if (span.Start == std::string::npos)
    return span;
  span.NameEnd = FindMarker(text, kNameEnd, span.NameStart());
  if (span.NameEnd == std::string::npos)
    return span;
  span.End = FindMarker(text, kEntryEnd, span.QueryStart());
  return span;
}

std::string OneLineQuery(const std::string& query) {
  std::string line = Trim(query);
  // Word ends a paragraph with a carriage return; those at the edges are already trimmed away.
  std::replace(line.begin(), line.end(), '\r', ' ');
  return line;
}

// TPoolQuery

TPoolQuery::TPoolQuery(std::string text) {
  Append(FPieces, std::move(text), false);
}

void TPoolQuery::Append(std::vector<TPiece>& pieces, std::string text, bool value) {
  if (text.empty())
    return;
  // Neighbouring template texts are joined, so that a later search finds a tag that runs over the
  // seam. Values stay apart, so no tag can form from a value and the text beside it.
  if (!value && !pieces.empty() && !pieces.back().Value) {
    pieces.back().Upper += UpperCase(text);
    pieces.back().Text += text;
    return;
  }
  TPiece piece;
  // Without an upper-case copy a value stays out of the searches.
  piece.Upper = value ? std::string() : UpperCase(text);
  piece.Text = std::move(text);
  piece.Value = value;
  pieces.push_back(std::move(piece));
}

bool TPoolQuery::Names(const std::string& upperText) const {
  return std::any_of(FPieces.begin(), FPieces.end(), [&](const TPiece& piece) {
    return !piece.Value && piece.Upper.find(upperText) != std::string::npos;
  });
}

void TPoolQuery::Replace(const std::string& tag, const std::string& value, bool safe) {
  ReplaceFrom(
      UpperCase(tag), [&](std::string_view, size_t at) { return at + tag.size(); },
      [&](const std::string&) { return std::optional<std::string>(value); }, safe);
}

void TPoolQuery::ReplaceTags(
    const std::string& opening, const std::string& postfix,
    const std::function<std::optional<std::string>(const std::string&)>& fill, bool safe) {
  if (postfix.empty())
    return;
  const std::string upperPostfix = UpperCase(postfix);
  ReplaceFrom(
      UpperCase(opening),
      [&](std::string_view upper, size_t at) {
        // The postfix is looked for in the same piece, so a tag cannot reach across a value.
        const size_t end = upper.find(upperPostfix, at + opening.size());
        return end == std::string::npos ? end : end + postfix.size();
      },
      [&](const std::string& written) {
        return fill(
            written.substr(opening.size(), written.size() - opening.size() - postfix.size()));
      },
      safe);
}

// Builds a new list of pieces from left to right. Every text that goes into it is also read by the
// reader, in the same order; leaving one out would make the reader misjudge the places after it.
void TPoolQuery::ReplaceFrom(
    const std::string& upperStart, const std::function<size_t(std::string_view, size_t)>& end,
    const std::function<std::optional<std::string>(const std::string&)>& valueOf, bool safe) {
  if (upperStart.empty() || !Names(upperStart))
    return;
  std::vector<TPiece> pieces;
  TSqlReader reader;
  for (TPiece& piece : FPieces) {
    // Values of earlier calls are not searched, but they are part of the SQL the reader has to
    // follow.
    if (piece.Value) {
      reader.Read(piece.Text);
      pieces.push_back(std::move(piece));
      continue;
    }
    size_t from = 0;
    for (size_t at = piece.Upper.find(upperStart); at != std::string::npos;
         at = piece.Upper.find(upperStart, from)) {
      const size_t tagEnd = end(piece.Upper, at);
      if (tagEnd == std::string::npos)
        break;
      const std::string written = piece.Text.substr(at, tagEnd - at);
      const std::optional<std::string> value = valueOf(written);
      if (!value) {
        // Not a tag of this value: the search goes on after its start.
        const size_t next = at + upperStart.size();
        std::string kept = piece.Text.substr(from, next - from);
        reader.Read(kept);
        Append(pieces, std::move(kept), false);
        from = next;
        continue;
      }
      // Read before SafeValue is asked: in "name = '<#N>'" this takes the reader past the quote
      // and into the string.
      std::string before = piece.Text.substr(from, at - from);
      reader.Read(before);
      Append(pieces, std::move(before), false);
      from = tagEnd;
      std::string pasted = *value;
      if (!safe || SafeValue(reader, *value, pasted)) {
        reader.Read(pasted);
        Append(pieces, std::move(pasted), true);
        continue;
      }
      // The first failure is kept; the other tags are still filled.
      if (FFailure.empty()) {
        FFailure = "the value of " + written +
                   " would stand where only a number can (outside a standard quoted SQL "
                   "string), and it is not a number";
      }
      // The refused tag goes back as template text, and from is already behind it, so this call
      // does not meet it again.
      reader.Read(written);
      Append(pieces, std::string(written), false);
    }
    std::string rest = piece.Text.substr(from);
    reader.Read(rest);
    Append(pieces, std::move(rest), false);
  }
  FPieces = std::move(pieces);
}

// The views point into FPieces and hold only until the query is changed.
std::vector<std::string_view> TPoolQuery::UpperTemplateTexts() const {
  std::vector<std::string_view> texts;
  for (const TPiece& piece : FPieces) {
    if (!piece.Value)
      texts.push_back(piece.Upper);
  }
  return texts;
}

std::string TPoolQuery::Text() const {
  std::string text;
  for (const TPiece& piece : FPieces)
    text += piece.Text;
  return text;
}

// TPoolEntries

TPoolEntries::TPoolEntries(const std::string& poolText) {
  size_t from = 0;
  // Stops at the first entry without an end, even if it is followed by others; from there on
  // everything goes into FRest.
  for (TEntrySpan span = FindEntry(poolText, 0); span.End != std::string::npos;
       span = FindEntry(poolText, from)) {
    TEntry entry;
    entry.Name = UpperCase(poolText.substr(span.NameStart(), span.NameEnd - span.NameStart()));
    // Opening, query and closing join up without a gap, so Text() gives back the pool text exactly
    // as long as no value was put in.
    entry.Opening = poolText.substr(from, span.QueryStart() - from);
    entry.Query = TPoolQuery(poolText.substr(span.QueryStart(), span.End - span.QueryStart()));
    entry.Closing = poolText.substr(span.End, span.Next() - span.End);
    FEntries.push_back(std::move(entry));
    from = span.Next();
  }
  FRest = poolText.substr(from);
}

// The pointers hold as long as FEntries does not change.
std::vector<TPoolQuery*> TPoolEntries::Queries(size_t first) {
  std::vector<TPoolQuery*> queries;
  for (size_t i = first; i < FEntries.size(); ++i)
    queries.push_back(&FEntries[i].Query);
  return queries;
}

std::string TPoolEntries::Text() const {
  std::string text;
  for (const TEntry& entry : FEntries)
    text += entry.Opening + entry.Query.Text() + entry.Closing;
  return text + FRest;
}

// TPoolMentions

TPoolMentions::TPoolMentions(const TPoolEntries& pool, const std::string& prefix) {
  std::unordered_set<std::string> names;
  size_t longest = 0;
  for (size_t i = 0; i < pool.Count(); ++i) {
    names.insert(pool.Entry(i).Name);
    longest = std::max(longest, pool.Entry(i).Name.size());
  }
  const std::string upperPrefix = UpperCase(prefix);
  for (size_t i = 0; i < pool.Count(); ++i) {
    for (const std::string_view upper : pool.Entry(i).Query.UpperTemplateTexts()) {
      for (size_t at = upper.find(upperPrefix); at != std::string::npos;
           at = upper.find(upperPrefix, at + 1)) {
        // The name runs from after the prefix to a full stop, at most as long as the
        // longest entry name; a name may hold full stops of its own.
        const size_t nameStart = at + upperPrefix.size();
        // A full stop may stand up to longest characters after the name's start: with nameStart 10
        // and longest 5, positions 10 to 15 are tried. A missing full stop gives npos, which also
        // ends the loop.
        const size_t limit = std::min(upper.size(), nameStart + longest + 1);
        for (size_t dot = upper.find('.', nameStart); dot < limit; dot = upper.find('.', dot + 1)) {
          // For "<#A.B.C" both "A" and "A.B" are tried, as either may be an entry.
          const std::string name(upper.substr(nameStart, dot - nameStart));
          if (!names.count(name))
            continue;
          std::vector<size_t>& naming = FEntriesNaming[name];
          // Entries are visited in rising order, so a look at the last one keeps out duplicates
          // and leaves the list sorted, as After needs it.
          if (naming.empty() || naming.back() != i)
            naming.push_back(i);
        }
      }
    }
  }
}

std::vector<size_t> TPoolMentions::After(size_t entry, const std::string& name) const {
  const auto it = FEntriesNaming.find(name);
  if (it == FEntriesNaming.end())
    return {};
  // The entry itself is left out: with the list 0, 2, 5 and entry 2, the result is 5. The name has
  // to be in upper case, like the keys.
  return {std::upper_bound(it->second.begin(), it->second.end(), entry), it->second.end()};
}

}  // namespace merivo
