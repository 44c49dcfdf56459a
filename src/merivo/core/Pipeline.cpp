#include <merivo/core/CustomValues.h>
#include <merivo/core/Merivo.h>
#include <merivo/framework/Forms.h>

namespace merivo {

namespace {

const char* const kPoolStart = "<DataPool>";
const char* const kPoolEnd = "</DataPool>";
const char* const kReplaceQuotes = "AutoFormatAsYouTypeReplaceQuotes";

}  // namespace

void TMerivo::Parse() {
  const TCursorScope cursor(crSQLWait);
  OpenTemplate();
  xParse();
}

void TMerivo::PreParse() {
  const TCursorScope cursor(crHourGlass);
  OpenTemplate();
}

void TMerivo::xParse() {
  // The quote option is remembered, switched off for the steps and put back however
  // they end; a failure while putting it back after a failed step must not hide the
  // step's own failure.
  bool replaceQuotes = false;
  FProblems.clear();
  FLeftTags.clear();
  FLeftPrefixes = 0;
  FLeftPropertyTags.clear();
  FPropertiesWithoutLeftTags.clear();
  FImageFilesRead.Clear();
  try {
    replaceQuotes = FWordApp.Get("Options").Get(kReplaceQuotes).AsBoolean();
    FWordApp.Get("Options").Put(kReplaceQuotes, false);

    FPoolText = GetPoolText();
    // The entries are told apart before any value goes in, so no value can add or end one.
    FPool = TPoolEntries(FPoolText);
    NoteImages();
    NoteRichValues();
    // Values are filled by the steps up to the pool's; the tag step is the last.
    if (FSteps.Contains(rs10_CustTagValues) || FSteps.Contains(rs20_DatasetList) ||
        FSteps.Contains(rs30_FillTables) || FSteps.Contains(rs40_DataPool))
      BeginValueMarks();
    else
      FValueMarks = TValueMarks();

    if (FSteps.Contains(rs10_CustTagValues)) {
      const TCustomValues values(*FCustTagValues);
      for (int i = 0; i < FCustTagValues->Count(); ++i) {
        const std::string name = FCustTagValues->Names(i);
        const std::string value = values.Value(name);
        const std::string tag = FMarks->Prefix + name + FMarks->Postfix;
        ReplaceWholeDoc(tag, value);
        for (TPoolQuery* query : FPool.Queries())
          query->Replace(tag, value, FSafePoolValues);
      }
      ParseCustomPatterns(values);
      const TImageResolver resolve =
          [&values](const std::string& name) -> std::optional<TImageValue> {
        if (!values.Has(name))
          return std::nullopt;
        return TImageValue{"value " + name, values.Value(name), false};
      };
      ParseImages("", resolve);
      ParseRichValues("", resolve);
      FPoolText = FPool.Text();
    }
    if (FSteps.Contains(rs20_DatasetList)) {
      ParseRepeats();
      for (int i = 0; i < FDataSetList->Count(); ++i) {
        const TWRDSItem* item = FDataSetList->GetDsItem(i);
        const std::string tagStart = FMarks->Prefix + item->DSName() + ".";
        ParseDataset(item->Dataset, tagStart, FMarks->Postfix);
        ParseDSInPool(FPool.Queries(), item->Dataset, tagStart, FMarks->Postfix);
      }
      FPoolText = FPool.Text();
    }

    if (FSteps.Contains(rs30_FillTables))
      FillTablesFromList();

    if (FSteps.Contains(rs40_DataPool))
      ProcessPoolQueries();

    if (FSteps.Contains(rs50_Conditions))
      ParseConditions();

    if (FSteps.Contains(rs60_Numerators))
      ParseEnumerators();

    // The tags left are read with the datasets that are not bound, and again when the
    // tag step has been at work.
    ReportUnboundDatasets();
    if (FSteps.Contains(rs70_OnTag)) {
      ReportUnfilledPlaceholders();
      ReportUnfilledLinkAddresses();
      if (FOnTag) {
        ParseFoundTags();
        NoteLeftTags();
      }
    }

    NoteLeftPropertyTags();
    SettleValues(false);
    FWordDoc.Put("Saved", !FSavePrompt);
  } catch (...) {
    // A failed run leaves the document as far as it got, its values as they are. A
    // failure while putting things back must not hide the step's own failure.
    try {
      SettleValues(false);
    } catch (const std::exception&) {
      FValueMarks = TValueMarks();
    }
    try {
      FWordApp.Get("Options").Put(kReplaceQuotes, replaceQuotes);
    } catch (const std::exception&) {
      // The step's failure is the one the caller learns of.
    }
    throw;
  }
  FWordApp.Get("Options").Put(kReplaceQuotes, replaceQuotes);
}

std::string TMerivo::GetPoolText() {
  // As ScanFor, remembering the story of the hit for the pool's problems.
  std::string result;
  FPoolStory.clear();
  merivo::ForEachStory(FWordDoc, TStoryScope::BodyAndTextBoxes, true,
                       [&](const TReportStory& story) {
                         if (!FindCurSelection(kPoolStart))
                           return true;
                         FPoolStory = story.Name();
                         GetSelectedText(result, kPoolStart, kPoolEnd);
                         return false;
                       });
  return result;
}

}  // namespace merivo
