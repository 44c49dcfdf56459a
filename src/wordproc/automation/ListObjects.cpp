/*
 * Answers automation calls about the lists in a span of a story. NewListsObject groups the span's
 * list paragraphs by list instance as soon as it is called, and the collection hands out one list
 * object per group; NewListFormatObject keeps only the first instance id it meets. That id reaches
 * a client wrapped in a list template object, which ApplyListTemplate takes back and writes into
 * the properties XML of a list's paragraphs. Because the groups are fixed at creation, a list
 * checks that its paragraphs still stand in the story before it uses them.
 */
#include <merivo/wordproc/automation/ListObjects.h>

#include <optional>

#include <merivo/wordproc/automation/ParagraphObjects.h>
#include <merivo/wordproc/automation/RangeObject.h>
#include <merivo/wordproc/automation/WordObject.h>
#include <merivo/wordproc/model/XmlTags.h>

namespace merivo::wordproc {

namespace {

// The list instance of a paragraph's own numbering properties; none without one, or
// with 0, which switches numbering off.
std::optional<int64_t> ListIdOf(const TParagraph& paragraph) {
  const std::string_view props = paragraph.PropsXml();
  const std::string_view numPr = StartTag(props, "numPr");
  if (numPr.empty())
    return std::nullopt;
  const std::optional<int64_t> id = IntAttribute(StartTag(props, "numId"), "val");
  return id && *id != 0 ? id : std::nullopt;
}

// Replaces only the text between the quotes of numId's val attribute and leaves the rest of the
// properties XML as it was: with id 12, val="7" becomes val="12". Without a numId tag the
// paragraph is left alone, so this renumbers a list paragraph but never adds numbering to a plain
// one.
void SetListId(TParagraph& paragraph, int64_t id) {
  std::string props = paragraph.PropsXml();
  size_t at = 0;
  const std::string_view tag = StartTag(props, "numId", 0, &at);
  // The search starts at the numId tag itself, so that the val of an element before it, such as
  // the list level, is not the one overwritten.
  const size_t value = props.find("val=", at);
  if (tag.empty() || value == std::string::npos)
    return;
  // The value may stand in single or double quotes, so its end is found by the same character that
  // opened it. val= is 4 characters long, which puts the quote at 4 and the value at 5.
  const char quote = props[value + 4];
  const size_t close = props.find(quote, value + 5);
  props.replace(value + 5, close - value - 5, std::to_string(id));
  paragraph.SetPropsXml(std::move(props));
}

// The paragraphs of a span that belong to a list, in order, with the list of each.
template <class F>
void ForEachListParagraph(const TNodePtr<TStory>& story, const TAnchor& start, const TAnchor& end,
                          F f) {
  for (const TNodePtr<TParagraph>& paragraph : ParagraphsBetween(*story, start, end)) {
    if (const std::optional<int64_t> id = ListIdOf(*paragraph))
      f(*paragraph, *id);
  }
}

// Carries a list instance id out to the client and back into ApplyListTemplate. It defines no
// members of its own.
class TListTemplateObject : public TWordObject {
 public:
  TListTemplateObject(std::shared_ptr<TWordInstance> instance,
                      std::shared_ptr<TOpenDocument> document, int64_t listId)
      : TWordObject(Class(), std::move(instance), std::move(document)), FListId(listId) {}

  int64_t ListId() const { return FListId; }

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = TAutoClass("ListTemplate");
    return members;
  }

  int64_t FListId;
};

// The paragraphs that shared one instance id when the collection was built. FParagraphs is never
// empty, because TListsObject opens a group only to put a paragraph in it; Range relies on that
// for front and back.
class TListObject : public TWordObject {
 public:
  TListObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
              TNodePtr<TStory> story, std::vector<TNodePtr<TParagraph>> paragraphs)
      : TWordObject(Class(), std::move(instance), std::move(document)),
        FStory(std::move(story)),
        FParagraphs(std::move(paragraphs)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("List");
      c.DefineGet("Range", 0, 0, Bind(&TListObject::Range));
      c.DefineGet("ApplyListTemplate", 1, 3, Bind(&TListObject::ApplyListTemplate));
      return c;
    }();
    return members;
  }

  // A client can hold the list while the document is edited, so both methods run this first. One
  // paragraph removed, or now in another story, fails the whole call before anything is changed.
  void CheckParagraphs(const TAutoArgs& args) const {
    for (const auto& paragraph : FParagraphs) {
      if (paragraph->Story() != FStory.get() || !paragraph->IsAttached())
        args.Fail("the list's paragraphs have been deleted");
    }
  }

  // Spans from the start of the first paragraph to the end of the last, with whatever lies
  // between. For paragraphs of lists 4, 7, 4 in a row, the range of list 4 covers the one of list
  // 7 too.
  OleVariant Range(const TAutoArgs& args) {
    CheckParagraphs(args);
    return DispatchPtr(std::make_shared<TRangeObject>(
        FInstance, FDocument, FStory, StartOf(*FParagraphs.front()), EndOf(*FParagraphs.back())));
  }

  OleVariant ApplyListTemplate(const TAutoArgs& args) {
    CheckParagraphs(args);
    const auto listTemplate = std::dynamic_pointer_cast<TListTemplateObject>(args.Obj(0));
    if (!listTemplate)
      args.Fail("the value is not a list template");
    // The id is settled once, before the loop, so that after a restart the paragraphs share one
    // new instance; a call of AddRestart per paragraph would split them up. An omitted argument
    // counts as True.
    const int64_t id = args.BoolOr(1, true) ? listTemplate->ListId()
                                            : FDocument->Model()
                                                  .Others()
                                                  .Definitions()
                                                  .AddRestart(listTemplate->ListId())
                                                  .NumberingId;
    for (const auto& paragraph : FParagraphs)
      SetListId(*paragraph, id);
    FDocument->Changed();
    return {};
  }

  TNodePtr<TStory> FStory;
  std::vector<TNodePtr<TParagraph>> FParagraphs;
};

