/*
 * Runs the passes of TMerivo over stories, either all that matter or the one set by InScope.
 * FScope limits the passes and FStory names the story at work; both are put back when a pass ends
 * or throws.
 */
#include <merivo/core/Merivo.h>
#include <merivo/core/TextProperties.h>

namespace merivo {

namespace {

// Sets the story at work for as long as it lives.
class TCurrentStory {
 public:
  TCurrentStory(const TReportStory*& current, const TReportStory& story)
      : FCurrent(current), FBefore(current) {
    // The address is kept, so the story must outlive this object.
    FCurrent = &story;
  }
  ~TCurrentStory() { FCurrent = FBefore; }
  TCurrentStory(const TCurrentStory&) = delete;
  TCurrentStory& operator=(const TCurrentStory&) = delete;

 private:
  const TReportStory*& FCurrent;
  const TReportStory* FBefore;
};

}  // namespace

void TMerivo::InScope(const TReportStory& scope, const std::function<void()>& pass) {
  // The earlier scope is kept so that calls can nest.
  const TReportStory* before = FScope;
  FScope = &scope;
  try {
    TCurrentStory current(FStory, scope);
    pass();
  } catch (...) {
    FScope = before;
    throw;
  }
  FScope = before;
}

void TMerivo::ForEachStory(const std::function<void(const TReportStory&)>& pass) {
  if (FScope) {
    FScope->Select();
    pass(*FScope);
    return;
  }
  merivo::ForEachStory(FWordDoc, TStoryScope::All, false, [&](const TReportStory& story) {
    // Stories outside the body scope cost a search first and are passed over when they hold no
    // marks.
    if (story.InBodyScope() || StoryHoldsMarks(story)) {
      TCurrentStory current(FStory, story);
      pass(story);
    }
    return true;
  });
}

bool TMerivo::StoryHoldsMarks(const TReportStory& story) {
  for (const std::string& mark : {FMarks->Prefix, std::string("%")}) {
    // An empty prefix can stand anywhere.
    if (mark.empty())
      return true;
    if (FindCurSelection(mark)) {
      // The search moved the selection to its hit, and the pass expects the whole story.
      story.Select();
      return true;
    }
  }
  return false;
}

void TMerivo::FillProperties(const std::function<std::string(const std::string&)>& fill) {
  // Properties belong to no story, so a pass limited to one leaves them alone.
  if (FScope)
    return;
  for (const OleVariant& property : TextProperties(FWordDoc)) {
    const std::string value = property.Get("Value").AsString();
    const std::string filled = fill(value);
    if (filled != value)
      property.Put("Value", filled);
  }
}

}  // namespace merivo
