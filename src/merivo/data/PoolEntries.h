#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <merivo/framework/Export.h>

namespace merivo {

// Where the parts of an entry "<DS:" name ">" query "</DS>" of a pool text lie; a
// position is std::string::npos when that part is missing.
struct MERIVO_EXPORT TEntrySpan {
  size_t Start = std::string::npos;    // of "<DS:"
  size_t NameEnd = std::string::npos;  // of the ">" after the name
  size_t End = std::string::npos;      // of "</DS>"

  size_t NameStart() const { return Start + 4; }
  size_t QueryStart() const { return NameEnd + 1; }
  size_t Next() const { return End + 5; }
};

// The first entry, complete or not, at or after from; the markers are matched
// without regard to letter case.
MERIVO_EXPORT TEntrySpan FindEntry(const std::string& text, size_t from);

// A query as it is handed out: without surrounding blanks and control characters,
// each paragraph end a space, so that a query written over paragraphs is one line.
MERIVO_EXPORT std::string OneLineQuery(const std::string& query);

// The query of a pool entry: the template's text with the values put in for its tags.
// A value stays text of its own: tags are never looked for in it, so it can neither
// make a tag nor end an entry.
class MERIVO_EXPORT TPoolQuery {
 public:
  explicit TPoolQuery(std::string text = std::string());

  // Whether the template's text holds the upper-case text (letter case ignored).
  bool Names(const std::string& upperText) const;
  // Puts value in place of every tag in the template's text, letter case ignored.
  // Safely, a value inside a standard single-quoted SQL string has its quotes doubled,
  // and anywhere else it must be a number or empty: otherwise the tag stays and the
  // query fails (Failure names the tag). Unsafely, values go in as they are.
  void Replace(const std::string& tag, const std::string& value, bool safe);
  // The same for every tag that begins with opening and ends at the next postfix: fill
  // receives what stands between them and gives the value, or nullopt to leave the tag.
  void ReplaceTags(const std::string& opening, const std::string& postfix,
                   const std::function<std::optional<std::string>(const std::string&)>& fill,
                   bool safe);
  // The text with the values put in.
  std::string Text() const;
  // Why the query must not run; empty when it may.
  const std::string& Failure() const { return FFailure; }
  // The template's text between the values, each in upper case.
  std::vector<std::string_view> UpperTemplateTexts() const;

 private:
  struct TPiece {
    std::string Text;
    // The upper-case copy of template text, which searches use; empty for a value.
    std::string Upper;
    bool Value = false;
  };
  static void Append(std::vector<TPiece>& pieces, std::string text, bool value);
  // Puts values in place of the tags that begin with upperStart in the template's text
  // and end where end (given the upper-case text and the start) says, npos for none;
  // valueOf gives the value of a tag as written, or nullopt to leave it.
  void ReplaceFrom(const std::string& upperStart,
                   const std::function<size_t(std::string_view, size_t)>& end,
                   const std::function<std::optional<std::string>(const std::string&)>& valueOf,
                   bool safe);

  std::vector<TPiece> FPieces;
  std::string FFailure;
};

// The entries of a data pool, split from its text once, before any value goes in.
class MERIVO_EXPORT TPoolEntries {
 public:
  struct TEntry {
    // Upper case, as the entry's tags name it.
    std::string Name;
    // The text before the entry and its start marker, as written.
    std::string Opening;
    TPoolQuery Query;
    // The end marker, as written.
    std::string Closing;
  };

  TPoolEntries() = default;
  // Every complete entry of the text, up to the first incomplete one.
  explicit TPoolEntries(const std::string& poolText);

  size_t Count() const { return FEntries.size(); }
  const TEntry& Entry(size_t index) const { return FEntries[index]; }
  TEntry& Entry(size_t index) { return FEntries[index]; }
  // The query of every entry from first on.
  std::vector<TPoolQuery*> Queries(size_t first = 0);
  // The pool text with the values put in.
  std::string Text() const;
  // Whatever follows the last complete entry: an incomplete entry too.
  const std::string& Rest() const { return FRest; }

 private:
  std::vector<TEntry> FEntries;
  // Whatever follows the last complete entry.
  std::string FRest;
};

// Which entries' queries name which entries' tag starts (prefix + entry name + "."),
// found once, so that an entry's result is put only into the queries that use it.
class MERIVO_EXPORT TPoolMentions {
 public:
  TPoolMentions(const TPoolEntries& pool, const std::string& prefix);
  // The entries after entry whose queries name the tag start of name.
  std::vector<size_t> After(size_t entry, const std::string& name) const;

 private:
  // Entry name: the entries naming its tag start, in pool order.
  std::unordered_map<std::string, std::vector<size_t>> FEntriesNaming;
};

}  // namespace merivo
