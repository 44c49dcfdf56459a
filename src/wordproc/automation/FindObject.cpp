/*
 * Runs a find, with or without replacing, from the document's current selection and leaves the
 * selection on the result. Execute first checks its options, then takes one of three paths:
 * replace within the selection, replace through the whole story, or search forward for one hit.
 * The selection and the Found flag live in the open document, not here, so they outlast this
 * object. The replacing paths mark the document changed and collapse the selection only when
 * something was replaced.
 */
#include <merivo/wordproc/automation/Objects.h>
#include <merivo/wordproc/automation/WordObject.h>
#include <merivo/wordproc/edit/Search.h>
#include <merivo/wordproc/edit/TextEdit.h>

namespace merivo::wordproc {

namespace {

constexpr int64_t wdFindStop = 0;
constexpr int64_t wdFindContinue = 1;
constexpr int64_t wdFindAsk = 2;
constexpr int64_t wdReplaceNone = 0;
constexpr int64_t wdReplaceAll = 2;

// Execute's arguments by position.
enum TExecuteArg : size_t {
  // Counting starts at 0, so each name is the index of its argument; moving a name would make
  // Execute read the wrong one.
  FindText,
  MatchCase,
  MatchWholeWord,
  MatchWildcards,
  MatchSoundsLike,
  MatchAllWordForms,
  Forward,
  Wrap,
  Format,
  ReplaceWith,
  Replace,
  // Has to stay last: its value, 11, is the most arguments Execute accepts.
  ArgCount
};

class TFindObject : public TWordObject {
 public:
  TFindObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document)
      : TWordObject(Class(), std::move(instance), std::move(document)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Find");
      c.DefineGet("Execute", 1, ArgCount, Bind(&TFindObject::Execute));
      c.DefineGet("Found", 0, 0, Bind(&TFindObject::GetFound));
      return c;
    }();
    return members;
  }

  OleVariant GetFound(const TAutoArgs&) { return FDocument->Selection().Found; }

  // Plain, case-insensitive, forward search: the other matching options are refused.
  OleVariant Execute(const TAutoArgs& args) {
    const std::string text = args.Str(FindText);
    for (size_t flag :
         {MatchCase, MatchWholeWord, MatchWildcards, MatchSoundsLike, MatchAllWordForms, Format}) {
      // An option passed as false is treated like one left out; only true is refused.
      if (args.BoolOr(flag, false))
        args.Unsupported(flag);
    }
    if (!args.BoolOr(Forward, true))
      args.Unsupported(Forward);
    const int64_t wrap = args.IntOr(Wrap, wdFindStop);
    // wdFindAsk is accepted but asks nothing: below, only wdFindStop is told apart from the rest,
    // so it acts like wdFindContinue.
    if (wrap != wdFindStop && wrap != wdFindContinue && wrap != wdFindAsk)
      args.Unsupported(Wrap);
    const std::string replacement = args.StrOr(ReplaceWith, "");
    const int64_t replace = args.IntOr(Replace, wdReplaceNone);
    // Only 0 and 2 pass, so a request to replace a single hit, value 1, is refused.
    if (replace != wdReplaceNone && replace != wdReplaceAll)
      args.Unsupported(Replace);

    // Must come before the anchors are read: edits may have left them outside the story, in which
    // case the selection moves to the start of the main story.
    FDocument->CheckSelection();
    TSelectionState& state = FDocument->Selection();
    bool found = false;
    const bool collapsed = Normalized(state.Start) == Normalized(state.End);
    // Replacing stays inside the selection only if text is selected and wrap is wdFindStop. An
    // insertion point or another wrap value widens it to the whole story.
    if (replace == wdReplaceAll && wrap == wdFindStop && !collapsed) {
      found = ReplaceAllInSelection(text, replacement);
    } else if (replace == wdReplaceAll) {
      found = ReplaceAllInStory(text, replacement);
    } else {
      // Selected text limits the search to its end; at an insertion point there is no limit.
      std::optional<THit> hit = FindForward(state.Start, collapsed ? nullptr : &state.End, text);
      // The second try starts where the selection ends, so the part already searched is not
      // searched again.
      if (!hit && !collapsed && wrap != wdFindStop)
        hit = FindForward(state.End, nullptr, text);
      if (hit)
        FDocument->Select(hit->From, hit->To);
      found = hit.has_value();
    }
    // Written on all three paths, a miss included, so that Found does not keep the answer of an
    // earlier search.
    FDocument->Selection().Found = found;
    return found;
  }

  // Replaces every occurrence inside the selection, which is left collapsed at its start.
  bool ReplaceAllInSelection(const std::string& text, const std::string& replacement) {
    TSelectionState& state = FDocument->Selection();
    const TAnchor start = ReplaceAllBetween(state.Start, state.End, text, replacement);
    // An anchor without a leaf means that nothing was replaced, so the selection and the saved
    // flag stay as they are.
    if (!start.Leaf)
      return false;
    FDocument->Changed();
    FDocument->Collapse(start);
    return true;
  }

  // Replaces every occurrence in the selection's story; the selection is left collapsed
  // at its start, moved by the replacements before it. Without any, it stays as it was.
  bool ReplaceAllInStory(const std::string& text, const std::string& replacement) {
    TSelectionState& state = FDocument->Selection();
    // Kept as a number because the replacements can change the paragraphs the anchor points into.
    // With the selection at 20 and one earlier hit growing from 3 to 5 characters, it becomes 22
    // and is then turned back into an anchor.
    size_t start = AbsolutePosition(state.Start);
    if (ReplaceAll(*state.Story, text, replacement, start) == 0)
      return false;
    FDocument->Changed();
    FDocument->Collapse(AnchorWithin(*state.Story, start));
    return true;
  }
};

}  // namespace

DispatchPtr NewFindObject(std::shared_ptr<TWordInstance> instance,
                          std::shared_ptr<TOpenDocument> document) {
  return std::make_shared<TFindObject>(std::move(instance), std::move(document));
}

}  // namespace merivo::wordproc
