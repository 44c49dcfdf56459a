#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "framework/Classes.h"
#include "framework/Events.h"
#include "merivo/core/Problems.h"
#include "merivo/core/Stories.h"
#include "merivo/data/ImageFiles.h"
#include "merivo/data/PoolEntries.h"
#include "merivo/host/DB.h"
#include "merivo/host/OleVariant.h"
#include "merivo/tags/ValueMarks.h"

namespace merivo {

class TBlockText;
class TCustomValues;
class TMerivo;
struct TTagSpan;
struct TTextEdges;

// The tag delimiters.
class TWRMarks : public TPersistent {
 public:
  std::string ClassName() const override { return "TWRMarks"; }
  void Assign(const TPersistent& source) override;
  void DefineProperties(TPropertyList& props) override;

  std::string Prefix;
  std::string Postfix;
};

// Binds a name to a dataset of the host.
class TWRDSItem : public TCollectionItem {
 public:
  explicit TWRDSItem(TCollection* collection);
  std::string ClassName() const override { return "TWRDSItem"; }
  void Assign(const TPersistent& source) override;
  void DefineProperties(TPropertyList& props) override;

  const std::string& DSName() const { return FDSName; }
  // Stores the value in upper case; "DsName value can not be empty!" when it is blank.
  void SetDsName(const std::string& value);
  TDataSet* Dataset = nullptr;

 protected:
  std::string GetDisplayName() const override { return FDSName; }

 private:
  std::string FDSName;
};

// The named datasets of a report.
class TWRDatasets : public TCollection {
 public:
  explicit TWRDatasets(TPersistent* owner);
  std::string ClassName() const override { return "TWRDatasets"; }
  TPersistent* GetOwner() const override { return FOwner; }

  TWRDSItem* GetDsItem(int index) const;
  void SetDsItem(int index, const TWRDSItem& value);

 private:
  TPersistent* FOwner;
};

// The processing steps of a report run, in run order.
enum TWRStepItem : uint8_t {
  rs10_CustTagValues,
  rs20_DatasetList,
  rs30_FillTables,
  rs40_DataPool,
  rs50_Conditions,
  rs60_Numerators,
  rs70_OnTag,
};

// A set of steps: bit n stands for step n.
class TWRSteps {
 public:
  constexpr TWRSteps() = default;
  constexpr TWRSteps(std::initializer_list<TWRStepItem> items) {
    for (TWRStepItem item : items)
      FBits |= static_cast<uint8_t>(1u << item);
  }
  static constexpr TWRSteps FromBits(uint8_t bits) {
    TWRSteps steps;
    steps.FBits = bits & 127u;
    return steps;
  }
  static constexpr TWRSteps All() { return FromBits(127); }

  constexpr bool Contains(TWRStepItem item) const { return (FBits >> item) & 1u; }
  constexpr uint8_t Bits() const { return FBits; }
  constexpr bool Empty() const { return FBits == 0; }
  void Include(TWRStepItem item) { FBits |= static_cast<uint8_t>(1u << item); }
  void Exclude(TWRStepItem item) { FBits &= static_cast<uint8_t>(~(1u << item)); }
  friend constexpr bool operator==(TWRSteps, TWRSteps) = default;

 private:
  uint8_t FBits = 0;
};

using TWROnTagEvent = TEvent<void(TObject* Sender, std::string& TagValue)>;
using TWROnNeedSLQEvent =
    TEvent<void(TObject* Sender, std::string SQLstring, TDataSet*& ResultDataset)>;

// The report component: fills a Word template with custom values, dataset fields,
// tables, pool queries, conditional blocks and running numbers, through a word
// processor reached by automation.
class TMerivo : public TComponent {
 public:
  explicit TMerivo(TComponent* owner);
  ~TMerivo() override;

  std::string ClassName() const override { return "TMerivo"; }
  void DefineProperties(TPropertyList& props) override;

