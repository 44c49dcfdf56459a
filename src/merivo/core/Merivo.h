#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include <merivo/core/Problems.h>
#include <merivo/core/Stories.h>
#include <merivo/data/ImageFiles.h>
#include <merivo/data/PoolEntries.h>
#include <merivo/framework/Classes.h>
#include <merivo/framework/Events.h>
#include <merivo/framework/Export.h>
#include <merivo/framework/FormatSettings.h>
#include <merivo/host/DB.h>
#include <merivo/host/OleVariant.h>
#include <merivo/tags/ValueMarks.h>

namespace merivo {

class TBlockText;
class TCustomValues;
class TMerivo;
struct TRepeat;
struct TTagSpan;
struct TTextEdges;

// The tag delimiters.
class MERIVO_EXPORT TWRMarks : public TPersistent {
 public:
  std::string ClassName() const override { return "TWRMarks"; }
  void Assign(const TPersistent& source) override;
  void DefineProperties(TPropertyList& props) override;

  std::string Prefix;
  std::string Postfix;
};

// Binds a name to a dataset of the host.
class MERIVO_EXPORT TWRDSItem : public TCollectionItem {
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
class MERIVO_EXPORT TWRDatasets : public TCollection {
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
class MERIVO_EXPORT TWRSteps {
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
class MERIVO_EXPORT TMerivo : public TComponent {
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
  // The locale numbers and dates are written in, in BCP 47 or the C library's form
  // ("de-DE", "fr_FR"): its separators and its month and day names. Empty (as in a new
  // component) for the classic English notation. Setting a locale ICU holds no data of
  // raises Exception naming it and keeps the one before.
  const std::string& Locale() const { return FLocale; }
  void SetLocale(const std::string& value);
  // What numbers and dates in the document are written with: those of Locale.
  const TFormatSettings& FormatSettings() const { return FFormatSettings; }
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

  // Runs pass with the passes and the searches of the component kept to one story or a
  // span of one (TReportStory::Span), the story at work while pass runs: ForEachStory
  // visits it alone, ScanFor searches it alone, and a span's searches (FindInScope) stay
  // inside it. Scopes nest; the document's properties are no part of any.
  void InScope(const TReportStory& scope, const std::function<void()>& pass);
  // Selection.Find.Execute as FindExecute (core/WordCalls.h) calls it; inside a span of a
  // story at work, searching from the selection's start (the span's when before it) to
  // the span's end with wrap stop, replace all too. FoundInScope reads Selection.Find.Found,
  // or for a span the outcome of its last search.
  bool FindInScope(const std::string& text, int wrap, const std::string& replacement, int replace);
  bool FoundInScope();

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
  // its marks ("Total:0.00", "PRICE:0.00" after the tag start), written with settings;
  // nullopt when it names no custom value or no field of the dataset.
  std::optional<std::string> CustomPatternValue(const TCustomValues& values,
                                                const std::string& inner,
                                                const TFormatSettings& settings);
  std::optional<std::string> FieldPatternValue(TDataSet& dataSet, const std::string& tagStart,
                                               const std::string& inner,
                                               const TFormatSettings& settings);
  // The formatted value, or the value as it is when it does not fit its pattern or the
  // pattern cannot be one, which is a problem of the run quoting the tag.
  std::string PatternValue(const std::string& tag, const std::string& value,
                           const std::string& pattern, std::optional<std::string> formatted);

  // Pictures: <#image:NAME> in the text becomes an inline picture of the image NAME gives,
  // <#qr:NAME> one of a QR code holding the value of NAME, 2.5 cm wide; a picture whose
  // alternative text or title is such a tag (a placeholder) shows it in its frame. resolve
  // gives the image or value of a NAME, or nullopt when NAME is not its business; names
  // begins with what the names resolved begin with ("CUSTOMER.", or empty).
  void ParseImages(const std::string& names, const TImageResolver& resolve);

