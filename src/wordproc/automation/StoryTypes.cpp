/*
 * Maps the numeric story types of automation to the stories of a document and back. A caller walks
 * a type by taking FirstStoryOfType and feeding each result to NextStoryOfType until it gives
 * none. The returned reference is the whole state of that walk: for headers and footers its
 * section says where to resume, for text boxes the story itself is looked up again. RefOfStory
 * goes the other way, from a story to its type and section.
 */
#include <merivo/wordproc/automation/StoryTypes.h>

#include <algorithm>

#include <merivo/wordproc/model/Notes.h>

namespace merivo::wordproc {

namespace {

// A header or footer story type's kind and type.
struct THeaderFooterStory {
  int64_t StoryType;
  bool Footer;
  THeaderFooterType Type;
};
constexpr THeaderFooterStory kHeaderFooterStories[] = {
    {6, false, THeaderFooterType::EvenPages},  {7, false, THeaderFooterType::Primary},
    {8, true, THeaderFooterType::EvenPages},   {9, true, THeaderFooterType::Primary},
    {10, false, THeaderFooterType::FirstPage}, {11, true, THeaderFooterType::FirstPage},
};

const THeaderFooterStory* HeaderFooterStory(int64_t type) {
  for (const THeaderFooterStory& story : kHeaderFooterStories) {
    if (story.StoryType == type)
      return &story;
  }
  return nullptr;
}

// The text boxes of the main story in order, the items of groups in their place.
std::vector<TShape*> TextBoxes(const TDocument& document) {
  std::vector<TShape*> boxes;
  for (TShape* shape : document.Shapes()) {
    if (shape->HasText())
      boxes.push_back(shape);
    for (const auto& item : shape->Items())
      boxes.push_back(item.get());
  }
  return boxes;
}

TNodePtr<TStory> SharedOf(TStory* story) {
  return TNodePtr<TStory>(story);
}

// Meant for 2, 3 and 4 only: a type that is neither footnotes nor endnotes comes out as comments,
// so the caller tests the range first.
TStoryKind NotesKind(int64_t type) {
  return type == wdFootnotesStory  ? TStoryKind::Footnotes
         : type == wdEndnotesStory ? TStoryKind::Endnotes
                                   : TStoryKind::Comments;
}

// The header or footer of a type from section `from` on that no earlier section shows.
std::optional<TStoryRef> HeaderFooterFrom(const TDocument& document, int64_t type, size_t from) {
  // The lookup result is dereferenced unchecked, so callers must have found the type in the table
  // beforehand.
  const THeaderFooterStory& kind = *HeaderFooterStory(type);
  const auto& sections = SectionPropsOf(document);
  for (size_t i = from; i < sections.size(); ++i) {
    TStory* story = HeaderFooterOf(document, sections, i, kind.Footer, kind.Type);
    if (!story)
      continue;
    // Sections can share one story, so it is compared by address with all sections from 0, not
    // from `from`, because stories met in earlier calls lie before that. When sections 0 and 1
    // show one story and section 2 another, a start at 1 skips section 1 and returns section 2.
    bool earlier = false;
    for (size_t j = 0; j < i && !earlier; ++j)
      earlier = HeaderFooterOf(document, sections, j, kind.Footer, kind.Type) == story;
    if (!earlier)
      return TStoryRef{SharedOf(story), type, i};
  }
  return std::nullopt;
}

}  // namespace

int64_t HeaderFooterStoryType(bool footer, THeaderFooterType type) {
  for (const THeaderFooterStory& story : kHeaderFooterStories) {
    if (story.Footer == footer && story.Type == type)
      return story.StoryType;
  }
  return wdMainTextStory;
}

std::optional<TStoryRef> FirstStoryOfType(const TDocument& document, int64_t type) {
  if (type == wdMainTextStory)
    return TStoryRef{document.MainPtr(), type, 0};
  // Works as a range test because the three note types are the consecutive numbers 2 to 4.
  if (type >= wdFootnotesStory && type <= wdCommentsStory) {
    TStory* notes = document.Others().Notes(NotesKind(type));
    if (!notes || EntryCount(*notes) == 0)
      return std::nullopt;
    return TStoryRef{SharedOf(notes), type, 0};
  }
  if (type == wdTextFrameStory) {
    const std::vector<TShape*> boxes = TextBoxes(document);
    if (boxes.empty())
      return std::nullopt;
    return TStoryRef{boxes.front()->StoryPtr(), type, 0};
  }
  if (!HeaderFooterStory(type))
    return std::nullopt;
  return HeaderFooterFrom(document, type, 0);
}

std::optional<TStoryRef> NextStoryOfType(const TDocument& document, const TStoryRef& story) {
  if (story.Type == wdTextFrameStory) {
    const std::vector<TShape*> boxes = TextBoxes(document);
    // The current box is found by its story's address in a fresh list, so boxes added or removed
    // since the last step are taken into account; if the box itself is gone, the walk ends.
    const auto it = std::find_if(boxes.begin(), boxes.end(),
                                 [&](TShape* box) { return &box->Story() == story.Story.get(); });
    if (it == boxes.end() || it + 1 == boxes.end())
      return std::nullopt;
    return TStoryRef{(*(it + 1))->StoryPtr(), story.Type, 0};
  }
  if (!HeaderFooterStory(story.Type))
    return std::nullopt;
  return HeaderFooterFrom(document, story.Type, story.Section + 1);
}

TStoryRef RefOfStory(const TDocument& document, TNodePtr<TStory> story) {
  switch (story->Kind()) {
    case TStoryKind::Main:
      return {std::move(story), wdMainTextStory, 0};
    case TStoryKind::Shape:
      return {std::move(story), wdTextFrameStory, 0};
    case TStoryKind::Footnotes:
      return {std::move(story), wdFootnotesStory, 0};
    case TStoryKind::Endnotes:
      return {std::move(story), wdEndnotesStory, 0};
    case TStoryKind::Comments:
      return {std::move(story), wdCommentsStory, 0};
    case TStoryKind::Header:
    case TStoryKind::Footer:
      break;
  }
  const bool footer = story->Kind() == TStoryKind::Footer;
  const auto& sections = SectionPropsOf(document);
  // The first match wins, and within a section primary is tried before first page and even pages,
  // so a story shown in several places gets one settled answer.
  for (size_t i = 0; i < sections.size(); ++i) {
    for (THeaderFooterType type :
         {THeaderFooterType::Primary, THeaderFooterType::FirstPage, THeaderFooterType::EvenPages}) {
      if (HeaderFooterOf(document, sections, i, footer, type) == story.get())
        return {std::move(story), HeaderFooterStoryType(footer, type), i};
    }
  }
  // A header or footer that no section shows still gets an answer: the primary type and section 0.
  return {std::move(story), HeaderFooterStoryType(footer, THeaderFooterType::Primary), 0};
}

}  // namespace merivo::wordproc
