#include <string>

#include <merivo/core/Merivo.h>

namespace merivo {

void TMerivo::ParseFoundTags() {
  if (!FOnTag)
    return;

  ForEachStory([&](const TReportStory&) { xParseFoundTags(); });
}

void TMerivo::xParseFoundTags() {
  // Each pass takes one tag's marks away and writes the handler's answer in place of
  // its name; the insertion point then stands after the answer, so the search goes on
  // behind it and an answer that looks like a tag is not offered again. What holds the
  // text of a value is no tag: its marks go back and the search goes on after it.
  while (SelectText(FMarks->Prefix, FMarks->Postfix)) {
    if (!FOnTag)
      return;
    std::string tagValue = FWordApp.Get("Selection").Get("Text").AsString();
    if (FValueMarks.HoldsValue(tagValue)) {
      FWordApp.Get("Selection").Put("Text", FMarks->Prefix + tagValue + FMarks->Postfix);
      continue;
    }
    FOnTag(this, tagValue);
    FWordApp.Get("Selection").Put("Text", FValueMarks.Inert(tagValue));
  }
}

}  // namespace merivo
