#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <merivo/wordproc/model/Document.h>
#include <merivo/wordproc/model/Sections.h>

namespace merivo::wordproc {

// The story types of automation (WdStoryType).
inline constexpr int64_t wdMainTextStory = 1;
inline constexpr int64_t wdFootnotesStory = 2;
inline constexpr int64_t wdEndnotesStory = 3;
inline constexpr int64_t wdCommentsStory = 4;
inline constexpr int64_t wdTextFrameStory = 5;
inline constexpr int64_t wdFirstPageFooterStory = 11;

// A story with the type it is reached by and, for a header or footer, the section
// (from 0) it is reached from.
struct TStoryRef {
  TNodePtr<TStory> Story;
  int64_t Type = wdMainTextStory;
  size_t Section = 0;
};

// The story type of a section's header (footer when footer) of a type.
int64_t HeaderFooterStoryType(bool footer, THeaderFooterType type);

// The first story of a type: for headers and footers that of the first section that
// shows one, for text frames the first text box of the main story; none when the
// document holds no story of that type.
std::optional<TStoryRef> FirstStoryOfType(const TDocument& document, int64_t type);
// The next story of the same type: the header or footer of a later section that is not
// one already met, the next text box; none after the last.
std::optional<TStoryRef> NextStoryOfType(const TDocument& document, const TStoryRef& story);
// How a story is reached: its type (for a header or footer, by the first section that
// shows it).
TStoryRef RefOfStory(const TDocument& document, TNodePtr<TStory> story);

}  // namespace merivo::wordproc
