#include <merivo/api/DocumentStats.h>

#include <merivo/core/Stories.h>
#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

int CountOf(const std::string& text, const std::string& pattern) {
  if (pattern.empty())
    return 0;
  const std::string upperText = UpperCase(text);
  const std::string upperPattern = UpperCase(pattern);
  int count = 0;
  for (size_t at = upperText.find(upperPattern); at != std::string::npos;
       at = upperText.find(upperPattern, at + upperPattern.size())) {
    ++count;
  }
  return count;
}

}  // namespace

std::vector<std::string> StoryTexts(const OleVariant& wordApp, const OleVariant& wordDoc) {
  std::vector<std::string> stories;
  ForEachStory(wordDoc, TStoryScope::All, false, [&](const TReportStory&) {
    stories.push_back(wordApp.Get("Selection").Get("Text").AsString());
    return true;
  });
  return stories;
}

TDocumentStats ReadDocumentStats(const OleVariant& wordApp, const OleVariant& wordDoc,
                                 const std::string& tagPrefix) {
  TDocumentStats stats;
  for (const std::string& story : StoryTexts(wordApp, wordDoc))
    stats.Tags += CountOf(story, tagPrefix);
  const OleVariant tables = wordDoc.Get("Tables");
  stats.Tables = static_cast<int>(tables.Get("Count").AsInteger());
  for (int i = 1; i <= stats.Tables; ++i) {
    stats.Rows += static_cast<int>(tables.Call("Item", {i}).Get("Rows").Get("Count").AsInteger());
  }
  return stats;
}

}  // namespace merivo
