// Tags a repetition left for its record: a value refused for one record (a link to a
// scheme that may not be one, a picture that cannot be read) keeps its tag, and a later
// pass of the same dataset, standing on another record, must not fill it with that
// record's value. So the tag's opening mark (in the text, a hyperlink's address or a
// placeholder picture's description or title) is held under a mark no template writes
// until the dataset step is done, then given back.
#include <merivo/core/Merivo.h>
#include <merivo/core/WordConst.h>
#include <merivo/data/PicturePlaceholders.h>
#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

// As many characters of the Unicode private use area as the prefix has characters, so
// that holding a mark moves no place in the story.
std::string HeldMark(const std::string& prefix) {
  std::string mark;
  for (size_t i = 0; i < Utf8Length(prefix); ++i)
    mark += Utf8Char(i == 0 ? 0xF8E0 : 0xF8E1);
  return mark;
}

}  // namespace

bool TMerivo::HoldUnlessPut(bool put) {
  if (put || !FScope || FMarks->Prefix.empty())
    return put;
  const OleVariant selection = FWordApp.Get("Selection");
  const int64_t start = selection.Get("Start").AsInteger();
  selection.Put("End", start + static_cast<int64_t>(Utf8Length(FMarks->Prefix)));
  selection.Put("Text", HeldMark(FMarks->Prefix));
  FHeldTags = true;
  return false;
}

void TMerivo::HoldLinkAddress(const OleVariant& link) {
  if (!FScope || FMarks->Prefix.empty())
    return;
  link.Put("Address", HeldMark(FMarks->Prefix) + link.Get("Address").AsString());
  FHeldTags = true;
}

void TMerivo::HoldPlaceholder(const OleVariant& picture) {
  if (!FScope || FMarks->Prefix.empty())
    return;
  for (const char* text : kPlaceholderTexts) {
    std::string written = picture.Get(text).AsString();
    const size_t at = written.find(FMarks->Prefix);
    if (at != std::string::npos && PlaceholderName(written, *FMarks)) {
      picture.Put(text, written.replace(at, FMarks->Prefix.size(), HeldMark(FMarks->Prefix)));
      FHeldTags = true;
    }
  }
}

void TMerivo::RestoreHeldTags() {
  if (!FHeldTags)
    return;
  const std::string mark = HeldMark(FMarks->Prefix);
  // The marks go back as the template's own text, not as a value filled in.
  ForEachStory([&](const TReportStory&) {
    FindInScope(mark, wdFindContinue, FMarks->Prefix, wdReplaceAll);
  });
  WalkEveryStory([&] {
    const OleVariant links = FWordApp.Get("Selection").Get("Range").Get("Hyperlinks");
    const int64_t count = links.Get("Count").AsInteger();
    for (int64_t i = 1; i <= count; ++i) {
      const OleVariant link = links.Call("Item", {i});
      const std::string address = link.Get("Address").AsString();
      if (address.compare(0, mark.size(), mark) == 0)
        link.Put("Address", address.substr(mark.size()));
    }
    for (const OleVariant& picture : StoryPictures(FWordApp)) {
      for (const char* text : kPlaceholderTexts) {
        std::string written = picture.Get(text).AsString();
        const size_t at = written.find(mark);
        if (at != std::string::npos)
          picture.Put(text, written.replace(at, mark.size(), FMarks->Prefix));
      }
    }
  });
  FHeldTags = false;
}

}  // namespace merivo
