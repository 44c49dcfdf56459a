#include <merivo/api/DocumentStats.h>

#include <merivo/core/Stories.h>
#include <merivo/tags/TagSpans.h>

namespace merivo {

namespace {

// The text of each story the tag steps search, in their order: the text boxes, the body,
// the headers and footers, the notes and the comments.
std::vector<std::string> StoryTexts(const OleVariant& wordApp, const OleVariant& wordDoc) {
  std::vector<std::string> stories;
  ForEachStory(wordDoc, TStoryScope::All, false, [&](const TReportStory&) {
    stories.push_back(wordApp.Get("Selection").Get("Text").AsString());
    return true;
  });
  return stories;
}

}  // namespace

TDocumentStats ReadDocumentStats(const OleVariant& wordApp, const OleVariant& wordDoc,
                                 const std::string& tagPrefix) {
  TDocumentStats stats;
  for (const std::string& story : StoryTexts(wordApp, wordDoc))
    stats.Tags += PrefixCount(story, tagPrefix);
  ReadTableStats(wordDoc, stats);
  return stats;
}

void ReadTableStats(const OleVariant& wordDoc, TDocumentStats& stats) {
  const OleVariant tables = wordDoc.Get("Tables");
  stats.Tables = static_cast<int>(tables.Get("Count").AsInteger());
  for (int i = 1; i <= stats.Tables; ++i) {
    stats.Rows += static_cast<int>(tables.Call("Item", {i}).Get("Rows").Get("Count").AsInteger());
  }
}

}  // namespace merivo
