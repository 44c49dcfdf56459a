#include <algorithm>
#include <utility>

#include <merivo/core/Merivo.h>
#include <merivo/data/PatternTags.h>
#include <merivo/framework/Graphics.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/tags/MerivoPerfom.h>

namespace merivo {

namespace {

struct TScopeTags {
  // The fields, of those given, whose tags the text holds, in the order given.
  std::vector<std::string> Fields;
  // Whether it holds a tag of the dataset that is none of theirs as it stands.
  bool Others = false;
};

// The tags of a dataset (opening upperStart, then a field's name and upperPostfix) that a
// text in upper case holds. Where a field's name holds the opening or the postfix, a tag
// may run into another: every tag is then taken for one that may be left.
TScopeTags FieldTagsIn(const std::string& text, const std::string& upperStart,
                       const std::vector<std::string>& fields, const std::string& upperPostfix) {
  TScopeTags tags;
  std::vector<std::string> upperTags;
  for (const std::string& name : fields) {
    const std::string upperName = UpperCase(name);
    if (upperName.find(upperStart) != std::string::npos ||
        (!upperPostfix.empty() && upperName.find(upperPostfix) != std::string::npos))
      tags.Others = true;
    upperTags.push_back(upperName + upperPostfix);
    if (text.find(upperStart + upperTags.back()) != std::string::npos)
      tags.Fields.push_back(name);
  }
  for (size_t at = text.find(upperStart); at != std::string::npos && !tags.Others;
       at = text.find(upperStart, at + 1)) {
    const size_t after = at + upperStart.size();
    tags.Others = std::none_of(upperTags.begin(), upperTags.end(), [&](const std::string& tag) {
      return text.compare(after, tag.size(), tag) == 0;
    });
  }
  return tags;
}

}  // namespace

void TMerivo::GetFieldsList(TDataSet* dataSet, TStrings& list) {
  list.Clear();
  for (int i = 0; i < dataSet->FieldCount(); ++i)
    list.Add(dataSet->Fields(i)->FieldName());

  // Longest names first, so that a name is replaced before any name it begins with
  // (NAME2 before NAME), which matters when the postfix is empty.
  const int count = list.Count();
  // Each longer name found further on is swapped forward: NAME, ID, NAME2 becomes NAME2, ID, NAME
  // in the first round and NAME2, NAME, ID in the second.
  for (int i = 0; i < count - 1; ++i) {
    for (int j = i + 1; j < count; ++j) {
      std::string atI = list.Get(i);
      std::string atJ = list.Get(j);
      if (atJ.size() > atI.size()) {
        list.Put(i, atJ);
        list.Put(j, atI);
      }
    }
  }
}

void TMerivo::ParseDataset(TDataSet* dataSet, const std::string& tagStart,
                           const std::string& postfix, const std::string* scopeText) {
  if (!dataSet || !dataSet->Active() || dataSet->RecordCount() <= 0)
    return;
  const std::string upperStart = UpperCase(tagStart);
  const bool inStories = scopeText ? scopeText->find(upperStart) != std::string::npos
                                   : ScanFor(tagStart, TStoryScope::All);

  TStringList fields;
  GetFieldsList(dataSet, fields);
  // The fields whose tags are searched for, and whether a search for the tags left after
  // them (with a pattern, or naming no field) may find any. A value goes in marked, so no
  // tag appears that the text read before did not hold.
  std::vector<std::string> searched;
  for (int i = 0; i < fields.Count(); ++i)
    searched.push_back(fields.Get(i));
  bool tagsLeft = !postfix.empty();
  if (scopeText) {
    const TScopeTags tags = FieldTagsIn(*scopeText, upperStart, searched, UpperCase(postfix));
    searched = tags.Fields;
    tagsLeft = tagsLeft && tags.Others;
  }
  const TTagFill patterned = [&](const std::string& inner) {
    return FieldPatternValue(*dataSet, tagStart, inner, FFormatSettings);
  };
  const TTagFill patternedProperty = [&](const std::string& inner) {
    std::optional<std::string> value = patterned(inner);
    if (value)
      *value = FilledProperty(*value);
    return value;
  };
  FillProperties([&](const std::string& text) {
    if (UpperCase(text).find(upperStart) == std::string::npos)
      return text;
    std::string filled = text;
    for (int i = 0; i < fields.Count(); ++i) {
      const std::string name = fields.Get(i);
      filled = ReplaceUpStr(filled, tagStart + name + postfix,
                            FilledProperty(dataSet->FieldByName(name)->AsString()));
    }
    return FillTagsInText(filled, tagStart, postfix, patternedProperty);
  });

  if (inStories) {
    ForEachStory([&](const TReportStory& story) {
      for (const std::string& name : searched)
        ReplaceCurSelection(tagStart + name + postfix, dataSet->FieldByName(name)->AsString());
      // What is left of the dataset's tags: those with a pattern, and those naming no field.
      if (tagsLeft && FindCurSelection(tagStart)) {
        story.Select();
        ForEachTagIn(story, tagStart, [&](const std::string& inner) {
          const std::optional<std::string> value = patterned(inner);
          if (value)
            FWordApp.Get("Selection").Put("Text", FilledText(tagStart + inner + postfix, *value));
          return value.has_value();
        });
      }
    });
  }

  const std::string names = tagStart.substr(std::min(tagStart.size(), FMarks->Prefix.size()));
  const TImageResolver resolve = [&](const std::string& name) -> std::optional<TImageValue> {
    if (name.size() <= names.size())
      return std::nullopt;
    const TField* field = dataSet->FindField(name.substr(names.size()));
    if (!field)
      return std::nullopt;
    const std::string value = field->AsString();
    return TImageValue{"field " + names + field->FieldName(), value,
                       field->DataType() == TFieldType::ftBlob || LooksLikeImage(value)};
  };
  ParseImages(names, resolve);
  ParseRichValues(names, resolve);
}

}  // namespace merivo
