// Repeated content: what stands between <#each:DS> and <#end:DS>, once per record of DS.
//
// For each pair, in the order of its story: the markers are taken out, and what they
// enclosed is the template of one repetition. For each record a copy of the template goes
// in front of it, and the repetition steps fill the copy from that record, kept to the
// copy's span. At the end the template goes with what is left of the markers (their
// paragraphs or rows). Places are known by their distance from the story's end: an edit
// in front of a place leaves that distance as it is, so a span knows where it ends however
// much what is put into it grows, and no place is ever found by walking the story.
#include <merivo/repeats/RepeatMarkers.h>

#include <array>

#include <merivo/core/Merivo.h>
#include <merivo/core/WordCalls.h>
#include <merivo/core/WordConst.h>
#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

const char* const kHeadersFooters[] = {"Headers", "Footers"};
// The type of a text box among the shapes (msoTextBox).
constexpr int64_t msoTextBox = 17;
const char* const kHeaderFooterNames[] = {"header", "footer"};
const char* const kHeaderFooterTypes[] = {"primary", "first page", "even pages"};

int64_t StoryEnd(const TReportStory& story) {
  return story.StoryRange().Get("End").AsInteger();
}

// Selects a span of a story and returns the selection.
OleVariant SelectSpan(const OleVariant& wordApp, const TReportStory& story, int64_t start,
                      int64_t end) {
  story.Select();
  const OleVariant selection = wordApp.Get("Selection");
  selection.Put("Start", start);
  selection.Put("End", end);
  return selection;
}

// Deletes the text between two places, with the hyperlinks whose text went whole.
void DeleteSpan(const OleVariant& wordApp, const TReportStory& story, int64_t start, int64_t end) {
  if (end <= start)
    return;
  DeleteSelection(SelectSpan(wordApp, story, start, end));
}

void DeleteRows(const OleVariant& wordApp, const TReportStory& story, int64_t start, int64_t end) {
  if (end > start) {
    SelectSpan(wordApp, story, start, end).Get("Cells").Call("Delete", {wdDeleteCellsEntireRow});
  }
}

// Where a pair's content stands once its markers are out, each place by its distance from
// the story's end: the copies go in at Insert (a point of the text, the empty paragraph
// that held the each marker, or the first row of the template), the template runs from
// TemplateStart to TemplateEnd, and the region that goes at the end from Insert to End.
struct TRegion {
  int64_t Insert = 0;
  int64_t TemplateStart = 0;
  int64_t TemplateEnd = 0;
  int64_t End = 0;
};

// What the template holds that its repetitions need to know.
struct TTemplateFacts {
  // Its last character is a page break (text and paragraphs) or the mark of a section
  // break (paragraphs): the separator of the repetitions, which the last one goes without.
  bool EndsWithPageBreak = false;
  bool EndsWithSectionBreak = false;
  // It holds section breaks: the sections of each repetition show headers and footers of
  // their own. It holds numbered paragraphs: each repetition's lists count from 1.
  bool HoldsSections = false;
  bool HoldsLists = false;
  // It holds text boxes, or references of footnotes, endnotes or comments, whose stories (a
  // copy of each note for each repetition) each repetition's steps fill too.
  bool HoldsTextBoxes = false;
  bool HoldsNotes = false;
};

// The notes a repetition's references may name: the member of a range that lists them,
// their story's type among the story ranges, and the story's name.
struct TNotesKind {
  TStoryKind Kind;
  const char* Member;
  int StoryType;
  const char* Name;
};
const TNotesKind kNotesKinds[] = {{TStoryKind::Footnotes, "Footnotes", 2, "footnotes"},
                                  {TStoryKind::Endnotes, "Endnotes", 3, "endnotes"},
                                  {TStoryKind::Comments, "Comments", 4, "comments"}};

// Which headers and footers sections show, by kind and type (header primary, first page,
// even pages, then the footers).
using TShownHeaders = std::array<bool, 6>;

