/*
 * Fills tags of the form NAME:PATTERN with a value formatted by the pattern. ParseCustomPatterns
 * does this for custom values in three places: the document, through the Word selection and
 * ForEachTagIn; the properties, as plain strings through FillTagsInText; and the pool queries,
 * through their own ReplaceTags. All three ask a fill function for the value, and nullopt from it
 * leaves the tag as written. FieldPatternValue gives the value in the same way for a field of a
 * data set.
 */
#include <merivo/data/PatternTags.h>

#include <merivo/core/CustomValues.h>
#include <merivo/core/Merivo.h>
#include <merivo/data/ValuePatterns.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/tags/MerivoPerfom.h>
#include <algorithm>
#include <initializer_list>

namespace merivo {

std::optional<TPatternTag> SplitPatternTag(const std::string& inner) {
  const size_t colon = inner.find(':');
  if (colon == std::string::npos)
    return std::nullopt;
  // Only the first colon splits, so a pattern may hold colons: "TIME:hh:nn" gives "TIME" and
  // "hh:nn". "TIME:" gives an empty pattern, which the callers take as no formatting.
  return TPatternTag{inner.substr(0, colon), inner.substr(colon + 1)};
}

namespace {

bool IsOneOf(const std::string& name, std::initializer_list<const char*> keywords) {
  return std::any_of(keywords.begin(), keywords.end(),
                     [&](const char* keyword) { return SameText(name, keyword); });
}

}  // namespace

bool IsTagKeyword(const std::string& name) {
  return IsOneOf(name, {"table", "image", "each", "end"}) || IsCellKeyword(name);
}

bool IsCellKeyword(const std::string& name) {
  return IsOneOf(name, {"link", "html", "md", "qr"});
}

std::string FillTagsInText(const std::string& text, const std::string& opening,
                           const std::string& postfix, const TTagFill& fill) {
  // An empty mark would be found at every position.
  if (opening.empty() || postfix.empty())
    return text;
  // Searches run in the upper-case copies while the pieces are cut from text at the same
  // positions, so the copies must keep the length of the originals.
  const std::string upper = UpperCase(text);
  const std::string upperOpening = UpperCase(opening);
  const std::string upperPostfix = UpperCase(postfix);
  std::string filled;
  size_t from = 0;
  for (size_t at = upper.find(upperOpening); at != std::string::npos;
       at = upper.find(upperOpening, from)) {
    const size_t inner = at + opening.size();
    const size_t end = upper.find(upperPostfix, inner);
    // No postfix follows this opening, so none follows a later one either.
    if (end == std::string::npos)
      break;
    const std::optional<std::string> value = fill(text.substr(inner, end - inner));
    if (!value) {
      // Only the opening is passed over, as another tag may begin inside the refused one. With the
      // marks <# and >, "<#A <#B:x>" is first tried as "A <#B:x" and then as "B:x".
      filled.append(text, from, inner - from);
      from = inner;
      continue;
    }
    filled.append(text, from, at - from);
    // The search goes on in the original text, so a tag inside a value is not filled.
    filled += Trim(*value);
    from = end + postfix.size();
  }
  return filled + text.substr(from);
}

// Moves the selection from tag to tag and calls visit while the whole tag is selected. A visit
// that returns true must have replaced the tag, as the search goes on from the selection it
// leaves; after false the tag stays.
void TMerivo::ForEachTagIn(const TReportStory& story, const std::string& opening,
                           const std::function<bool(const std::string& inner)>& visit) {
  const std::string& postfix = FMarks->Postfix;
  if (opening.empty() || postfix.empty())
    return;
  const OleVariant selection = FWordApp.Get("Selection");
  while (FindCurSelection(opening)) {
    const int64_t start = selection.Get("Start").AsInteger();
    const int64_t afterOpening = selection.Get("End").AsInteger();
    // Start now equals End, so the postfix is looked for behind the opening.
    selection.Put("Start", afterOpening);
    if (!FindCurSelection(postfix))
      break;
    const int64_t end = selection.Get("End").AsInteger();
    selection.Put("Start", start);
    selection.Put("End", end);
    const std::string text = selection.Get("Text").AsString();
    // The length check keeps the subtraction from wrapping around when the selected text is
    // shorter than both marks.
    const std::string inner =
        text.size() >= opening.size() + postfix.size()
            ? text.substr(opening.size(), text.size() - opening.size() - postfix.size())
            : std::string();
    // A tag stands on one line: what runs on over a paragraph, cell or line end is none,
    // and so is what holds the text of a value. Whatever is not this visit's goes on after
    // the opening, where another tag may begin.
    const bool oneLine = inner.find_first_of("\r\n\a\v") == std::string::npos;
    if (!oneLine || FValueMarks.HoldsValue(inner) || !visit(inner)) {
      selection.Put("Start", afterOpening);
      selection.Put("End", afterOpening);
    }
  }
  // The loop leaves the selection somewhere in the story; selecting it whole lets the next search
  // cover all of it.
  story.Select();
}

std::string TMerivo::PatternValue(const std::string& tag, const std::string& value,
                                  const std::string& pattern,
                                  std::optional<std::string> formatted) {
  if (formatted)
    return *formatted;
  // An empty problem means that the pattern itself can be read, so the value is what does not fit.
  // In both cases the value goes in unformatted.
  const std::string problem = PatternProblem(pattern);
  ReportProblem(problem.empty() ? kValueDoesNotFit : problem + ", value shown as it is", tag);
  return value;
}

std::optional<std::string> TMerivo::CustomPatternValue(const TCustomValues& values,
                                                       const std::string& inner,
                                                       const TFormatSettings& settings) {
  const std::optional<TPatternTag> tag = SplitPatternTag(inner);
  // Keywords are ruled out before the look-up, so a custom value named "image" does not take over
  // the tag <#image:LOGO>.
  if (!tag || IsTagKeyword(tag->Name) || !values.Has(tag->Name))
    return std::nullopt;
  const std::string value = values.Value(tag->Name);
  if (tag->Pattern.empty())
    return value;
  return PatternValue(FMarks->Prefix + inner + FMarks->Postfix, value, tag->Pattern,
                      FormatTextValue(value, tag->Pattern, settings));
}

std::optional<std::string> TMerivo::FieldPatternValue(TDataSet& dataSet,
                                                      const std::string& tagStart,
                                                      const std::string& inner,
                                                      const TFormatSettings& settings) {
  const std::optional<TPatternTag> tag = SplitPatternTag(inner);
  // A missing colon and an unknown field both end as a null field, so tag holds a value once field
  // is not null.
  const TField* field = tag ? dataSet.FindField(tag->Name) : nullptr;
  if (!field)
    return std::nullopt;
  if (tag->Pattern.empty())
    return field->AsString();
  return PatternValue(tagStart + inner + FMarks->Postfix, field->AsString(), tag->Pattern,
                      FormatFieldValue(*field, tag->Pattern, settings));
}

void TMerivo::ParseCustomPatterns(const TCustomValues& values) {
  if (FCustTagValues->Count() == 0 || FMarks->Postfix.empty())
    return;
  const std::string& prefix = FMarks->Prefix;
  // The document reads numbers and dates in the report's locale; the pool's queries keep
  // the classic notation, which the databases read.
  const TTagFill fill = [&](const std::string& inner) {
    return CustomPatternValue(values, inner, FFormatSettings);
  };
  const TTagFill poolFill = [&](const std::string& inner) {
    return CustomPatternValue(values, inner, DefaultFormatSettings());
  };
  ForEachStory([&](const TReportStory& story) {
    ForEachTagIn(story, prefix, [&](const std::string& inner) {
      const std::optional<std::string> value = fill(inner);
      if (value)
        FWordApp.Get("Selection").Put("Text", FilledText(prefix + inner + FMarks->Postfix, *value));
      return value.has_value();
    });
  });
  // Property texts have no selection to write to; the value passes through FilledProperty and is
  // put into the string.
  const TTagFill fillProperty = [&](const std::string& inner) {
    std::optional<std::string> value = fill(inner);
    if (value)
      *value = FilledProperty(*value);
    return value;
  };
  FillProperties([&](const std::string& text) {
    return FillTagsInText(text, prefix, FMarks->Postfix, fillProperty);
  });
  // With FSafePoolValues set, a value that may not stand at its place in the SQL leaves the tag
  // there and makes the query fail.
  for (TPoolQuery* query : FPool.Queries())
    query->ReplaceTags(prefix, FMarks->Postfix, poolFill, FSafePoolValues);
}

}  // namespace merivo
