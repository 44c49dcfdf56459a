/*
 * Turns the findings of a template into the two outputs of the inspect command. FindingsText and
 * FindingsJson each walk the stories, then the pool, the datasets and the problems, and hand a
 * story to StoryText or StoryJson. The text form leaves out what a story lacks and passes text
 * from the template through OnOneLine in many places; the JSON form keeps every key, with empty
 * lists where nothing was found. The text helpers append to one string that the caller owns.
 */
#include <merivo/cli/InspectOutput.h>

#include <nlohmann/json.hpp>

#include <merivo/api/ProblemText.h>
#include <merivo/cli/Messages.h>
#include <merivo/data/PatternTags.h>
#include <merivo/framework/SysUtils.h>

namespace merivo::cli {

namespace {

using json = nlohmann::ordered_json;

// As the Format of a cell this marks fixed text, which then stands in Name; it also serves as the
// prefix when the cell is printed.
const char* const kLiteral = "*";

// A template cell as it is written: FIELD, FIELD:PATTERN or *TEXT.
std::string CellText(const TTemplateCell& cell) {
  // Name "Total" with Format "*" gives "*Total"; Name "Price" with Format "0.00" gives
  // "Price:0.00". A literal without text shows as "(empty)", so that its column can still be seen.
  if (cell.Format == kLiteral)
    return cell.Name.empty() ? "(empty)" : kLiteral + cell.Name;
  return cell.Format.empty() ? cell.Name : cell.Name + ":" + cell.Format;
}

// The count is shown only when it is not 1.
std::string Counted(const std::string& text, int count) {
  return count == 1 ? text : text + " (" + std::to_string(count) + " times)";
}

// Name "Date", pattern "dd.mm" and count 2 give "Date:dd.mm (2 times)". The count is added after
// OnOneLine has cleaned the text.
std::string TagText(const TTagFinding& tag) {
  return Counted(OnOneLine(tag.Pattern.empty() ? tag.Name : tag.Name + ":" + tag.Pattern),
                 tag.Count);
}

// The separator goes in once text holds something, so the first item gets none; no items give an
// empty string.
std::string Joined(const std::vector<std::string>& items, const std::string& separator) {
  std::string text;
  for (const std::string& item : items)
    text += (text.empty() ? "" : separator) + item;
  return text;
}

// Nested repeats follow their parent two blanks deeper; the recursion ends at a repeat whose own
// list is empty.
void RepeatsText(const std::vector<TRepeatFinding>& repeats, const std::string& indent,
                 std::string& out) {
  for (const TRepeatFinding& repeat : repeats) {
    out += indent + "repeat " + repeat.Dataset + " (" + RepeatKindName(repeat.Kind) + ")\n";
    RepeatsText(repeat.Repeats, indent + "  ", out);
  }
}

// Mirrors the nesting of the findings; an innermost repeat carries an empty "repeats" list.
// Starting from json::array() matters, as a default json value would be written as null when
// nothing is added.
json RepeatsJson(const std::vector<TRepeatFinding>& repeats) {
  json items = json::array();
  for (const TRepeatFinding& repeat : repeats) {
    items.push_back({{"dataset", repeat.Dataset},
                     {"kind", RepeatKindName(repeat.Kind)},
                     {"repeats", RepeatsJson(repeat.Repeats)}});
  }
  return items;
}

void StoryText(const TStoryFindings& story, std::string& out) {
  out += story.Story + ":\n";
  // Remembered to tell at the end whether any section wrote something, without a flag in each of
  // them.
  const size_t before = out.size();
  if (!story.Tags.empty()) {
    std::vector<std::string> tags;
    for (const TTagFinding& tag : story.Tags)
      tags.push_back(TagText(tag));
    out += "  tags: " + Joined(tags, ", ") + "\n";
  }
  if (!story.Placeholders.empty()) {
    std::vector<std::string> names;
    for (const TPlaceholderFinding& placeholder : story.Placeholders)
      names.push_back(Counted(OnOneLine(placeholder.Name), placeholder.Count));
    out += "  picture placeholders: " + Joined(names, ", ") + "\n";
  }
  for (const TTableFinding& table : story.Tables) {
    std::vector<std::string> cells;
    for (const TTemplateCell& cell : table.Cells)
      cells.push_back(OnOneLine(CellText(cell)));
    // A table without cells still gets its line, so that a marker with no template row under it is
    // noticed.
    out += "  template table " + table.Dataset + ": " +
           (cells.empty() ? "no row below the marker" : Joined(cells, " | ")) + "\n";
  }
  for (const TMarkerFinding& marker : story.Markers) {
    out += "  table marker " + Counted(marker.Dataset, marker.Count) + "\n";
  }
  // A block inside another stands indented below it.
  for (const TConditionFinding& condition : story.Conditions) {
    // Depth 0 is indented by 2 blanks, like the other entries of the story, depth 1 by 4 and depth
    // 2 by 6.
    out += std::string(2 + 2 * static_cast<size_t>(condition.Depth), ' ') + "condition " +
           OnOneLine(condition.Condition) +
           (condition.Else ? ", with an else-part" : ", without an else-part") + "\n";
  }
  for (const TEnumeratorFinding& group : story.Enumerators) {
    out += "  numbers %N" + std::to_string(group.Group) + ": " + std::to_string(group.Count) +
           (group.Count == 1 ? " marker" : " markers") + "\n";
  }
  RepeatsText(story.Repeats, "  ", out);
  if (out.size() == before)
    out += "  nothing to fill\n";
}

// A cell becomes one of three shapes: a literal, a field with a keyword, or a field with an
// optional format. The literal is tested first, because its Name is free text that might equal a
// keyword.
json CellJson(const TTemplateCell& cell) {
  if (cell.Format == kLiteral)
    return {{"literal", cell.Name}};
  // With a keyword in Name the field stands in Format, the reverse of an ordinary cell, so the two
  // change places here. The keyword is written in lower case, whatever case the template uses.
  if (!cell.Format.empty() && IsCellKeyword(cell.Name))
    return {{"field", cell.Format}, {"keyword", LowerCase(cell.Name)}};
  json field = {{"field", cell.Name}};
  if (!cell.Format.empty())
    field["format"] = cell.Format;
  return field;
}

// Every key is present even when its list is empty, so a reader of the JSON need not test for it.
// Only a tag's "pattern" and a cell's "format" or "keyword" are left out when they do not apply.
json StoryJson(const TStoryFindings& story) {
  json tags = json::array();
  for (const TTagFinding& tag : story.Tags) {
    json item = {{"name", tag.Name}, {"count", tag.Count}};
    if (!tag.Pattern.empty())
      item["pattern"] = tag.Pattern;
    tags.push_back(item);
  }
  json placeholders = json::array();
  for (const TPlaceholderFinding& placeholder : story.Placeholders)
    placeholders.push_back({{"name", placeholder.Name}, {"count", placeholder.Count}});
  json markers = json::array();
  for (const TMarkerFinding& marker : story.Markers)
    markers.push_back({{"dataset", marker.Dataset}, {"count", marker.Count}});
  json tables = json::array();
  for (const TTableFinding& table : story.Tables) {
    json cells = json::array();
    for (const TTemplateCell& cell : table.Cells)
      cells.push_back(CellJson(cell));
    tables.push_back({{"dataset", table.Dataset}, {"cells", cells}});
  }
  json conditions = json::array();
  for (const TConditionFinding& condition : story.Conditions)
    conditions.push_back(
        {{"condition", condition.Condition}, {"else", condition.Else}, {"depth", condition.Depth}});
  json enumerators = json::array();
  for (const TEnumeratorFinding& group : story.Enumerators)
    enumerators.push_back({{"group", group.Group}, {"count", group.Count}});
  // The ordered json type keeps the keys in the order written here.
  return {{"story", story.Story},
          {"tags", tags},
          {"placeholders", placeholders},
          {"markers", markers},
          {"tables", tables},
          {"conditions", conditions},
          {"enumerators", enumerators},
          {"repeats", RepeatsJson(story.Repeats)}};
}

}  // namespace

std::string FindingsText(const TTemplateFindings& findings) {
  std::string out;
  for (const TStoryFindings& story : findings.Stories)
    StoryText(story, out);
  // An empty PoolStory means no pool section at all, while a pool found without entries is
  // reported as such. The JSON form writes an empty "pool" list in both cases.
  if (!findings.PoolStory.empty()) {
    out += "data pool (in " + findings.PoolStory + "):\n";
    for (const TPoolFinding& entry : findings.Pool)
      out += "  " + entry.Name + ": " + OnOneLine(entry.Sql) + "\n";
    if (findings.Pool.empty())
      out += "  no entries\n";
  }
  out += "datasets expected: " +
         (findings.Datasets.empty() ? std::string("none") : Joined(findings.Datasets, ", ")) + "\n";
  if (findings.Problems.empty())
    return out + "problems: none\n";
  out += "problems:\n";
  for (const TWRProblem& problem : findings.Problems)
    out += "  " + OnOneLine(ProblemText(problem)) + "\n";
  return out;
}

std::string FindingsJson(const TTemplateFindings& findings) {
  json stories = json::array();
  for (const TStoryFindings& story : findings.Stories)
    stories.push_back(StoryJson(story));
  json pool = json::array();
  for (const TPoolFinding& entry : findings.Pool)
    pool.push_back({{"name", entry.Name}, {"sql", entry.Sql}});
  json problems = json::array();
  for (const TWRProblem& problem : findings.Problems)
    problems.push_back(
        {{"story", problem.Story}, {"problem", problem.Problem}, {"text", problem.Text}});
  const json result = {{"stories", stories},
                       {"datasets", findings.Datasets},
                       {"pool", pool},
                       {"problems", problems}};
  // Indented by 2 blanks, with characters beyond ASCII left as they are. The replace handler puts
  // U+FFFD for bytes that are not valid UTF-8, where the default handler would throw and lose the
  // whole output.
  return result.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace merivo::cli