class TListsObject : public TWordObject {
 public:
  TListsObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
               TNodePtr<TStory> story, const TAnchor& start, const TAnchor& end)
      : TWordObject(Class(), std::move(instance), std::move(document)), FStory(std::move(story)) {
    // Groups are kept in order of first appearance, and an interruption does not split a list: ids
    // 4, 7, 4 give FIds {4, 7}, with two paragraphs in the first group and one in the second.
    ForEachListParagraph(FStory, start, end, [&](TParagraph& paragraph, int64_t id) {
      size_t list = 0;
      while (list < FIds.size() && FIds[list] != id)
        ++list;
      if (list == FIds.size()) {
        FIds.push_back(id);
        FLists.emplace_back();
      }
      FLists[list].push_back(StaticPointerCast<TParagraph>(paragraph.Shared()));
    });
  }

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Lists");
      c.DefineGet("Count", 0, 0, Bind(&TListsObject::Count));
      c.DefineGet("Item", 1, 1, Bind(&TListsObject::Item));
      return c;
    }();
    return members;
  }

  OleVariant Count(const TAutoArgs&) { return static_cast<int64_t>(FLists.size()); }

  OleVariant Item(const TAutoArgs& args) {
    const int64_t index = args.Int(0);
    // Items count from 1. Zero and negative indexes must fail here, before the cast to size_t
    // below would turn them into huge ones.
    if (index < 1 || index > static_cast<int64_t>(FLists.size()))
      args.Fail("the collection has no item " + std::to_string(index));
    return DispatchPtr(std::make_shared<TListObject>(FInstance, FDocument, FStory,
                                                     FLists[static_cast<size_t>(index - 1)]));
  }

  TNodePtr<TStory> FStory;
  // Runs parallel to FLists: FIds[i] is the instance id of the paragraphs in FLists[i], so the two
  // must grow together.
  std::vector<int64_t> FIds;
  std::vector<std::vector<TNodePtr<TParagraph>>> FLists;
};

// The list formatting of a span: the template of its first list paragraph, if any.
class TListFormatObject : public TWordObject {
 public:
  TListFormatObject(std::shared_ptr<TWordInstance> instance,
                    std::shared_ptr<TOpenDocument> document, std::optional<int64_t> listId)
      : TWordObject(Class(), std::move(instance), std::move(document)), FListId(listId) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("ListFormat");
      c.DefineGet("ListTemplate", 0, 0, Bind(&TListFormatObject::ListTemplate));
      return c;
    }();
    return members;
  }

  // A span without a list paragraph gives an empty variant, not an error.
  OleVariant ListTemplate(const TAutoArgs&) {
    if (!FListId)
      return {};
    return DispatchPtr(std::make_shared<TListTemplateObject>(FInstance, FDocument, *FListId));
  }

  std::optional<int64_t> FListId;
};

}  // namespace

DispatchPtr NewListsObject(std::shared_ptr<TWordInstance> instance,
                           std::shared_ptr<TOpenDocument> document, TNodePtr<TStory> story,
                           TAnchor start, TAnchor end) {
  return std::make_shared<TListsObject>(std::move(instance), std::move(document), std::move(story),
                                        start, end);
}

DispatchPtr NewListFormatObject(std::shared_ptr<TWordInstance> instance,
                                std::shared_ptr<TOpenDocument> document, TNodePtr<TStory> story,
                                TAnchor start, TAnchor end) {
  std::optional<int64_t> first;
  // The walk goes on to the end of the span, so the test keeps a later id from replacing the
  // first: ids 7, 4 leave 7.
  ForEachListParagraph(story, start, end, [&](TParagraph&, int64_t id) {
    if (!first)
      first = id;
  });
  return std::make_shared<TListFormatObject>(std::move(instance), std::move(document), first);
}

}  // namespace merivo::wordproc
