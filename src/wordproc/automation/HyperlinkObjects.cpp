/*
 * Lets a client count, fetch, add and edit hyperlinks, each of which begins with a mark item in a
 * paragraph whose XML carries the address. The collection stores no links and looks them up again
 * at each call, over its span or the whole story. A hyperlink object keeps only the place of its
 * start mark, so its members first go through Start to make sure that a link mark still stands
 * there. An edit swaps that one item for another with changed XML and marks the document changed.
 */
#include <merivo/wordproc/automation/HyperlinkObjects.h>

#include <merivo/wordproc/automation/RangeObject.h>
#include <merivo/wordproc/automation/WordObject.h>
#include <merivo/wordproc/edit/Hyperlinks.h>
#include <merivo/wordproc/edit/TextEdit.h>

namespace merivo::wordproc {

namespace {

// Where a paragraph's item stands among its characters.
size_t OffsetOfItem(const TParagraph& paragraph, size_t index) {
  size_t offset = 0;
  const auto items = paragraph.Items();
  // Both bounds are tested, so an index past the last item gives the length of the whole
  // paragraph. With items of length 4, 0 and 6, index 2 gives offset 4.
  for (size_t i = 0; i < index && i < items.size(); ++i)
    offset += ItemLength(items[i]);
  return offset;
}

class THyperlinkObject : public TWordObject {
 public:
  THyperlinkObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
                   TLinkPlace link)
      : TWordObject(Class(), std::move(instance), std::move(document)), FLink(std::move(link)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Hyperlink");
      c.DefineGet("Address", 0, 0, Bind(&THyperlinkObject::GetAddress));
      c.DefinePut("Address", 0, Bind(&THyperlinkObject::PutAddress));
      c.DefineGet("SubAddress", 0, 0, Bind(&THyperlinkObject::GetSubAddress));
      c.DefinePut("SubAddress", 0, Bind(&THyperlinkObject::PutSubAddress));
      c.DefineGet("TextToDisplay", 0, 0, Bind(&THyperlinkObject::TextToDisplay));
      c.DefineGet("Range", 0, 0, Bind(&THyperlinkObject::Range));
      return c;
    }();
    return members;
  }

  // The link's start mark, checked to be still in the document.
  const TInline& Start(const TAutoArgs& args) const {
    const TParagraph& paragraph = *FLink.Paragraph;
    const TStory* story = paragraph.Story();
    // The order of the tests matters: the story is checked for null before it is asked for its
    // document, and the index is checked before the item is read. Members that use FLink rely on
    // all of them having passed.
    if (!paragraph.IsAttached() || !story || story->Document() != &FDocument->Model() ||
        FLink.Item >= paragraph.Items().size() || !IsLinkStart(paragraph.Items()[FLink.Item])) {
      args.Fail("the hyperlink has been deleted");
    }
    return paragraph.Items()[FLink.Item];
  }

  // Gives the start mark other XML.
  void SetStart(const TAutoArgs& args, std::string xml) {
    // Called for its check alone; the mark it returns is about to be replaced.
    Start(args);
    // One item takes the place of one, so the indexes of the items after it do not shift and FLink
    // still points at the mark for the next call.
    FLink.Paragraph->ReplaceItems(FLink.Item, FLink.Item + 1,
                                  {TInline{TInlineKind::Mark, {}, {}, std::move(xml)}});
    FDocument->Changed();
  }

  OleVariant GetAddress(const TAutoArgs& args) { return LinkAddress(Start(args).Xml().Str()); }
  OleVariant GetSubAddress(const TAutoArgs& args) {
    return LinkSubAddress(Start(args).Xml().Str());
  }

  // A new address: the link no longer names the relationship it was read with.
  OleVariant PutAddress(const TAutoArgs& args) {
    // The relationship id is dealt with first and the address is then put into that result, so
    // both changes reach the paragraph in a single replacement.
    const std::string xml = WithAttribute(Start(args).Xml().Str(), "r:id", "");
    SetStart(args, WithAttribute(xml, kLinkAddress, args.Str(0)));
    return {};
  }

  OleVariant PutSubAddress(const TAutoArgs& args) {
    // The new XML is complete before SetStart runs, since SetStart replaces the item it is read
    // from.
    SetStart(args, WithAttribute(Start(args).Xml().Str(), "w:anchor", args.Str(0)));
    return {};
  }

  OleVariant TextToDisplay(const TAutoArgs& args) {
    // LinkText is given only the place, so the check that the link still exists has to be made
    // here.
    Start(args);
    return LinkText(FLink);
  }

  // The link's text, from its start mark to its end.
  OleVariant Range(const TAutoArgs& args) {
    Start(args);
    const TParagraph& paragraph = *FLink.Paragraph;
    const size_t first = OffsetOfItem(paragraph, FLink.Item);
    // Measured with InsertedLength and not with the string's size, which counts bytes. A mark at
    // offset 12 whose text takes up 5 positions gives a range from 12 to 17.
    const size_t last = first + InsertedLength(LinkText(FLink));
    // The paragraph gives a plain pointer to its story, while the range needs a shared one. Start
    // has already made sure that it is not null.
    TNodePtr<TStory> story = StaticPointerCast<TStory>(paragraph.Story()->Shared());
    return DispatchPtr(std::make_shared<TRangeObject>(FInstance, FDocument, story,
                                                      TAnchor{paragraph.Shared(), first},
                                                      TAnchor{paragraph.Shared(), last}));
  }

