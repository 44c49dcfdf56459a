#include <algorithm>
#include <utility>

#include <merivo/core/Merivo.h>
#include <merivo/data/PatternTags.h>
#include <merivo/framework/Graphics.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/tags/MerivoPerfom.h>

namespace merivo {

void TMerivo::GetFieldsList(TDataSet* dataSet, TStrings& list) {
  list.Clear();
  for (int i = 0; i < dataSet->FieldCount(); ++i)
    list.Add(dataSet->Fields(i)->FieldName());

  // Longest names first, so that a name is replaced before any name it begins with
  // (NAME2 before NAME), which matters when the postfix is empty.
  const int count = list.Count();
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
                           const std::string& postfix) {
  if (!dataSet || !dataSet->Active() || dataSet->RecordCount() <= 0)
    return;
  const bool inStories = ScanFor(tagStart, TStoryScope::All);

  TStringList fields;
  GetFieldsList(dataSet, fields);

  const std::string upperStart = UpperCase(tagStart);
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
      for (int i = 0; i < fields.Count(); ++i) {
        const std::string name = fields.Get(i);
        ReplaceCurSelection(tagStart + name + postfix, dataSet->FieldByName(name)->AsString());
      }
      // What is left of the dataset's tags: those with a pattern, and those naming no field.
      if (!postfix.empty() && FindCurSelection(tagStart)) {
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