  // Published properties.
  bool TableCaptionsBold() const { return FTableCaptionsBold; }
  void SetTableCaptionsBold(bool value) { FTableCaptionsBold = value; }
  const std::string& Filename() const { return FFilename; }
  void SetFilename(const std::string& value) { FFilename = value; }
  bool SavePrompt() const { return FSavePrompt; }
  void SetSavePrompt(bool value) { FSavePrompt = value; }
  TWRMarks& Marks() const { return *FMarks; }
  void SetMarks(const TWRMarks* value);
  TWRSteps Steps() const { return FSteps; }
  void SetSteps(TWRSteps value) { FSteps = value; }
  TStrings& CustTagValues() const { return *FCustTagValues; }
  void SetCustTagValues(const TStrings* value);
  const TWROnTagEvent& OnTag() const { return FOnTag; }
  void SetOnTag(TWROnTagEvent value) { FOnTag = std::move(value); }
  const TWROnNeedSLQEvent& OnNeedSQL() const { return FOnNeedSQL; }
  void SetOnNeedSQL(TWROnNeedSLQEvent value) { FOnNeedSQL = std::move(value); }
  TWRDatasets& DataSetList() const { return *FDataSetList; }
  void SetDSList(const TWRDatasets* value);
  bool AutoTables() const { return FAutoTables; }
  void SetAutoTables(bool value) { FAutoTables = value; }
  // Whether values go into the pool's queries only where they stay data: quoted inside
  // standard SQL strings, elsewhere only as numbers. On in a new component; a host that
  // puts SQL fragments into queries on purpose switches it off.
  bool SafePoolValues() const { return FSafePoolValues; }
  void SetSafePoolValues(bool value) { FSafePoolValues = value; }
  // Folders besides the template's and the current one that image files may be read from.
  TStrings& ImageDirs() const { return *FImageDirs; }
  void SetImageDirs(const TStrings* value);
  // Called as each problem of a run is reported (not stored with the form).
  const TWROnProblemEvent& OnProblem() const { return FOnProblem; }
  void SetOnProblem(TWROnProblemEvent value) { FOnProblem = std::move(value); }

  // Report pipeline.
  void Parse();
  void PreParse();
  void xParse();
  std::string GetPoolText();

  // Template opening and closing.
  void OpenTemplate();
  std::string GetTmpFileName();
  void MakeAsNewDoc();
  void ClearRecent();
  void DeleteTmpFile();
  void CloseWord();
  void Reset();
  int GetWordMainVer();
  void ChangeFileOpenDir(const std::string& path);

  // Outputs.
  void ShowWord();
  void Print();
  void Preview();
  void SaveDoc(const std::string& fileName);

  // Stories: calls pass for every story of the document in report order (text boxes,
  // body, headers and footers, notes, comments), with the story selected and known as
  // CurrentStory while it runs. A story beyond the body and its Shapes that holds
  // neither the tag prefix nor "%" is passed over without being worked through.
  void ForEachStory(const std::function<void(const TReportStory&)>& pass);
  // The story the pass at work is in; null outside the passes.
  const TReportStory* CurrentStory() const { return FStory; }
  // Fills the document's text properties (title, subject, keywords, comments and the
  // custom ones of text type): fill receives each value and returns it filled.
  void FillProperties(const std::function<std::string(const std::string&)>& fill);

  // Document search and replace. ScanFor searches the body and its text boxes, or every
  // story with scope All.
  bool ScanFor(const std::string& text, TStoryScope scope = TStoryScope::BodyAndTextBoxes);
  bool FindCurSelection(const std::string& text);
  bool SelectText(const std::string& openingMark, const std::string& closingMark);
  bool GetSelectedText(std::string& text, const std::string& openingMark,
                       const std::string& closingMark);
  void ReplaceCurSelection(const std::string& findText, const std::string& replacement);
  void ReplaceWholeDoc(const std::string& findText, const std::string& replacement);
  // In a story selected as a whole: each tag that begins with opening and ends at the next
  // postfix on the same line, and holds no value text, is selected in turn, and visit
  // receives the text between them; it returns whether it has put something in the tag's
  // place, leaving an insertion point after it. The story is selected again at the end.
  void ForEachTagIn(const TReportStory& story, const std::string& opening,
                    const std::function<bool(const std::string& inner)>& visit);

  // Patterns on tags (<#Total:0.00>, <#ITEMS.PRICE:#,##0.00>, <#CUSTOMER.SINCE:dd.mm.yyyy>).
  // Fills the custom value tags with a pattern in every story, the document's properties
  // and the pool's queries.
  void ParseCustomPatterns(const TCustomValues& values);
  // The value of a custom value tag or a field tag with a pattern from the text between
  // its marks ("Total:0.00", "PRICE:0.00" after the tag start); nullopt when it names no
  // custom value or no field of the dataset.
  std::optional<std::string> CustomPatternValue(const TCustomValues& values,
                                                const std::string& inner);
  std::optional<std::string> FieldPatternValue(TDataSet& dataSet, const std::string& tagStart,
                                               const std::string& inner);
  // The formatted value, or the value as it is when it does not fit its pattern, which is
  // a problem of the run quoting the tag.
  std::string PatternValue(const std::string& tag, const std::string& value,
                           std::optional<std::string> formatted);

