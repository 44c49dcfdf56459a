#include "merivo/inspect/Inspection.h"

#include <algorithm>
#include <set>

#include "framework/SysUtils.h"
#include "merivo/core/WordConst.h"
#include "merivo/host/ComObj.h"
#include "merivo/inspect/TextFindings.h"
#include "merivo/tags/TagSpans.h"
#include "merivo/word/TemplateFile.h"

namespace merivo {

namespace {

const std::string kTableKeyword = "TABLE:";

std::string SelectedText(const OleVariant& wordApp, const OleVariant& item) {
  item.Call("Select");
  return wordApp.Get("Selection").Get("Text").AsString();
}

// The datasets of the table markers in a row's text, letter case ignored, in order.
std::vector<std::string> RowMarkers(const std::string& rowText, const TWRMarks& marks) {
  std::vector<std::string> datasets;
  for (const TTagSpan& span : TagSpans(rowText, marks.Prefix, marks.Postfix)) {
    if (!span.Closed())
      break;
    const std::string name =
        UpperCase(rowText.substr(span.NameStart, span.NameEnd - span.NameStart));
    if (name.rfind(kTableKeyword, 0) == 0)
      datasets.push_back(name.substr(kTableKeyword.size()));
  }
  return datasets;
}

// A marker counted among the free-standing ones that heads a template table instead.
void Uncount(TStoryFindings& story, const std::string& dataset) {
  const auto it = std::find_if(story.Markers.begin(), story.Markers.end(),
                               [&](const TMarkerFinding& m) { return m.Dataset == dataset; });
  if (it != story.Markers.end() && --it->Count == 0)
    story.Markers.erase(it);
}

// The template tables of the story: as in a run, the first marker of a dataset in a table
// makes it a template table whose template row is the row below the marker's row.
void ReadTemplateTables(const OleVariant& wordApp, const TReportStory& reportStory,
                        const TWRMarks& marks, TStoryFindings& story) {
  const OleVariant tables = reportStory.Tables();
  if (tables.IsEmpty())
    return;
  const int64_t tableCount = tables.Get("Count").AsInteger();
  for (int64_t i = 1; i <= tableCount; ++i) {
    const OleVariant rows = tables.Call("Item", {i}).Get("Rows");
    const int64_t rowCount = rows.Get("Count").AsInteger();
    std::set<std::string> filled;
    for (int64_t r = 1; r <= rowCount; ++r) {
      for (const std::string& dataset :
           RowMarkers(SelectedText(wordApp, rows.Call("Item", {r})), marks)) {
        if (!filled.insert(dataset).second)
          continue;
        TTableFinding& table = story.Tables.emplace_back();
        table.Dataset = dataset;
        Uncount(story, dataset);
        if (r == rowCount)
          continue;
        const OleVariant cells = rows.Call("Item", {r + 1}).Get("Cells");
        const int64_t cellCount = cells.Get("Count").AsInteger();
        for (int64_t j = 1; j <= cellCount; ++j)
          table.Cells.push_back(SplitCellText(SelectedText(wordApp, cells.Call("Item", {j}))));
      }
    }
  }
}

// The datasets named by field tags, markers and template tables, without the pool's
// entries: a tag names the dataset before its first full stop, unless it begins with the
// name of a pool entry and a full stop (entry names may hold full stops).
std::vector<std::string> ExpectedDatasets(const TTemplateFindings& findings) {
  std::vector<std::string> datasets;
  auto isPoolEntry = [&](const std::string& upperTag) {
    return std::any_of(findings.Pool.begin(), findings.Pool.end(), [&](const TPoolFinding& e) {
      return upperTag == e.Name || upperTag.rfind(e.Name + ".", 0) == 0;
    });
  };
  auto add = [&](const std::string& dataset) {
    if (!dataset.empty() && !isPoolEntry(dataset) &&
        std::find(datasets.begin(), datasets.end(), dataset) == datasets.end()) {
      datasets.push_back(dataset);
    }
  };
  for (const TStoryFindings& story : findings.Stories) {
    for (const TTagFinding& tag : story.Tags) {
      // A picture's tag names a value or a field after its keyword.
      std::string upper = UpperCase(tag.Name);
      if (upper.rfind("IMAGE:", 0) == 0)
        upper.erase(0, 6);
      const size_t dot = upper.find('.');
      if (dot != std::string::npos && !isPoolEntry(upper))
        add(upper.substr(0, dot));
    }
    for (const TTableFinding& table : story.Tables)
      add(table.Dataset);
    for (const TMarkerFinding& marker : story.Markers)
      add(marker.Dataset);
  }
  return datasets;
}

// Quits the word processor instance however the reading ends.
class TQuitOnExit {
 public:
  explicit TQuitOnExit(const OleVariant& wordApp) : FWordApp(wordApp) {}
  ~TQuitOnExit() {
    try {
      FWordApp.Call("Quit", {wdDoNotSaveChanges, wdWordDocument, 0});
    } catch (const std::exception&) {
      // Nothing was changed; an instance that cannot be asked to quit is left alone.
    }
  }
  TQuitOnExit(const TQuitOnExit&) = delete;
  TQuitOnExit& operator=(const TQuitOnExit&) = delete;

 private:
  OleVariant FWordApp;
};

}  // namespace

TTemplateFindings InspectTemplate(const std::string& fileName, const TWRMarks& marks) {
  CheckTemplateFile(fileName);
  const OleVariant wordApp = CreateOleObject("Word.Application");
  const TQuitOnExit quit(wordApp);
  const OleVariant wordDoc =
      wordApp.Get("Documents").Call("Open", {OleVariant::ByRef(fileName), false, true, false});

  TTemplateFindings findings;
  bool poolRead = false;
  ForEachStory(wordDoc, TStoryScope::All, true, [&](const TReportStory& reportStory) {
    const std::string storyName = reportStory.Name();
    const TProblemSink problem = [&](const char* kind, const std::string& text) {
      findings.Problems.push_back({kind, storyName, ProblemQuote(text)});
    };
    TStoryFindings& story = findings.Stories.emplace_back();
    story.Story = storyName;
    const std::string text = wordApp.Get("Selection").Get("Text").AsString();
    // A run reads the first data pool of the body and its text boxes, and takes it out of
    // the document before the conditions and the numbers.
    std::string withoutPool = text;
    if (!poolRead && reportStory.InBodyScope()) {
      poolRead = ReadPool(withoutPool, marks, findings, problem);
      if (poolRead)
        findings.PoolStory = storyName;
    }
    ReadTags(text, marks, story, problem);
    ReadTemplateTables(wordApp, reportStory, marks, story);
    ReadBlocks(withoutPool, marks, story, problem);
    return true;
  });
  findings.Datasets = ExpectedDatasets(findings);
  return findings;
}

}  // namespace merivo