// Every header and footer a section shows, made its own when it shows one of the section
// before it; which it shows is added to shown.
void UnlinkHeadersFooters(const OleVariant& section, TShownHeaders& shown) {
  for (int which = 0; which < 2; ++which) {
    const OleVariant items = section.Get(kHeadersFooters[which]);
    for (int type = 1; type <= 3; ++type) {
      const OleVariant item = items.Call("Item", {type});
      if (!item.Get("Exists").AsBoolean())
        continue;
      shown[static_cast<size_t>(which * 3 + type - 1)] = true;
      if (item.Get("LinkToPrevious").AsBoolean())
        item.Put("LinkToPrevious", false);
    }
  }
}

// What the template between start and end holds; section breaks only where the main
// story has them (bodyHasSections).
TTemplateFacts ReadTemplate(const OleVariant& wordApp, const TReportStory& story, TRepeatKind kind,
                            int64_t start, int64_t end, bool bodyHasSections) {
  TTemplateFacts facts;
  if (end <= start)
    return facts;
  const OleVariant range = SelectSpan(wordApp, story, start, end).Get("Range");
  const std::string text = range.Get("Text").AsString();
  const std::string breakAtEnd = kind == TRepeatKind::Paragraphs ? "\x0c\r" : "\x0c";
  facts.EndsWithPageBreak =
      kind != TRepeatKind::Rows && text.size() >= breakAtEnd.size() &&
      text.compare(text.size() - breakAtEnd.size(), breakAtEnd.size(), breakAtEnd) == 0;
  facts.HoldsTextBoxes = range.Get("ShapeRange").Get("Count").AsInteger() > 0;
  for (const TNotesKind& notes : kNotesKinds)
    facts.HoldsNotes = facts.HoldsNotes || range.Get(notes.Member).Get("Count").AsInteger() > 0;
  if (kind == TRepeatKind::Text)
    return facts;
  facts.HoldsLists = range.Get("Lists").Get("Count").AsInteger() > 0;
  if (kind == TRepeatKind::Paragraphs && story.Kind() == TStoryKind::Body && bodyHasSections) {
    const OleVariant sections = range.Get("Sections");
    const int64_t count = sections.Get("Count").AsInteger();
    const int64_t lastEnd = sections.Call("Item", {count}).Get("Range").Get("End").AsInteger();
    facts.EndsWithSectionBreak = lastEnd == end;
    facts.HoldsSections = count > 1 || facts.EndsWithSectionBreak;
  }
  return facts;
}

// The range of the paragraph that holds a position of a story.
OleVariant ParagraphAt(const OleVariant& wordApp, const TReportStory& story, int64_t position) {
  return SelectSpan(wordApp, story, position, position + 1)
      .Get("Range")
      .Get("Paragraphs")
      .Call("Item", {1})
      .Get("Range");
}

// Whether the paragraph between start and end (its mark included) of the main story ends a
// section, and so holds the break of that section; never where the main story has but one.
bool EndsSection(const OleVariant& wordApp, const TReportStory& story, int64_t start, int64_t end,
                 bool bodyHasSections) {
  if (story.Kind() != TStoryKind::Body || !bodyHasSections || end >= StoryEnd(story))
    return false;
  const OleVariant sections = SelectSpan(wordApp, story, start, end).Get("Range").Get("Sections");
  return sections.Call("Item", {1}).Get("Range").Get("End").AsInteger() == end;
}

// The each marker's paragraph from start, which ends a section and so stayed in front of the
// repetitions, goes where it can: its text, and its mark when the paragraph before it has
// text and no break of its own, which then takes the break.
void DropSectionEndingParagraph(const OleVariant& wordApp, const TReportStory& story,
                                int64_t start) {
  DeleteSpan(wordApp, story, start, ParagraphAt(wordApp, story, start).Get("End").AsInteger() - 1);
  if (start < 2)
    return;
  const std::string before = SelectSpan(wordApp, story, start - 2, start).Get("Text").AsString();
  if (before.size() != 2 || before[1] != '\r' || before[0] == '\r' || before[0] == '\x07')
    return;
  const int64_t previousStart = ParagraphAt(wordApp, story, start - 1).Get("Start").AsInteger();
  if (!EndsSection(wordApp, story, previousStart, start, true))
    DeleteSpan(wordApp, story, start - 1, start);
}