  TLinkPlace FLink;
};

class THyperlinksObject : public TStorySpanObject {
 public:
  THyperlinksObject(std::shared_ptr<TWordInstance> instance,
                    std::shared_ptr<TOpenDocument> document, TNodePtr<TStory> story,
                    std::optional<std::pair<TAnchor, TAnchor>> span)
      : TStorySpanObject(Class(), std::move(instance), std::move(document), std::move(story),
                         std::move(span)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Hyperlinks");
      c.DefineGet("Count", 0, 0, Bind(&THyperlinksObject::Count));
      c.DefineGet("Item", 1, 1, Bind(&THyperlinksObject::Item));
      c.DefineGet("Add", 2, 6, Bind(&THyperlinksObject::Add));
      return c;
    }();
    return members;
  }

  std::vector<TLinkPlace> Links(const TAutoArgs& args) const {
    TStory& story = Story(args);
    // A given span wins over the story; without one the search runs from the story's start to its
    // end.
    if (FSpan)
      return LinksBetween(FSpan->first, FSpan->second);
    return LinksBetween(StartOf(story), EndOf(story));
  }

  OleVariant Count(const TAutoArgs& args) { return static_cast<int64_t>(Links(args).size()); }

  OleVariant Item(const TAutoArgs& args) {
    const std::vector<TLinkPlace> links = Links(args);
    const int64_t index = args.Int(0);
    // Numbers start at 1 and refer to the links as they are at this call. With three links, 1
    // gives the first and 3 the last, while 0 and 4 fail.
    if (index < 1 || index > static_cast<int64_t>(links.size()))
      args.Fail("the collection has no item " + std::to_string(index));
    return DispatchPtr(std::make_shared<THyperlinkObject>(FInstance, FDocument,
                                                          links[static_cast<size_t>(index - 1)]));
  }

  // Add(Anchor, Address, SubAddress, ScreenTip, TextToDisplay, Target): the anchor's text
  // (a range of any story of the document) becomes a hyperlink, or TextToDisplay in its
  // place; without either the address is shown. A target frame is not supported.
  OleVariant Add(const TAutoArgs& args) {
    auto range = std::dynamic_pointer_cast<TRangeObject>(args.Obj(0));
    // The cast gives null for an object of another kind. The document is compared as well, because
    // anchors from another open document would put the link into that one.
    if (!range || range->Document() != FDocument)
      args.Fail("the anchor is not a range of this document");
    if (args.Has(5))
      args.Unsupported(5);
    const TRangeObject::TSpan span = range->Span("Add");
    const std::string address = args.Str(1);
    std::string text = args.StrOr(4, "");
    // The shown text is chosen in order: TextToDisplay, the anchor's own text, the address. An
    // empty range with the address a.html and no text therefore shows a.html.
    if (text.empty())
      text = TextBetween(span.Start, span.End);
    if (text.empty())
      text = address;
    TAnchor start;
    // AddLink reports through start where the link now stands. The lookup below uses that, since
    // the span's anchors were taken before the text changed.
    AddLink(span.Start, span.End, text, address, start);
    FDocument->Changed();
    // Replacing the anchor's text may have left the selection pointing outside the story, so it is
    // put right before anything else uses it.
    FDocument->CheckSelection();
    std::vector<TLinkPlace> links = LinksBetween(start, start);
    // No link at the place reported means that none could be made there, and there is no mark to
    // go on with.
    if (links.empty())
      args.Fail("the hyperlink cannot stand there");
    TLinkPlace& link = links.front();
    const std::string& xml = link.Paragraph->Items()[link.Item].Xml().Str();
    // AddLink takes only text and address, so the sub-address and the screen tip are added to the
    // finished mark in this second step.
    std::string changed = WithAttribute(xml, "w:anchor", args.StrOr(2, ""));
    changed = WithAttribute(changed, "w:tooltip", args.StrOr(3, ""));
    // xml is a reference to the old mark's text, so changed had to be built in full before this.
    // The index stays right for the object returned below.
    link.Paragraph->ReplaceItems(link.Item, link.Item + 1,
                                 {TInline{TInlineKind::Mark, {}, {}, std::move(changed)}});
    return DispatchPtr(std::make_shared<THyperlinkObject>(FInstance, FDocument, link));
  }
};

}  // namespace

DispatchPtr NewHyperlinksObject(std::shared_ptr<TWordInstance> instance,
                                std::shared_ptr<TOpenDocument> document, TNodePtr<TStory> story,
                                std::optional<std::pair<TAnchor, TAnchor>> span) {
  return std::make_shared<THyperlinksObject>(std::move(instance), std::move(document),
                                             std::move(story), std::move(span));
}

}  // namespace merivo::wordproc
