/*
 * Keeps values filled into the report apart from the template's own text, so that later steps do
 * not read a value as a tag. BeginValueMarks runs first: it chooses an escape character and notes
 * which tags and stories need more than plain escaping, which FilledText then consults for each
 * value. Once tags have been filled, the noting methods collect those still standing and leave out
 * what holds a value. SettleValues turns the escape pairs back into plain text, either for good
 * or, through WithValuesPutBack, just while an output runs, after which MarkValuesAgain restores
 * them.
 */
#include <algorithm>

#include <merivo/blocks/BlockScan.h>
#include <merivo/core/Merivo.h>
#include <merivo/core/TextProperties.h>
#include <merivo/core/WordCalls.h>
#include <merivo/core/WordConst.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/tags/TagSpans.h>
#include <merivo/tags/ValueText.h>

namespace merivo {

std::string TMerivo::FilledText(const std::string& tag, const std::string& value) {
  std::string text = InOneParagraph(Trim(value));
  if (!FValueMarks.Marking())
    return text;
  // The condition test comes first, so a tag used in a condition gets the bounded form even in a
  // story listed in FStartedStories. FConditionTags holds upper case text, hence the conversion.
  if (FBoundAll || FConditionTags.contains(UpperCase(tag)))
    return FValueMarks.Bounded(text);
  if (FStory && FStartedStories.contains(FStory->Name()))
    return FValueMarks.Started(text);
  FValueMarks.MakeInert(text);
  return text;
}

// Unlike FilledText, this keeps the blanks around the value and applies the same escaping whatever
// the story or tag.
std::string TMerivo::FilledCell(std::string value) {
  std::string text = InOneParagraph(std::move(value));
  FValueMarks.MakeInert(text);
  return text;
}

// BeginValueMarks notes contexts for stories but not for properties, so a property's value takes
// the started form without a lookup.
std::string TMerivo::FilledProperty(const std::string& value) {
  return FValueMarks.Started(Trim(value));
}

void TMerivo::NoteValueContexts(const std::string& story, const std::string& text) {
  const std::string& prefix = FMarks->Prefix;
  const std::string& postfix = FMarks->Postfix;
  // An empty prefix would be found at every position and an empty postfix would end a tag at once,
  // so no context can be told and every value is bounded.
  if (prefix.empty() || postfix.empty()) {
    FBoundAll = true;
    return;
  }
  const std::string upper = UpperCase(text);
  const std::string upperPrefix = UpperCase(prefix);
  const std::string upperPostfix = UpperCase(postfix);
  const std::u32string chars = Utf8Chars(text);
  for (const TBlockSpan& block : ScanBlocks(chars)) {
    // A block without a Then has no end to its condition, so there is nothing to cut out.
    if (block.Then == TBlockSpan::npos)
      continue;
    const std::string condition = UpperCase(Utf8Text(std::u32string_view(chars).substr(
        block.ConditionStart(), block.Then - block.ConditionStart())));
    // Each prefix with the first postfix after it, tags inside it or not.
    for (size_t at = condition.find(upperPrefix); at != std::string::npos;
         at = condition.find(upperPrefix, at + 1)) {
      // With the marks [ and ], the condition [A[B]] gives [A[B] from the first prefix and [B]
      // from the second, as the search moves on by one character and not past the tag.
      const size_t end = condition.find(upperPostfix, at + upperPrefix.size());
      if (end != std::string::npos)
        FConditionTags.insert(condition.substr(at, end + upperPostfix.size() - at));
    }
  }
  // A construct begins just before a tag where a tag begun earlier has not ended, or a
  // "%" stands a few characters before it on the same line.
  const size_t kMarkerReach = 6;
  size_t previous = std::string::npos;
  for (size_t at = upper.find(upperPrefix); at != std::string::npos;
       at = upper.find(upperPrefix, at + 1)) {
    // A missing postfix gives npos, which is not below any position, so an earlier tag that never
    // ends counts as still open here.
    const bool inTag = previous != std::string::npos &&
                       upper.find(upperPostfix, previous + upperPrefix.size()) >= at;
    previous = at;
    // The window is cut off at the start of the text: a prefix at 10 looks at positions 4 to 9,
    // one at 3 at 0 to 2.
    const size_t from = at > kMarkerReach ? at - kMarkerReach : 0;
    const std::string before = upper.substr(from, at - from);
    const size_t percent = before.rfind('%');
    const bool afterPercent =
        percent != std::string::npos && before.find_first_of("\r\a", percent) == std::string::npos;
    if (inTag || afterPercent) {
      // One such tag settles it for the whole story. The condition tags were gathered above, so
      // returning here loses none of them.
      FStartedStories.insert(story);
      return;
    }
  }
}

// Escapes the text already standing in a span of the document, and leaves the insertion point
// behind it. The span's end moves along as escapes lengthen the text, and that growth carries over
// to the next active character, which starts again from the span's start.
void TMerivo::MakeInertBetween(int64_t start, int64_t end) {
  const OleVariant selection = FWordApp.Get("Selection");
  // Each active character in turn, searched inside what is left of the span; a search
  // ignores letter case, so the character found is read to escape it as it is.
  for (const std::string& active : FValueMarks.ActiveCharacters()) {
    for (int64_t from = start; from < end;) {
      SelectSpan(selection, from, end);
      if (!FindExecute(FWordApp, active, wdFindStop, "", wdReplaceNone))
        break;
      const int64_t at = SelectionStart(selection);
      const std::string escaped = FValueMarks.Inert(selection.Get("Text").AsString());
      selection.Put("Text", escaped);
      // A character found at 12 that becomes two gives a growth of 1: an end of 20 becomes 21 and
      // the next search starts at 14, behind what was just written.
      const int64_t grown = static_cast<int64_t>(Utf8Length(escaped)) - 1;
      end += grown;
      from = at + 1 + grown;
    }
  }
  SelectSpan(selection, end, end);
}

void TMerivo::BeginValueMarks() {
  FValueMarks = TValueMarks();
  FSettled.clear();
  FSettledProperties.clear();
  FConditionTags.clear();
  FStartedStories.clear();
  FBoundAll = false;
  std::vector<std::string> properties;
  // The callback hands each text back unchanged; this pass is there to collect them.
  FillProperties([&](const std::string& text) {
    properties.push_back(text);
    return text;
  });
  for (const char32_t candidate : TValueMarks::EscapeCandidates()) {
    const std::string escape = Utf8Char(candidate);
    const bool inProperties =
        std::any_of(properties.begin(), properties.end(),
                    [&](const auto& text) { return text.find(escape) != std::string::npos; });
    // The escape must occur nowhere in the template, or SettleValues could later change the
    // template's own text along with the values.
    if (!inProperties && !ScanFor(escape, TStoryScope::All)) {
      FValueMarks = TValueMarks(FMarks->Prefix, FMarks->Postfix, candidate);
      break;
    }
  }
  // A template that holds every candidate gets its values as they are.
  if (!FValueMarks.Marking())
    return;
  // The qualifier reaches the free function; inside a member the bare name would find the class's
  // own ForEachStory.
  merivo::ForEachStory(FWordDoc, TStoryScope::All, false, [&](const TReportStory& story) {
    if (StoryHoldsMarks(story))
      NoteValueContexts(story.Name(), FWordApp.Get("Selection").Get("Text").AsString());
    return true;
  });
}

void TMerivo::NoteLeftTags() {
  FLeftTags.clear();
  FLeftPrefixes = 0;
  const std::string& prefix = FMarks->Prefix;
  if (prefix.empty())
    return;
  merivo::ForEachStory(FWordDoc, TStoryScope::All, false, [&](const TReportStory& story) {
    if (FindCurSelection(prefix)) {
      // The search has moved the selection to the prefix it found, so the whole story is selected
      // again before its text is read.
      story.Select();
      const std::string text = FWordApp.Get("Selection").Get("Text").AsString();
      NoteTagsLeftIn(text, TagSpans(text, prefix, FMarks->Postfix));
    }
    return true;
  });
}

void TMerivo::NoteLeftPropertyTags() {
  FLeftPropertyTags.clear();
  FPropertiesWithoutLeftTags.clear();
  for (const OleVariant& property : TextProperties(FWordDoc)) {
    const std::string value = property.Get("Value").AsString();
    std::string rest;
    size_t done = 0;
    for (const TTagSpan& span : TagSpans(value, FMarks->Prefix, FMarks->Postfix)) {
      const std::string tag = value.substr(span.Start, span.End - span.Start);
      if (!span.Closed() || FValueMarks.HoldsValue(tag))
        continue;
      FLeftPropertyTags.push_back(tag);
      // Taking [X] out of a[X]b adds a here and b after the loop. A span skipped above leaves done
      // where it was, so its text is kept.
      rest += value.substr(done, span.Start - done);
      done = span.End;
    }
    FPropertiesWithoutLeftTags.push_back(FValueMarks.Plain(rest + value.substr(done)));
  }
}

// Adds to the count and list, which NoteLeftTags empties before its walk. The count takes in each
// prefix, also of tags that are unclosed or hold a value.
void TMerivo::NoteTagsLeftIn(const std::string& text, const std::vector<TTagSpan>& spans) {
  FLeftPrefixes += PrefixCount(text, FMarks->Prefix);
  for (const TTagSpan& span : spans) {
    const std::string tag = text.substr(span.Start, span.End - span.Start);
    if (span.Closed() && !FValueMarks.HoldsValue(tag))
      FLeftTags.push_back(tag);
  }
}

// With remember, notes where each pair stood so that MarkValuesAgain can restore it; without,
// marking ends here.
void TMerivo::SettleValues(bool remember) {
  if (!FValueMarks.Marking())
    return;
  const std::vector<std::pair<std::string, std::string>> pairs = FValueMarks.Pairs();
  const std::string& escape = FValueMarks.Escape();
  FSettled.clear();
  size_t index = 0;
  merivo::ForEachStory(FWordDoc, TStoryScope::All, false, [&](const TReportStory& story) {
    // Counted before any early return, so the number is the story's place in the walk, which
    // MarkValuesAgain counts the same way.
    const size_t storyIndex = index++;
    if (pairs.empty() || !FindCurSelection(escape))
      return true;
    story.Select();
    if (remember) {
      // Each pair is two characters, put back as one (an escaped character) or none.
      TSettledStory& settled = FSettled.emplace_back();
      settled.Story = storyIndex;
      const std::u32string text = Utf8Chars(FWordApp.Get("Selection").Get("Text").AsString());
      const char32_t escapeChar = Utf8Chars(escape)[0];
      int64_t removed = 0;
      for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != escapeChar)
          continue;
        const std::string pair = Utf8Text(text.substr(i, 2));
        const auto known = std::find_if(pairs.begin(), pairs.end(),
                                        [&](const auto& p) { return p.first == pair; });
        if (known == pairs.end())
          continue;
        const int64_t length = static_cast<int64_t>(Utf8Length(known->second));
        // Positions are those in the settled text. With ^ as escape, ab^[c^[ becomes ab[c[ and its
        // pairs, found at 2 and 5, are noted at 2 and 4.
        settled.Pairs.push_back({static_cast<int64_t>(i) - removed, length, pair});
        removed += 2 - length;
        // Steps over the pair's second character, which must not be taken for the start of another
        // pair.
        ++i;
      }
    }
    for (const auto& [pair, text] : pairs)
      FindExecute(FWordApp, pair, wdFindContinue, text, wdReplaceAll);
    return true;
  });
  FillProperties([&](const std::string& text) {
    if (remember)
      FSettledProperties.push_back(text);
    return FValueMarks.Plain(text);
  });
  // Comes last because the properties' callback above still needs the pairs.
  if (!remember)
    FValueMarks = TValueMarks();
}

