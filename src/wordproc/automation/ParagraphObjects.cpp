/*
 * Finds the paragraphs that a span of a story touches and offers them to automation clients as a
 * collection. ParagraphsBetween does the finding by walking the story's leaves, and other code can
 * call it directly. The collection keeps the two anchors, runs that walk at the first Count or
 * Item, and answers from the stored result afterwards.
 */
#include <merivo/wordproc/automation/ParagraphObjects.h>

#include <merivo/wordproc/automation/RangeObject.h>
#include <merivo/wordproc/automation/WordObject.h>

namespace merivo::wordproc {

namespace {

class TParagraphObject : public TWordObject {
 public:
  TParagraphObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
                   TNodePtr<TParagraph> paragraph)
      : TWordObject(Class(), std::move(instance), std::move(document)),
        FParagraph(std::move(paragraph)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Paragraph");
      c.DefineGet("Range", 0, 0, Bind(&TParagraphObject::Range));
      return c;
    }();
    return members;
  }

  OleVariant Range(const TAutoArgs& args) {
    // The object keeps its paragraph alive after an edit has taken it out of the document, so
    // attachment is tested on each call.
    if (!FParagraph->IsAttached())
      args.Fail("the paragraph has been deleted");
    return NewNodeRange(FInstance, FDocument, *FParagraph);
  }

  TNodePtr<TParagraph> FParagraph;
};

class TParagraphsObject : public TWordObject {
 public:
  TParagraphsObject(std::shared_ptr<TWordInstance> instance,
                    std::shared_ptr<TOpenDocument> document, TNodePtr<TStory> story, TAnchor start,
                    TAnchor end)
      : TWordObject(Class(), std::move(instance), std::move(document)),
        FStory(std::move(story)),
        FStart(std::move(start)),
        FEnd(std::move(end)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Paragraphs");
      c.DefineGet("Count", 0, 0, Bind(&TParagraphsObject::Count));
      c.DefineGet("Item", 1, 1, Bind(&TParagraphsObject::Item));
      return c;
    }();
    return members;
  }

  // Walks the span once and keeps the result, so Count and the Item calls of a loop agree with
  // each other even if the document is edited in between. FFound is a flag of its own because an
  // empty vector could also be a finished result.
  const std::vector<TNodePtr<TParagraph>>& Found() {
    if (!FFound) {
      FParagraphs = ParagraphsBetween(*FStory, FStart, FEnd);
      FFound = true;
    }
    return FParagraphs;
  }

  OleVariant Count(const TAutoArgs&) { return static_cast<int64_t>(Found().size()); }

  OleVariant Item(const TAutoArgs& args) {
    const std::vector<TNodePtr<TParagraph>>& paragraphs = Found();
    const int64_t index = args.Int(0);
    if (index < 1 || index > static_cast<int64_t>(paragraphs.size()))
      args.Fail("the collection has no item " + std::to_string(index));
    return DispatchPtr(std::make_shared<TParagraphObject>(
        FInstance, FDocument, paragraphs[static_cast<size_t>(index - 1)]));
  }

  TNodePtr<TStory> FStory;
  TAnchor FStart;
  TAnchor FEnd;
  bool FFound = false;
  std::vector<TNodePtr<TParagraph>> FParagraphs;
};

}  // namespace

std::vector<TNodePtr<TParagraph>> ParagraphsBetween(const TStory& story, const TAnchor& startIn,
                                                    const TAnchor& end) {
  std::vector<TNodePtr<TParagraph>> paragraphs;
  const TAnchor start = Normalized(startIn);
  const size_t from = AbsolutePosition(start);
  const size_t to = AbsolutePosition(end);
  // The end is exclusive, so the last leaf is the one holding position to - 1. For a span from 10
  // to 15 that is position 14: a paragraph that begins at 15 stays out. An empty or reversed span
  // stops at the start's own leaf, which also avoids computing to - 1 when to is 0.
  const TNode* last = to > from ? AnchorWithin(story, to - 1).Leaf.get() : start.Leaf.get();
  for (const TNode* leaf = start.Leaf.get(); leaf; leaf = NextLeaf(*leaf)) {
    // Leaves of other kinds are stepped over, though one of them can still be the last leaf and
    // end the walk.
    if (leaf->Kind() == TNodeKind::Paragraph)
      paragraphs.push_back(StaticPointerCast<TParagraph>(leaf->Shared()));
    if (leaf == last)
      break;
  }
  return paragraphs;
}

DispatchPtr NewParagraphsObject(std::shared_ptr<TWordInstance> instance,
                                std::shared_ptr<TOpenDocument> document, TNodePtr<TStory> story,
                                TAnchor start, TAnchor end) {
  return std::make_shared<TParagraphsObject>(std::move(instance), std::move(document),
                                             std::move(story), std::move(start), std::move(end));
}

}  // namespace merivo::wordproc