  // Values that read as more than text: <#link:NAME> becomes a hyperlink to the value,
  // showing it in the formatting of the tag; a hyperlink whose address is a tag (<#NAME>,
  // percent-encoded or not) gets the value as its address; <#html:NAME> and <#md:NAME> put
  // the value, read as HTML or as CommonMark, in place of the tag, or of its paragraph
  // where the tag stands alone in it. Only http, https and mailto addresses become links:
  // another leaves its tag (or the hyperlink's address) as it is and is a problem.
  // resolve and names as for ParseImages.
  void ParseRichValues(const std::string& names, const TImageResolver& resolve);
  // A hyperlink to the value in place of the selection, showing the value; false when
  // the address is refused, which is a problem quoting the tag.
  bool PutLink(const std::string& tag, const TImageValue& value);
  // The address a template's hyperlink whose address is the tag of a name takes from its
  // value; nullopt when the value may not be one, which is a problem quoting the hyperlink.
  std::optional<std::string> TemplateLinkAddress(const std::string& name, const TImageValue& value);
  // The value, read as HTML (or as CommonMark, through HTML), in place of the selection.
  bool PutHtml(const std::string& tag, const TImageValue& value, bool markdown);
  // The picture of a tag of a picture keyword ("image:", "qr:") as an inline picture in
  // place of the selection; false when there is none, which is a problem quoting the tag.
  bool PutPicture(const std::string& keyword, const std::string& tag, const TImageValue& value);
  // What a keyword ("link:", "html:", "md:", "qr:", "image:", letter case ignored) makes
  // of a value, in place of the selection; false when nothing was put in.
  bool PutValue(const std::string& keyword, const std::string& tag, const TImageValue& value);

  // Repeated content: each pair <#each:DS> ... <#end:DS> of every story, its content once
  // per record of the bound dataset DS, each repetition filled from its record by the
  // steps of ParseRepetitionSteps; run at the start of the dataset step.
  void ParseRepeats();
  // The steps that fill one repetition, on the span or story at work (InScope) while DS
  // stands on its record: the repeats nested in it, the field tags (with patterns and
  // pictures) and the tables of every bound dataset.
  void ParseRepetitionSteps();
  // In a repetition, a tag whose value was not put in (put false, the tag selected) keeps
  // its tag for good: no later pass on another record may fill it. Returns put.
  bool HoldUnlessPut(bool put);
  // The same for a template's hyperlink whose address tag was refused, and for a picture
  // placeholder whose picture could not be read.
  void HoldLinkAddress(const OleVariant& link);
  void HoldPlaceholder(const OleVariant& picture);
  // Gives the tags (and hyperlink addresses) held in repetitions back their opening
  // marks, at the end of the dataset step.
  void RestoreHeldTags();

  // Event tags.
  void ParseFoundTags();
  void xParseFoundTags();

  // Dataset field tags. scopeText, where given, is the text of the scope in upper case as
  // read before the steps began: the searches for tags it does not hold are passed over.
  void ParseDataset(TDataSet* dataSet, const std::string& tagStart, const std::string& postfix,
                    const std::string* scopeText = nullptr);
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
  // scopeText, where given, is the text of the scope in upper case as read before the
  // steps began: once the template tables have taken every table marker of the dataset it
  // holds, no marker is searched for outside them.
  void ParseTablesForDataset(TDataSet* DataSet, const std::string& DataSetName,
                             const std::string* scopeText = nullptr);
  void ParseSimpleTablesForDataset(TDataSet* DataSet, const std::string& DataSetName);
  void xParseSimpleTablesForDataset(TDataSet* DataSet, const std::string& DataSetName);
  void ParseSelectedTable(int TableIndex, TDataSet* DataSet);
  // Whether a hyperlink stands in the template row of a template table of the dataset
  // named (the row below its table marker), whose every row gets a hyperlink of its own.
  bool InTemplateRow(const OleVariant& link, const std::string& DataSetName);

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
  // Makes the text between two positions of the story at work data, as FilledCell makes a
  // value (what the word processor made of a value, HTML say); the insertion point is left
  // at the end.
  void MakeInertBetween(int64_t start, int64_t end);
  // The marks of the run at work; they mark nothing outside a run.
  const TValueMarks& ValueMarks() const { return FValueMarks; }
  // The tags no step filled, read off every story at the end of the last run (before the
  // values' text was put back, so value text is never among them), paired as the tag step
  // pairs them, as written; and the number of tag prefixes left.
  const std::vector<std::string>& LeftTags() const { return FLeftTags; }
  int LeftPrefixes() const { return FLeftPrefixes; }
  // The same of the document's text properties (TextProperties), and each property as it
  // reads without those tags.
  const std::vector<std::string>& LeftPropertyTags() const { return FLeftPropertyTags; }
  const std::vector<std::string>& PropertiesWithoutLeftTags() const {
    return FPropertiesWithoutLeftTags;
  }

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