// The separator at the end of the last repetition (from its start to end) goes: a page
// break with its paragraph when it stands alone in one; a section break, whose content then
// runs on into the section after the repetitions, with its paragraph when that is empty,
// else by its mark, which joins the paragraph to the each marker's (emptied) paragraph
// after it. Returns whether it did so.
bool DropSeparator(const OleVariant& wordApp, const TReportStory& story, TRepeatKind kind,
                   const TTemplateFacts& facts, int64_t end) {
  if (!facts.EndsWithPageBreak && !facts.EndsWithSectionBreak)
    return false;
  if (kind == TRepeatKind::Text) {
    DeleteSpan(wordApp, story, end - 1, end);
    return false;
  }
  const int64_t paragraphStart = ParagraphAt(wordApp, story, end - 1).Get("Start").AsInteger();
  if (facts.EndsWithPageBreak) {
    const bool alone = paragraphStart == end - 2;
    DeleteSpan(wordApp, story, end - 2, alone ? end : end - 1);
    return false;
  }
  DeleteSpan(wordApp, story, end - 1, end);
  return paragraphStart != end - 1;
}

// Fills the stories of the text boxes among shapes by the repetition steps.
void FillTextBoxes(TMerivo& report, const OleVariant& shapes, const std::string& of) {
  const int64_t count = shapes.Get("Count").AsInteger();
  for (int64_t i = 1; i <= count; ++i) {
    const OleVariant shape = shapes.Call("Item", {i});
    if (shape.Get("Type").AsInteger() != msoTextBox)
      continue;
    const TReportStory story(TStoryKind::TextBox, "text box " + std::to_string(i) + " of " + of,
                             TReportStory::TSource::Shape, shape, false);
    report.InScope(story, [&] { report.ParseRepetitionSteps(); });
  }
}

// Fills the footnotes, endnotes and comments whose references stand in a range (the copies
// a repetition's references name) by the repetition steps, each kept to its note.
void FillNotes(TMerivo& report, const OleVariant& range) {
  for (const TNotesKind& kind : kNotesKinds) {
    const OleVariant notes = range.Get(kind.Member);
    const int64_t count = notes.Get("Count").AsInteger();
    if (count == 0)
      continue;
    const TReportStory story(kind.Kind, kind.Name, TReportStory::TSource::Range,
                             report.WordDoc().Get("StoryRanges").Call("Item", {kind.StoryType}),
                             false);
    for (int64_t i = 1; i <= count; ++i) {
      const OleVariant note = notes.Call("Item", {i}).Get("Range");
      const TReportStory span =
          TReportStory::Span(story, report.WordApp(), note.Get("Start").AsInteger(),
                             StoryEnd(story) - note.Get("End").AsInteger());
      report.InScope(span, [&] { report.ParseRepetitionSteps(); });
    }
  }
}

// Fills the headers and footers a section shows (its own, as the repetitions' sections have
// them) among those of the kinds and types given, and their text boxes, by the repetition
// steps.
void FillHeadersFooters(TMerivo& report, const OleVariant& section, const TShownHeaders& shown) {
  for (int which = 0; which < 2; ++which) {
    const OleVariant items = section.Get(kHeadersFooters[which]);
    for (int type = 1; type <= 3; ++type) {
      if (!shown[static_cast<size_t>(which * 3 + type - 1)])
        continue;
      const OleVariant item = items.Call("Item", {type});
      if (!item.Get("Exists").AsBoolean())
        continue;
      const std::string name = std::string(kHeaderFooterNames[which]) + " (" +
                               kHeaderFooterTypes[type - 1] + ") of a repetition";
      const TReportStory story(which == 0 ? TStoryKind::Header : TStoryKind::Footer, name,
                               TReportStory::TSource::Range, item.Get("Range"), false);
      report.InScope(story, [&] { report.ParseRepetitionSteps(); });
      FillTextBoxes(report, item.Get("Shapes"), name);
    }
  }
}

