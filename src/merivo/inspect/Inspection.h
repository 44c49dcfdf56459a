#pragma once

#include <string>
#include <vector>

#include <merivo/core/Merivo.h>
#include <merivo/repeats/RepeatMarkers.h>
#include <merivo/tables/TemplateTable.h>

namespace merivo {

// A tag as written in the template without its marks, once per name (letter case
// ignored) and pattern, with the number of times it occurs.
struct TTagFinding {
  std::string Name;
  // The number or date pattern written after the name ("ITEMS.PRICE:#,##0.00"); empty without.
  std::string Pattern;
  int Count = 0;
};

// A picture whose description or title is a tag "<#image:NAME>" or "<#qr:NAME>", per
// NAME as written (letter case ignored); a QR code's NAME keeps its keyword (qr:NAME).
struct TPlaceholderFinding {
  std::string Name;
  int Count = 0;
};

// A table marker that stands outside a template table, per dataset.
struct TMarkerFinding {
  std::string Dataset;
  int Count = 0;
};

// A template table: the dataset of its marker and what each cell of its template row
// asks for; no cells when no row follows the marker's row.
struct TTableFinding {
  std::string Dataset;
  std::vector<TTemplateCell> Cells;
};

// A conditional block: its condition as written, whether it has an else-part, and how
// many blocks it stands in.
struct TConditionFinding {
  std::string Condition;
  bool Else = false;
  int Depth = 0;
};

// An enumerator group and the number of its markers.
struct TEnumeratorFinding {
  int Group = 0;
  int Count = 0;
};

// A repeat <#each:DS> ... <#end:DS>: its dataset, what it repeats and the repeats nested
// in it.
struct TRepeatFinding {
  std::string Dataset;
  TRepeatKind Kind = TRepeatKind::Text;
  std::vector<TRepeatFinding> Repeats;
};

// What one story of a template holds.
struct TStoryFindings {
  std::string Story;
  std::vector<TTagFinding> Tags;
  std::vector<TPlaceholderFinding> Placeholders;
  std::vector<TMarkerFinding> Markers;
  std::vector<TTableFinding> Tables;
  std::vector<TConditionFinding> Conditions;
  std::vector<TEnumeratorFinding> Enumerators;
  std::vector<TRepeatFinding> Repeats;
};

// An entry of the data pool: its name as its tags name it and its query on one line.
struct TPoolFinding {
  std::string Name;
  std::string Sql;
};

// What a template needs and what is wrong with it, found without data.
struct TTemplateFindings {
  // Every story, in the order the word processor's stories are walked with the body first,
  // then "document properties" (title, subject, keywords, comments and the custom text
  // properties) when a tag stands in them.
  std::vector<TStoryFindings> Stories;
  // The datasets that field tags, picture placeholders, table markers, template tables and
  // repeats name, other than the pool's own entries, in upper case, in the order first met.
  std::vector<std::string> Datasets;
  // The story holding the data pool that a run reads; empty without one.
  std::string PoolStory;
  std::vector<TPoolFinding> Pool;
  // A prefix that opens no tag on its line, a pattern that is none, a condition without
  // %THEN or %ENDIF, a condition that does not parse whatever the values, a data pool or
  // pool entry without its end, a pool entry that uses a later entry.
  std::vector<TWRProblem> Problems;
};

// Reads the template with the marks given, through the registered word processor, without
// changing it: the report's constructs in every story. Raises the opening's failure
// ("Template NAME not found!", an unreadable file).
MERIVO_EXPORT TTemplateFindings InspectTemplate(const std::string& fileName, const TWRMarks& marks);

}  // namespace merivo