  // Pictures: <#image:NAME> in the text becomes an inline picture of the image NAME gives,
  // and a picture whose alternative text or title is <#image:NAME> (a placeholder) shows
  // it in its frame. resolve gives the image of a NAME, or nullopt when NAME is not its
  // business; names begins with what the names resolved begin with ("CUSTOMER.", or empty).
  void ParseImages(const std::string& names, const TImageResolver& resolve);

  // Event tags.
  void ParseFoundTags();
  void xParseFoundTags();

  // Dataset field tags.
  void ParseDataset(TDataSet* dataSet, const std::string& tagStart, const std::string& postfix);
  void GetFieldsList(TDataSet* dataSet, TStrings& list);
  // Reports each field tag and table marker left in the document whose dataset is neither
  // bound (with a dataset) nor an entry of the pool; notes the tags left (LeftTags).
  void ReportUnboundDatasets();

  // Data pool.
  bool ExtractOneDataSet(std::string& rest, std::string& name, std::string& query);
  // Fills the dataset's field tags in the queries given, from its first record.
  void ParseDSInPool(const std::vector<TPoolQuery*>& queries, TDataSet* dataSet,
                     const std::string& tagStart, const std::string& postfix);
  void ProcessPoolQueries();

  // Tables.
  void PasteSingleTable(TDataSet* DataSet, bool WithCaptions);
  void FillTablesFromList();
  void ParseTablesForDataset(TDataSet* DataSet, const std::string& DataSetName);
  void ParseSimpleTablesForDataset(TDataSet* DataSet, const std::string& DataSetName);
  void xParseSimpleTablesForDataset(TDataSet* DataSet, const std::string& DataSetName);
  void ParseSelectedTable(int TableIndex, TDataSet* DataSet);

  // Conditional blocks and enumerators. ParseSelectionConditions works out every block
  // from the current selection's start to the end of its story. ParseConditionsIn works
  // out the blocks whose "%IF " stands in [start, end) of the current selection's story
  // (a part of it that repeated content makes per record, say), pairing markers only
  // inside it, and returns where the span ends after the changes; the selection is left
  // as an insertion point there. Both remove the paragraphs and table rows that held
  // nothing but what went.
  void ParseConditions();
  void ParseSelectionConditions();
  int64_t ParseConditionsIn(int64_t start, int64_t end);
  void ParseEnumerators();
  void ParseSelectionEnumerators();

  // Problems of a run: faults of the template or of its data that leave text as written
  // or mark it as wrong. ReportProblem records one in the story at work, quoting the text
  // as the document shows it, and calls OnProblem; the list is cleared when a run starts.
  void ReportProblem(const std::string& problem, const std::string& text,
                     size_t quoteLimit = kProblemQuoteLimit);
  const std::vector<TWRProblem>& Problems() const { return FProblems; }
  // The image files the run read, so that a host never saves a report over one of them;
  // cleared when a run starts.
  const TInputFiles& ImageFilesRead() const { return FImageFilesRead; }

  // Values as data. While a run fills values in, each stands in the document marked, so
  // that no later step reads a marker or a tag in it (TValueMarks); these give the text
  // a value of the run is written as: in place of a tag in the running text of the story
  // at work (trimmed, its line ends as line breaks; between boundaries where the tag
  // stands in a condition, after a start mark where a construct could begin just before
  // it), as the whole content of a table cell, and in a document property.
  std::string FilledText(const std::string& tag, const std::string& value);
  std::string FilledCell(std::string value);
  std::string FilledProperty(const std::string& value);
  // The marks of the run at work; they mark nothing outside a run.
  const TValueMarks& ValueMarks() const { return FValueMarks; }
  // The tags no step filled, read off every story at the end of the last run (before the
  // values' text was put back, so value text is never among them), paired as the tag step
  // pairs them, as written; and the number of tag prefixes left.
  const std::vector<std::string>& LeftTags() const { return FLeftTags; }
  int LeftPrefixes() const { return FLeftPrefixes; }

  // Run state, readable by hosts and tests.
  bool WordStarted() const { return FWordStarted; }
  bool WordShown() const { return FWordShown; }
  const std::string& PoolText() const { return FPoolText; }
  // The entries of the pool text, with the values put in before the pool step.
  const TPoolEntries& Pool() const { return FPool; }
  const std::string& TmpFileName() const { return FTmpFileName; }
  const OleVariant& WordApp() const { return FWordApp; }
  const OleVariant& WordDoc() const { return FWordDoc; }
  uint32_t ClipboardDelay() const { return FClipboardDelay; }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  // Lets tests put a document of the word processor under the component without a template.
  friend struct TMerivoTestAccess;