// One repetition, the copy between start and the place tail characters before the story's
// end, filled from the current record: the repetition steps, then its text boxes, the
// headers and footers of the sections that end in it, then its lists, each started anew.
void ParseRepetition(TMerivo& report, const TReportStory& story, int64_t start, int64_t tail,
                     const TTemplateFacts& facts, const TShownHeaders& shown) {
  const OleVariant& wordApp = report.WordApp();
  const TReportStory span = TReportStory::Span(story, wordApp, start, tail);
  report.InScope(span, [&] {
    report.ParseRepetitionSteps();
    if (facts.HoldsTextBoxes) {
      span.Select();
      FillTextBoxes(report, wordApp.Get("Selection").Get("Range").Get("ShapeRange"),
                    "a repetition in " + story.Name());
    }
    if (facts.HoldsNotes) {
      span.Select();
      FillNotes(report, wordApp.Get("Selection").Get("Range"));
    }
    if (facts.HoldsSections) {
      span.Select();
      const OleVariant sections = wordApp.Get("Selection").Get("Range").Get("Sections");
      const int64_t count = sections.Get("Count").AsInteger();
      for (int64_t i = 1; i <= count; ++i) {
        const OleVariant section = sections.Call("Item", {i});
        if (section.Get("Range").Get("End").AsInteger() <= span.SpanEnd())
          FillHeadersFooters(report, section, shown);
      }
    }
    if (facts.HoldsLists) {
      span.Select();
      const OleVariant lists = wordApp.Get("Selection").Get("Range").Get("Lists");
      const int64_t count = lists.Get("Count").AsInteger();
      for (int64_t i = 1; i <= count; ++i) {
        const OleVariant list = lists.Call("Item", {i});
        list.Call("ApplyListTemplate",
                  {list.Get("Range").Get("ListFormat").Get("ListTemplate"), false});
      }
    }
  });
}

// The repeats of a story or span, as the selection of wordApp reads them.
TRepeatScan ScanRepeatsOf(TMerivo& report, const TReportStory& story) {
  return ScanRepeats(report.WordApp(), report.Marks(),
                     {[&] { story.Select(); },
                      [&](const std::string& text) { return report.FindCurSelection(text); }});
}

}  // namespace

TDataSet* TMerivo::BoundDataSet(const std::string& name) const {
  for (int i = 0; i < FDataSetList->Count(); ++i) {
    const TWRDSItem* item = FDataSetList->GetDsItem(i);
    if (item->DSName() == name)
      return item->Dataset;
  }
  return nullptr;
}

void TMerivo::ParseRepeats() {
  if (FMarks->Postfix.empty())
    return;
  const std::string each = FMarks->Prefix + "each:";
  const std::string end = FMarks->Prefix + "end:";
  if (!ScanFor(each, TStoryScope::All) && !ScanFor(end, TStoryScope::All))
    return;
  FBodyHasSections = FWordDoc.Get("Sections").Get("Count").AsInteger() > 1;
  ForEachStory([&](const TReportStory& story) {
    if (!FindCurSelection(each)) {
      story.Select();
      if (!FindCurSelection(end))
        return;
    }
    const TRepeatScan scan = ScanRepeatsOf(*this, story);
    for (const TRepeatProblem& problem : scan.Problems)
      ReportProblem(problem.Problem, problem.Text);
    ReportUnboundRepeats(scan.Repeats);
    ParseRepeatsIn(story, scan.Repeats, StoryEnd(story));
  });
}

void TMerivo::ReportUnboundRepeats(const std::vector<TRepeat>& repeats) {
  for (const TRepeat& repeat : repeats) {
    if (!BoundDataSet(repeat.Dataset()))
      ReportProblem(kDatasetNotBound, repeat.Each.Text);
    ReportUnboundRepeats(repeat.Inner);
  }
}

void TMerivo::ParseRepeatsIn(const TReportStory& story, const std::vector<TRepeat>& repeats,
                             int64_t storyEnd) {
  for (const TRepeat& repeat : repeats)
    ParseRepeat(story, repeat, storyEnd);
}