void TMerivo::MarkValuesAgain() {
  size_t index = 0;
  auto next = FSettled.begin();
  merivo::ForEachStory(FWordDoc, TStoryScope::All, false, [&](const TReportStory&) {
    if (next == FSettled.end())
      return false;
    if (next->Story != index++)
      return true;
    const OleVariant selection = FWordApp.Get("Selection");
    // Goes from the last pair to the first: each one put back lengthens the text behind it, so the
    // positions still to come stay right. A pair of length 0 is inserted at its position.
    for (auto pair = next->Pairs.rbegin(); pair != next->Pairs.rend(); ++pair) {
      SelectSpan(selection, pair->Position, pair->Position + pair->Length);
      selection.Put("Text", pair->Pair);
    }
    ++next;
    return true;
  });
  size_t property = 0;
  FillProperties([&](const std::string& text) {
    // Relies on the properties coming in the order SettleValues saw them; one beyond those
    // remembered keeps its text.
    return property < FSettledProperties.size() ? FSettledProperties[property++] : text;
  });
  FSettled.clear();
  FSettledProperties.clear();
}

// Runs an output on the document as a reader should see it, without escapes, then restores pairs
// and selection whether the output succeeds or throws.
void TMerivo::WithValuesPutBack(const std::function<void()>& output) {
  if (!FValueMarks.Marking()) {
    output();
    return;
  }
  // The step at work goes on where the selection stood.
  const OleVariant selection = FWordApp.Get("Selection").Get("Range");
  SettleValues(true);
  auto markAgain = [&] {
    MarkValuesAgain();
    selection.Call("Select");
  };
  try {
    output();
  } catch (...) {
    try {
      markAgain();
    } catch (const std::exception&) {
      // The output's failure is the one the caller learns of.
    }
    throw;
  }
  markAgain();
}

}  // namespace merivo