  // Notes when a run starts whether its text holds image tags, and the names of the
  // placeholder pictures of every story: without them no pass looks for images.
  void NoteImages();
  // Calls visit for every story, each selected and known as the story at work, also the
  // stories that hold no text of the report's.
  void WalkEveryStory(const std::function<void()>& visit);
  // Fills the <#image:...> tags of the story at work.
  void ParseImageTags(const TReportStory& story, const std::string& names,
                      const TImageResolver& resolve);
  // Fills the placeholders of a story whose names resolve gives an image for.
  void ParseImagePlaceholders(const TImageResolver& resolve);
  // The image of a name: read and checked, or nullopt after reporting why not.
  std::optional<TPictureImage> LoadImage(const std::string& tag, const TImageValue& value);

  // Whether a story holds the tag prefix or "%"; the story is selected before and after.
  bool StoryHoldsMarks(const TReportStory& story);
  // Starts marking values: the escape character is the first candidate that occurs in no
  // story and no property of the document; the template's text tells which tags stand in
  // conditions and which stories have a tag or "%" just before a tag.
  void BeginValueMarks();
  void NoteValueContexts(const std::string& story, const std::string& text);
  // Reads the tags left in every story into LeftTags; NoteTagsLeftIn adds those of a
  // story's text.
  void NoteLeftTags();
  void NoteTagsLeftIn(const std::string& text, const std::vector<TTagSpan>& spans);
  // Puts back the text of every value marked so far, in every story and in the document's
  // properties. With remember, what was put back is noted so that MarkValuesAgain can
  // write it as it was (around an output that a host asks for while a run is at work);
  // otherwise marking ends.
  void SettleValues(bool remember);
  void MarkValuesAgain();
  // Runs an output (saving, printing) with the values put back for its time, so that a
  // host that asks for one while a run is at work gets the document as it shows.
  void WithValuesPutBack(const std::function<void()>& output);
  // Records a problem and calls OnProblem.
  void AddProblem(TWRProblem problem);
  // Works out the blocks of a text read of the story at work.
  void WorkOut(TBlockText& text, TTextEdges edges);

  const TReportStory* FStory = nullptr;
  TValueMarks FValueMarks;
  // The tags that stand in a condition, in upper case; the stories whose values get a
  // start mark; whether every value goes between boundaries (with an empty mark, where
  // tags cannot be told apart).
  std::unordered_set<std::string> FConditionTags;
  std::set<std::string> FStartedStories;
  bool FBoundAll = false;
  // What SettleValues put back, to be marked again: the pairs of each story (by its place
  // in the walk of every story), each at its place in the text put back, which it covers
  // Length characters of; the properties as they were.
  struct TSettledPair {
    int64_t Position = 0;
    int64_t Length = 0;
    std::string Pair;
  };
  struct TSettledStory {
    size_t Story = 0;
    std::vector<TSettledPair> Pairs;
  };
  std::vector<TSettledStory> FSettled;
  std::vector<std::string> FSettledProperties;
  std::vector<std::string> FLeftTags;
  int FLeftPrefixes = 0;
  bool FWordShown = false;
  bool FWordStarted = false;
  std::string FPoolText;
  // The story that held the pool text; empty without one.
  std::string FPoolStory;
  TPoolEntries FPool;
  std::string FTmpFileName;
  TWRMarks* FMarks = nullptr;
  bool FTableCaptionsBold = true;
  bool FSavePrompt = false;
  std::string FFilename;
  TWROnTagEvent FOnTag;
  TWROnNeedSLQEvent FOnNeedSQL;
  TWROnProblemEvent FOnProblem;
  std::vector<TWRProblem> FProblems;
  TStrings* FCustTagValues = nullptr;
  TStrings* FImageDirs = nullptr;
  bool FImageTagsInText = false;
  // The placeholders' names in upper case, until they are filled.
  std::set<std::string> FImagePlaceholders;
  TInputFiles FImageFilesRead;
  TWRDatasets* FDataSetList = nullptr;
  TWRSteps FSteps;
  bool FAutoTables = true;
  bool FSafePoolValues = true;
  OleVariant FWordApp;
  OleVariant FWordDoc;
  uint32_t FClipboardDelay = 500;
};

}  // namespace merivo