void TMerivo::ParseRepetitionSteps() {
  // What the copy holds is read once: a step whose constructs it does not name is passed
  // over (each would only find so by searching).
  FScope->Select();
  const std::string text = UpperCase(FWordApp.Get("Selection").Get("Text").AsString());
  const std::string prefix = UpperCase(FMarks->Prefix);
  auto holds = [&](const std::string& upper) { return text.find(upper) != std::string::npos; };
  // Placeholder pictures and hyperlinks hold their tags outside the text.
  if (prefix.empty() || (!holds(prefix) && FImagePlaceholders.empty() && FLinkAddresses.empty()))
    return;
  // The repeats nested in the repetition, as its copy holds them.
  if (holds(prefix + "EACH:")) {
    const TReportStory& scope = *FScope;
    const TRepeatScan scan = ScanRepeatsOf(*this, scope);
    ParseRepeatsIn(scope, scan.Repeats, StoryEnd(scope));
  }
  for (int i = 0; i < FDataSetList->Count() && FSteps.Contains(rs20_DatasetList); ++i) {
    const TWRDSItem* item = FDataSetList->GetDsItem(i);
    const std::string name = UpperCase(item->DSName()) + ".";
    bool named = holds(prefix + name) || !FImagePlaceholders.empty() || !FLinkAddresses.empty();
    for (const auto* keywords : {&FPictureTagsInText, &FRichTagsInText}) {
      for (const std::string& keyword : *keywords)
        named = named || holds(prefix + UpperCase(keyword) + name);
    }
    if (named)
      ParseDataset(item->Dataset, FMarks->Prefix + item->DSName() + ".", FMarks->Postfix);
  }
  for (int i = 0; i < FDataSetList->Count() && FSteps.Contains(rs30_FillTables); ++i) {
    const TWRDSItem* item = FDataSetList->GetDsItem(i);
    if (holds(prefix + "TABLE:" + UpperCase(item->DSName())))
      ParseTablesForDataset(item->Dataset, item->DSName());
  }
}

