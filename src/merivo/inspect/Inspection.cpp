#include <merivo/inspect/Inspection.h>

#include <algorithm>
#include <functional>

#include <merivo/core/TextProperties.h>
#include <merivo/core/WordCalls.h>
#include <merivo/core/WordConst.h>
#include <merivo/data/PatternTags.h>
#include <merivo/data/PicturePlaceholders.h>
#include <merivo/data/ValuePatterns.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/host/ComObj.h>
#include <merivo/inspect/TextFindings.h>
#include <merivo/tags/TagSpans.h>
#include <merivo/word/TemplateFile.h>

namespace merivo {

namespace {

const std::string kTableKeyword = "TABLE:";
const char* const kLiteral = "*";
const char* const kPropertiesStory = "document properties";

std::string SelectedText(const OleVariant& wordApp, const OleVariant& item) {
  item.Call("Select");
  return wordApp.Get("Selection").Get("Text").AsString();
}

// The datasets of the table markers in a text, letter case ignored, each once, in order.
std::vector<std::string> MarkerDatasets(const std::string& text, const TWRMarks& marks) {
  std::vector<std::string> datasets;
  for (const TTagSpan& span : TagSpans(text, marks.Prefix, marks.Postfix)) {
    if (!span.Closed())
      continue;
    const std::string name = UpperCase(text.substr(span.NameStart, span.NameEnd - span.NameStart));
    if (name.rfind(kTableKeyword, 0) == 0 &&
        std::find(datasets.begin(), datasets.end(), name.substr(kTableKeyword.size())) ==
            datasets.end()) {
      datasets.push_back(name.substr(kTableKeyword.size()));
    }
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

// The cells of the row below the selection's row in the innermost table it stands in;
// none when that row is the table's last.
std::vector<TTemplateCell> CellsBelow(const OleVariant& wordApp) {
  const OleVariant selection = wordApp.Get("Selection");
  const OleVariant rows = selection.Get("Tables").Call("Item", {1}).Get("Rows");
  const int64_t row = selection.Call("Information", {wdStartOfRangeRowNumber}).AsInteger();
  std::vector<TTemplateCell> found;
  if (row >= rows.Get("Count").AsInteger())
    return found;
  const OleVariant cells = rows.Call("Item", {row + 1}).Get("Cells");
  const int64_t cellCount = cells.Get("Count").AsInteger();
  for (int64_t j = 1; j <= cellCount; ++j)
    found.push_back(SplitCellText(SelectedText(wordApp, cells.Call("Item", {j}))));
  return found;
}

// The template tables of the story, found as a run finds them: in each of the story's
// tables, the first marker of each dataset makes the table it stands in (a table nested
// in a cell too) a template table, whose template row is the row below the marker's.
void ReadTemplateTables(const OleVariant& wordApp, const TReportStory& reportStory,
                        const TWRMarks& marks, TStoryFindings& story, const TProblemSink& problem) {
  const OleVariant tables = reportStory.Tables();
  if (tables.IsEmpty())
    return;
  const int64_t tableCount = tables.Get("Count").AsInteger();
  for (int64_t i = 1; i <= tableCount; ++i) {
    const OleVariant table = tables.Call("Item", {i});
    for (const std::string& dataset : MarkerDatasets(SelectedText(wordApp, table), marks)) {
      table.Call("Select");
      if (!FindExecute(wordApp, marks.Prefix + kTableKeyword + dataset + marks.Postfix, wdFindStop,
                       "", wdReplaceNone)) {
        continue;
      }
      TTableFinding& finding = story.Tables.emplace_back();
      finding.Dataset = dataset;
      Uncount(story, dataset);
      finding.Cells = CellsBelow(wordApp);
      for (const TTemplateCell& cell : finding.Cells) {
        if (cell.Format == kLiteral || cell.Format.empty() || IsTagKeyword(cell.Name))
          continue;
        if (const std::string fault = PatternProblem(cell.Format); !fault.empty())
          problem(fault, cell.Name + ":" + cell.Format);
      }
    }
  }
}

// The picture placeholders of the story selected, counted per name; a QR code's keeps its
// keyword in its name.
void ReadPlaceholders(const OleVariant& wordApp, const TWRMarks& marks, TStoryFindings& story) {
  for (const OleVariant& picture : StoryPictures(wordApp)) {
    for (const char* text : kPlaceholderTexts) {
      const std::optional<TPlaceholder> placeholder =
          PlaceholderName(picture.Get(text).AsString(), marks);
      if (!placeholder)
        continue;
      const std::string name = placeholder->Keyword == kPictureKeywords[0]
                                   ? placeholder->Name
                                   : placeholder->Keyword + placeholder->Name;
      const auto it = std::find_if(
          story.Placeholders.begin(), story.Placeholders.end(),
          [&](const TPlaceholderFinding& known) { return SameText(known.Name, name); });
      if (it == story.Placeholders.end())
        story.Placeholders.push_back({name, 1});
      else
        ++it->Count;
    }
  }
}

// The repeats as the inspection lists them.
std::vector<TRepeatFinding> RepeatFindings(const std::vector<TRepeat>& repeats) {
  std::vector<TRepeatFinding> findings;
  for (const TRepeat& repeat : repeats)
    findings.push_back({repeat.Dataset(), repeat.Kind, RepeatFindings(repeat.Inner)});
  return findings;
}

// The datasets named by field tags, markers, template tables and repeats, without the pool's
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
  auto addNamed = [&](const std::string& name) {
    // A name with a keyword names a value or a field after it.
    std::string upper = UpperCase(name);
    if (const auto split = SplitPatternTag(upper); split && IsTagKeyword(split->Name))
      upper = split->Pattern;
    const size_t dot = upper.find('.');
    if (dot != std::string::npos && !isPoolEntry(upper))
      add(upper.substr(0, dot));
  };
  for (const TStoryFindings& story : findings.Stories) {
    for (const TTagFinding& tag : story.Tags)
      addNamed(tag.Name);
    for (const TPlaceholderFinding& placeholder : story.Placeholders)
      addNamed(placeholder.Name);
    for (const TTableFinding& table : story.Tables)
      add(table.Dataset);
    for (const TMarkerFinding& marker : story.Markers)
      add(marker.Dataset);
    const std::function<void(const std::vector<TRepeatFinding>&)> addRepeats =
        [&](const std::vector<TRepeatFinding>& repeats) {
          for (const TRepeatFinding& repeat : repeats) {
            add(repeat.Dataset);
            addRepeats(repeat.Repeats);
          }
        };
    addRepeats(story.Repeats);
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

// The tags of the document's properties, as one story of their own when they hold any.
void ReadProperties(const OleVariant& wordDoc, const TWRMarks& marks, TTemplateFindings& findings) {
  TStoryFindings story;
  story.Story = kPropertiesStory;
  const TProblemSink problem = [&](const std::string& kind, const std::string& text) {
    findings.Problems.push_back({kind, kPropertiesStory, ProblemQuote(text)});
  };
  for (const OleVariant& property : TextProperties(wordDoc))
    ReadTags(property.Get("Value").AsString(), marks, story, problem);
  if (!story.Tags.empty() || !story.Markers.empty())
    findings.Stories.push_back(std::move(story));
}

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
    const TProblemSink problem = [&](const std::string& kind, const std::string& text) {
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
    ReadPlaceholders(wordApp, marks, story);
    ReadTags(text, marks, story, problem);
    ReadLinkAddresses(wordApp, marks, story);
    ReadTemplateTables(wordApp, reportStory, marks, story, problem);
    story.Repeats = RepeatFindings(ScanRepeats(wordApp, marks,
                                               {[&] { reportStory.Select(); },
                                                [&](const std::string& find) {
                                                  return FindExecute(wordApp, find, wdFindStop, "",
                                                                     wdReplaceNone);
                                                }})
                                       .Repeats);
    ReadBlocks(withoutPool, marks, story, problem);
    return true;
  });
  ReadProperties(wordDoc, marks, findings);
  findings.Datasets = ExpectedDatasets(findings);
  return findings;
}

}  // namespace merivo