  // Notes when a run starts which picture tags its text holds, and the keywords and
  // names of the placeholder pictures of every story: without them no pass looks for them.
  void NoteImages();
  // Notes when a run starts which of link, html and md tags its text holds, and the names
  // in the hyperlinks' addresses that are tags: without them no pass looks for them.
  void NoteRichValues();
  // Calls visit for every story, each selected and known as the story at work, also the
  // stories that hold no text of the report's.
  void WalkEveryStory(const std::function<void()>& visit);
  // Calls visit for every hyperlink of every story whose address is a tag, with the name
  // the tag gives.
  void ForEachAddressTag(
      const std::function<void(const OleVariant& link, const std::string& name)>& visit);
  // The placeholders and the hyperlinks' addresses whose tags no step filled are problems:
  // they are no text, so the tag step does not meet them.
  void ReportUnfilledPlaceholders();
  void ReportUnfilledLinkAddresses();
  // Fills the picture tags of a keyword ("image:", "qr:") of the story at work.
  void ParseImageTags(const TReportStory& story, const std::string& keyword,
                      const std::string& names, const TImageResolver& resolve);
  // Fills the placeholders of a story that resolve gives an image or value for.
  void ParseImagePlaceholders(const TPlaceholderResolver& resolve);
  // The image of a name: read and checked, or nullopt after reporting why not.
  std::optional<TPictureImage> LoadImage(const std::string& tag, const TImageValue& value);
  // The QR code of a value as an image, or nullopt after reporting why there is none.
  std::optional<TPictureImage> LoadQrCode(const std::string& tag, const TImageValue& value);
  // The picture of a tag of the keyword given.
  std::optional<TPictureImage> LoadPicture(const std::string& keyword, const std::string& tag,
                                           const TImageValue& value);

  // The repeats of a story (or span) read by ScanRepeats; each is worked out in turn, its
  // places read when it was read (storyEnd: the story's length then) found from the end
  // of the story, which the earlier ones do not change.
  void ParseRepeatsIn(const TReportStory& story, const std::vector<TRepeat>& repeats,
                      int64_t storyEnd);
  void ParseRepeat(const TReportStory& story, const TRepeat& repeat, int64_t storyEnd);
  // Reports the pairs of a story's repeats (and those nested in them) whose dataset is not
  // bound.
  void ReportUnboundRepeats(const std::vector<TRepeat>& repeats);
  // The bound dataset of a name, or null.
  TDataSet* BoundDataSet(const std::string& name) const;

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
  void NoteLeftPropertyTags();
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
  std::vector<std::string> FLeftPropertyTags;
  std::vector<std::string> FPropertiesWithoutLeftTags;
  // The story or span the passes are kept to (InScope); null outside, and whether the last
  // search in a span found its text.
  const TReportStory* FScope = nullptr;
  bool FScopeFound = false;
  // Whether a repetition held tags (HoldUnlessPut) that are not yet given back.
  bool FHeldTags = false;
  // Whether the main story held section breaks before the repeats were worked out: only
  // then can a repetition's template hold one.
  bool FBodyHasSections = false;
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
  // The keywords of rich values the text holds tags of.
  std::set<std::string> FRichTagsInText;
  // The names in hyperlinks' addresses in upper case, until they are filled.
  std::set<std::string> FLinkAddresses;
  // The picture keywords the text holds tags of.
  std::set<std::string> FPictureTagsInText;
  // The placeholders' keywords and names in upper case, until they are filled.
  std::set<std::pair<std::string, std::string>> FImagePlaceholders;
  TInputFiles FImageFilesRead;
  TWRDatasets* FDataSetList = nullptr;
  TWRSteps FSteps;
  bool FAutoTables = true;
  bool FSafePoolValues = true;
  std::string FLocale;
  TFormatSettings FFormatSettings;
  OleVariant FWordApp;
  OleVariant FWordDoc;
  uint32_t FClipboardDelay = 500;
};

}  // namespace merivo