void TMerivo::ParseRepeat(const TReportStory& story, const TRepeat& repeat, int64_t storyEnd) {
  TDataSet* dataSet = BoundDataSet(repeat.Dataset());
  if (!dataSet)
    return;
  const TRepeatMarker& each = repeat.Each;
  const TRepeatMarker& end = repeat.End;
  // A place read with the pair, where it is until an edit in front of it; a distance from
  // the story's end, and the place at such a distance.
  const int64_t shift = StoryEnd(story) - storyEnd;
  auto now = [&](int64_t read) { return read + shift; };
  auto tail = [&](int64_t position) { return StoryEnd(story) - position; };
  auto at = [&](int64_t distance) { return StoryEnd(story) - distance; };
  auto removeMarker = [&](const TRepeatMarker& marker) {
    SelectSpan(FWordApp, story, now(marker.Start), now(marker.End)).Put("Text", "");
  };

  // The markers go, the end first, so that each place is read before an edit in front of it.
  // A marker's paragraph that ends a section keeps its mark, which holds the section's
  // break: the repetitions go after the each marker's paragraph, and in front of the end
  // marker's mark, which the paragraph before takes.
  TRegion region;
  bool eachEndsSection = false;
  bool endEndsSection = false;
  switch (repeat.Kind) {
    case TRepeatKind::Text:
      region.End = region.TemplateEnd = tail(now(end.End));
      removeMarker(end);
      removeMarker(each);
      region.Insert = region.TemplateStart = tail(now(each.Start));
      break;
    case TRepeatKind::Paragraphs: {
      eachEndsSection = EndsSection(FWordApp, story, now(each.ParagraphStart),
                                    now(each.ParagraphEnd), FBodyHasSections);
      endEndsSection = EndsSection(FWordApp, story, now(end.ParagraphStart), now(end.ParagraphEnd),
                                   FBodyHasSections);
      region.End = tail(now(end.ParagraphEnd));
      removeMarker(end);
      region.TemplateEnd = tail(now(end.ParagraphStart));
      region.TemplateStart = tail(now(each.ParagraphEnd));
      removeMarker(each);
      region.Insert = eachEndsSection ? region.TemplateStart : tail(now(each.ParagraphStart));
      break;
    }
    case TRepeatKind::Rows: {
      // A row that held nothing but its marker goes with it.
      const bool oneRow = each.RowStart == end.RowStart;
      region.End = region.TemplateEnd = tail(now(end.RowEnd));
      removeMarker(end);
      if (end.RowHoldsOnlyMarker && !oneRow)
        DeleteRows(FWordApp, story, now(end.RowStart), at(region.End));
      const int64_t eachRowEnd = tail(now(each.RowEnd));
      removeMarker(each);
      if (each.RowHoldsOnlyMarker && !oneRow)
        DeleteRows(FWordApp, story, now(each.RowStart), at(eachRowEnd));
      region.Insert = region.TemplateStart = tail(now(each.RowStart));
      break;
    }
  }
  const TTemplateFacts facts = ReadTemplate(FWordApp, story, repeat.Kind, at(region.TemplateStart),
                                            at(region.TemplateEnd), FBodyHasSections);

  // The section the template's content runs on into, where the last repetition ends.
  OleVariant sectionAfter;
  TShownHeaders shown{};
  TShownHeaders shownAfter{};
  if (facts.HoldsSections) {
    sectionAfter = SelectSpan(FWordApp, story, at(region.TemplateEnd), at(region.End))
                       .Get("Range")
                       .Get("Sections")
                       .Call("Item", {1});
    // Sections that show what the ones before them show take copies of it as their own
    // now, so that the copies of each repetition are copies of the template's.
    const OleVariant sections =
        SelectSpan(FWordApp, story, at(region.TemplateStart), at(region.TemplateEnd))
            .Get("Range")
            .Get("Sections");
    const int64_t count = sections.Get("Count").AsInteger();
    for (int64_t i = 1; i <= count; ++i)
      UnlinkHeadersFooters(sections.Call("Item", {i}), shown);
    UnlinkHeadersFooters(sectionAfter, shownAfter);
  }

  bool eachParagraphGone = false;
  const bool hasTemplate = at(region.TemplateEnd) > at(region.TemplateStart);
  if (hasTemplate && dataSet->Active() && dataSet->RecordCount() > 0) {
    const int count = dataSet->RecordCount();
    // The template, and the place each copy goes, as ranges of their own.
    const OleVariant copy = story.StoryRange().Get("Duplicate");
    const OleVariant place = story.StoryRange().Get("Duplicate");
    TBookmark bookmark = dataSet->GetBookmark();
    try {
      int record = 0;
      for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        const int64_t storyEnd = StoryEnd(story);
        const int64_t start = storyEnd - region.Insert;
        copy.Call("SetRange", {storyEnd - region.TemplateStart, storyEnd - region.TemplateEnd});
        place.Call("SetRange", {start, start});
        if (repeat.Kind == TRepeatKind::Rows) {
          copy.Call("Copy");
          place.Call("Paste");
        } else {
          place.Put("FormattedText", copy);
        }
        ParseRepetition(*this, story, start, region.Insert, facts, shown);
        if (++record == count) {
          eachParagraphGone = DropSeparator(FWordApp, story, repeat.Kind, facts, at(region.Insert));
          if (facts.HoldsSections)
            FillHeadersFooters(*this, sectionAfter, shownAfter);
        }
      }
    } catch (...) {
      // The walk's own failure is the one the caller learns of; the cursor is put back.
      try {
        dataSet->GotoBookmark(bookmark);
        dataSet->FreeBookmark(bookmark);
      } catch (...) {
      }
      throw;
    }
    dataSet->GotoBookmark(bookmark);
    dataSet->FreeBookmark(bookmark);
  }

  // The template goes, with what is left of the markers.
  if (repeat.Kind == TRepeatKind::Rows) {
    DeleteRows(FWordApp, story, at(region.Insert), at(region.End));
    return;
  }
  int64_t start = at(eachParagraphGone ? region.TemplateStart : region.Insert);
  int64_t stop = at(region.End);
  // The end marker's mark stays where it ends a section, and where the last repetition's
  // paragraph runs on into the template (its section break dropped, the each marker's
  // paragraph in front of the repetitions), which it ends.
  const bool keepEndMark = endEndsSection || (eachEndsSection && eachParagraphGone);
  if (keepEndMark)
    --stop;
  if (repeat.Kind == TRepeatKind::Paragraphs &&
      (region.End == 0 || end.EndsCell || endEndsSection) && start > 1) {
    // The end marker's paragraph ends its story or cell, so its mark stays: the paragraph
    // before takes it, and no empty paragraph is left, when that paragraph has text of its
    // own (one without would go whole with its mark, with what it holds).
    const std::string before = SelectSpan(FWordApp, story, start - 2, start).Get("Text").AsString();
    if (before.size() == 2 && before[1] == '\r' && before[0] != '\r' && before[0] != '\x07')
      --start;
  }
  const int64_t eachStart = now(each.ParagraphStart);
  DeleteSpan(FWordApp, story, start, stop);
  if (eachEndsSection)
    DropSectionEndingParagraph(FWordApp, story, eachStart);
}

}  // namespace merivo
