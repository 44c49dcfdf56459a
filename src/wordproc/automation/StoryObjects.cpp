/*
 * Exposes a document's sections with their headers and footers, its stories by type, and the
 * number of its notes or comments to automation. Control runs from a collection to a section, on
 * to its headers or footers, and to one of three items there, which yields a range or shapes. The
 * place of a section is copied down that path and looked up in the model when a member needs it,
 * so an object can outlive its section and then fails on use. Setting the link to the previous
 * section is the one edit made here.
 */
#include <merivo/wordproc/automation/Objects.h>
#include <merivo/wordproc/automation/RangeObject.h>
#include <merivo/wordproc/automation/WordObject.h>
#include <merivo/wordproc/edit/SectionCopies.h>
#include <merivo/wordproc/model/Notes.h>

namespace merivo::wordproc {

namespace {

// A section of the main story: by its place among the sections (from 0), as
// Document.Sections gives it, or by the paragraph whose mark ends it (null for the last
// section), as a range's Sections give it.
struct TSectionPlace {
  // Tells which of the other two fields counts. A null Mark can't serve as that sign, since it
  // already stands for the last section.
  bool ByMark = false;
  // Means whatever section is at this place at the time of the call: if a section before it is
  // removed, the same object shows the next one. A mark stays with its paragraph instead.
  size_t Index = 0;
  TNodePtr<TParagraph> Mark;
};

// The mark of a section; fails once the section is gone.
TParagraph* SectionMarkOf(const TAutoArgs& args, const TSectionPlace& section,
                          const TDocument& model) {
  if (section.ByMark) {
    // A paragraph stands for a section only while it is attached, still carries section properties
    // and belongs to the main story; losing any of these counts as deletion. A null mark skips the
    // tests, because the last section is not ended by a paragraph.
    TParagraph* mark = section.Mark.get();
    if (mark &&
        (!mark->IsAttached() || mark->SectionPropsXml().empty() || mark->Story() != &model.Main()))
      args.Fail("the section has been deleted");
    return mark;
  }
  // Counted anew on each call, as sections may have come or gone. With 3 sections, places 0 and 1
  // give their marks, place 2 gives null for the last section, and place 3 fails.
  const size_t count = SectionPropsOf(model).size();
  if (section.Index >= count)
    args.Fail("the section has been deleted");
  return section.Index + 1 == count ? nullptr : SectionMark(model, section.Index);
}

// One header or footer of a section of a type.
class THeaderFooterObject : public TWordObject {
 public:
  THeaderFooterObject(std::shared_ptr<TWordInstance> instance,
                      std::shared_ptr<TOpenDocument> document, TSectionPlace section, bool footer,
                      THeaderFooterType type)
      : TWordObject(Class(), std::move(instance), std::move(document)),
        FSection(std::move(section)),
        FFooter(footer),
        FType(type) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("HeaderFooter");
      c.DefineGet("Exists", 0, 0, Bind(&THeaderFooterObject::Exists));
      c.DefineGet("Range", 0, 0, Bind(&THeaderFooterObject::Range));
      c.DefineGet("Shapes", 0, 0, Bind(&THeaderFooterObject::Shapes));
      c.DefineGet("LinkToPrevious", 0, 0, Bind(&THeaderFooterObject::LinkToPrevious));
      c.DefinePut("LinkToPrevious", 0, Bind(&THeaderFooterObject::PutLinkToPrevious));
      c.DefineGet("IsHeader", 0, 0, Bind(&THeaderFooterObject::IsHeader));
      c.DefineGet("Index", 0, 0, Bind(&THeaderFooterObject::Index));
      return c;
    }();
    return members;
  }

  // Turns either form of place into a mark, where null is a valid result that means the last
  // section and not an error.
  TParagraph* Mark(const TAutoArgs& args) const {
    return SectionMarkOf(args, FSection, FDocument->Model());
  }

  // The story the section shows, or null; fails once the section is gone.
  TStory* Story(const TAutoArgs& args) const {
    // A section held by its mark is looked up by paragraph, one held by place through the list of
    // section properties. The place must be tested before the lookup, since the list may have
    // become shorter since this object was made.
    const TDocument& model = FDocument->Model();
    if (FSection.ByMark)
      return HeaderFooterAt(model, Mark(args), FFooter, FType);
    const auto& sections = SectionPropsOf(model);
    if (FSection.Index >= sections.size())
      args.Fail("the section has been deleted");
    return HeaderFooterOf(model, sections, FSection.Index, FFooter, FType);
  }

  // For members that can't work without a story: turns the null that Story gives into an error.
  // Like the callers of CheckShape, it relies on Fail not returning, as the pointer is
  // dereferenced next.
  TStory& ExistingStory(const TAutoArgs& args) const {
    TStory* story = Story(args);
    if (!story)
      args.Fail(std::string("the section has no such ") + (FFooter ? "footer" : "header"));
    return *story;
  }

  // A missing header or footer is a plain false here, but a deleted section still fails, because
  // Story tests the section first.
  OleVariant Exists(const TAutoArgs& args) { return Story(args) != nullptr; }

  OleVariant Range(const TAutoArgs& args) {
    TStory& story = ExistingStory(args);
    // The last value of the reference is the section's place. A mark does not carry its place, so
    // 0 is passed for it.
    return DispatchPtr(std::make_shared<TRangeObject>(
        FInstance, FDocument,
        TStoryRef{TNodePtr<TStory>(&story), HeaderFooterStoryType(FFooter, FType),
                  FSection.ByMark ? 0 : FSection.Index}));
  }

  OleVariant Shapes(const TAutoArgs& args) {
    // The shapes are gathered now into a fixed list, so shapes added to the header or footer later
    // don't appear in a collection already handed out.
    return NewShapesObject(FInstance, FDocument, ShapesIn(ExistingStory(args)));
  }

  // Whether the section shows the same story as the one before it.
  OleVariant LinkToPrevious(const TAutoArgs& args) {
    const TDocument& model = FDocument->Model();
    // Compares the stories by pointer: place 2 is linked if it resolves to the very same story as
    // place 1, not merely to equal text. Two nulls are equal as well, so a section counts as
    // linked where neither it nor the one before shows such a story.
    if (!FSection.ByMark) {
      if (FSection.Index == 0)
        return false;
      const auto& sections = SectionPropsOf(model);
      if (FSection.Index >= sections.size())
        args.Fail("the section has been deleted");
      return HeaderFooterOf(model, sections, FSection.Index, FFooter, FType) ==
             HeaderFooterOf(model, sections, FSection.Index - 1, FFooter, FType);
    }
    TParagraph* mark = Mark(args);
    TParagraph* before = nullptr;
    // SectionBefore tells whether there is an earlier section and fills in its mark. The first
    // section has none, so the comparison is skipped and the answer is false, as for place 0
    // above.
    return SectionBefore(model, mark, before) && HeaderFooterAt(model, mark, FFooter, FType) ==
                                                     HeaderFooterAt(model, before, FFooter, FType);
  }

  // False: a section that shows the same story as the one before it gets a copy of it as
  // its own. True: it drops its own and shows the one before it.
  OleVariant PutLinkToPrevious(const TAutoArgs& args) {
    // Looked up first, so that a deleted section fails before anything is edited. The two edit
    // functions work by mark, which is why a section held by place is converted here.
    TParagraph* mark = Mark(args);
    if (args.Bool(0))
      LinkHeaderFooter(FDocument->Model(), mark, FFooter, FType);
    else
      UnlinkHeaderFooter(FDocument->Model(), mark, FFooter, FType);
    // Comes after the edit, so the document is reported as changed only when the edit has gone
    // through. Setting the value already in force reports a change too.
    FDocument->Changed();
    return {};
  }

  OleVariant IsHeader(const TAutoArgs&) { return !FFooter; }
  // The same number that Item of the collection was called with, as the type is cast from it
  // there: item 2 answers 2.
  OleVariant Index(const TAutoArgs&) { return static_cast<int64_t>(FType); }

  TSectionPlace FSection;
  bool FFooter;
  THeaderFooterType FType;
};

// Headers or Footers of a section: items 1 primary, 2 first page, 3 even pages.
class THeadersFootersObject : public TWordObject {
 public:
  THeadersFootersObject(std::shared_ptr<TWordInstance> instance,
                        std::shared_ptr<TOpenDocument> document, TSectionPlace section, bool footer)
      : TWordObject(Class(), std::move(instance), std::move(document)),
        FSection(std::move(section)),
        FFooter(footer) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("HeadersFooters");
      c.DefineGet("Count", 0, 0, Bind(&THeadersFootersObject::Count));
      c.DefineGet("Item", 1, 1, Bind(&THeadersFootersObject::Item));
      return c;
    }();
    return members;
  }

  // Fixed at three whether or not the section has such headers or footers; Exists on an item tells
  // that.
  OleVariant Count(const TAutoArgs&) { return int64_t{3}; }

  OleVariant Item(const TAutoArgs& args) {
    const int64_t index = args.Int(0);
    // Guards the cast below, which turns the item number straight into the header or footer type.
    // Further types would need both this bound and Count changed.
    if (index < 1 || index > 3)
      args.Fail("the collection has no item " + std::to_string(index));
    return DispatchPtr(std::make_shared<THeaderFooterObject>(
        FInstance, FDocument, FSection, FFooter, static_cast<THeaderFooterType>(index)));
  }

  TSectionPlace FSection;
  bool FFooter;
};

// Carries the place of a section without testing it. Range looks it up itself, while Headers and
// Footers pass it on, so for a deleted section the failure comes later, from the header or footer
// item.
class TSectionObject : public TWordObject {
 public:
  TSectionObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
                 TSectionPlace section)
      : TWordObject(Class(), std::move(instance), std::move(document)),
        FSection(std::move(section)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Section");
      c.DefineGet("Headers", 0, 0, Bind(&TSectionObject::Headers));
      c.DefineGet("Footers", 0, 0, Bind(&TSectionObject::Footers));
      c.DefineGet("Range", 0, 0, Bind(&TSectionObject::Range));
      return c;
    }();
    return members;
  }

  // The section's span of the main story: from the end of the section before it (the
  // story's start) to right after the mark that ends it (the story's end).
  OleVariant Range(const TAutoArgs& args) {
    const TDocument& model = FDocument->Model();
    TParagraph* mark = SectionMarkOf(args, FSection, model);
    TParagraph* before = nullptr;
    // If paragraphs 4 and 9 carry marks, the second section starts at whatever follows paragraph 4
    // and ends after paragraph 9, and the third runs on to the story's end. This relies on
    // something following a section mark in the story, since Next is dereferenced directly.
    const TAnchor start =
        SectionBefore(model, mark, before) ? StartOf(*before->Next()) : StartOf(model.Main());
    const TAnchor end = mark ? EndOf(*mark) : EndOf(model.Main());
    return DispatchPtr(
        std::make_shared<TRangeObject>(FInstance, FDocument, model.MainPtr(), start, end));
  }

  OleVariant Headers(const TAutoArgs&) { return Of(false); }
  OleVariant Footers(const TAutoArgs&) { return Of(true); }
  // The new collection gets its own copy of the place, so it doesn't depend on this section object
  // staying alive.
  OleVariant Of(bool footer) {
    return DispatchPtr(
        std::make_shared<THeadersFootersObject>(FInstance, FDocument, FSection, footer));
  }

  TSectionPlace FSection;
};

// The sections of a document (by their places) or of a range (by their marks).
class TSectionsObject : public TWordObject {
 public:
  TSectionsObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document)
      : TWordObject(Class(), std::move(instance), std::move(document)) {}
  TSectionsObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
                  std::vector<TNodePtr<TParagraph>> marks)
      : TWordObject(Class(), std::move(instance), std::move(document)),
        FByMark(true),
        FMarks(std::move(marks)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Sections");
      c.DefineGet("Count", 0, 0, Bind(&TSectionsObject::Count));
      c.DefineGet("Item", 1, 1, Bind(&TSectionsObject::Item));
      return c;
    }();
    return members;
  }

  // By place, the model is counted on each call and follows edits; by mark, the number stays what
  // it was when the range's sections were gathered.
  int64_t Size() const {
    return static_cast<int64_t>(FByMark ? FMarks.size()
                                        : SectionPropsOf(FDocument->Model()).size());
  }

  OleVariant Count(const TAutoArgs&) { return Size(); }

  OleVariant Item(const TAutoArgs& args) {
    const int64_t index = args.Int(0);
    // Must come before the cast to an unsigned position, where item 0 would wrap around.
    if (index < 1 || index > Size())
      args.Fail("the collection has no item " + std::to_string(index));
    const size_t at = static_cast<size_t>(index - 1);
    TSectionPlace place;
    if (FByMark) {
      place.ByMark = true;
      // The entry may be null, which is a valid place for the last section, so it is not tested
      // here. A mark whose section has gone is also handed out and fails when the section is used.
      place.Mark = FMarks[at];
    } else {
      place.Index = at;
    }
    return DispatchPtr(std::make_shared<TSectionObject>(FInstance, FDocument, std::move(place)));
  }

  // Kept apart from the list, so that an empty list of marks counts 0 and does not turn into the
  // document's sections.
  bool FByMark = false;
  std::vector<TNodePtr<TParagraph>> FMarks;
};

// The stories of a document by type (WdStoryType 1 to 11).
class TStoryRangesObject : public TWordObject {
 public:
  TStoryRangesObject(std::shared_ptr<TWordInstance> instance,
                     std::shared_ptr<TOpenDocument> document)
      : TWordObject(Class(), std::move(instance), std::move(document)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("StoryRanges");
      c.DefineGet("Count", 0, 0, Bind(&TStoryRangesObject::Count));
      c.DefineGet("Item", 1, 1, Bind(&TStoryRangesObject::Item));
      return c;
    }();
    return members;
  }

  OleVariant Count(const TAutoArgs&) {
    // Adds 1 for each type that has a story, however many sections have one of their own: three
    // sections with different primary headers still add 1 for that type.
    int64_t count = 0;
    for (int64_t type = wdMainTextStory; type <= wdFirstPageFooterStory; ++type)
      count += FirstStoryOfType(FDocument->Model(), type).has_value();
    return count;
  }

  OleVariant Item(const TAutoArgs& args) {
    // The argument is a story type, not a position up to Count. If only types 1 and 7 are present,
    // Count is 2, yet item 2 fails and item 7 works. The bounds are not tested here; a number that
    // yields no story ends in the failure below.
    const std::optional<TStoryRef> story = FirstStoryOfType(FDocument->Model(), args.Int(0));
    if (!story)
      args.Fail("the requested member of the collection does not exist");
    return DispatchPtr(std::make_shared<TRangeObject>(FInstance, FDocument, *story));
  }
};

// Footnotes, Endnotes or Comments: how many the document holds.
class TNotesObject : public TWordObject {
 public:
  TNotesObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
               TStoryKind kind)
      : TWordObject(Class(kind), std::move(instance), std::move(document)), FKind(kind) {}

 private:
  // The name belongs to the member table, so one class needs three tables, alike except for their
  // names. A kind that is neither footnotes nor endnotes gets the Comments table, so a new kind
  // needs its own case here.
  static const TAutoClass& Class(TStoryKind kind) {
    static const TAutoClass footnotes = Members("Footnotes");
    static const TAutoClass endnotes = Members("Endnotes");
    static const TAutoClass comments = Members("Comments");
    return kind == TStoryKind::Footnotes  ? footnotes
           : kind == TStoryKind::Endnotes ? endnotes
                                          : comments;
  }
  static TAutoClass Members(const char* name) {
    TAutoClass c(name);
    c.DefineGet("Count", 0, 0, Bind(&TNotesObject::Count));
    return c;
  }

  OleVariant Count(const TAutoArgs&) {
    // Null means the document has no such story and counts as 0, so asking a document without
    // notes is not an error.
    const TStory* notes = FDocument->Model().Others().Notes(FKind);
    return static_cast<int64_t>(notes ? EntryCount(*notes) : 0);
  }

  TStoryKind FKind;
};

}  // namespace

DispatchPtr NewStoryRangesObject(std::shared_ptr<TWordInstance> instance,
                                 std::shared_ptr<TOpenDocument> document) {
  return std::make_shared<TStoryRangesObject>(std::move(instance), std::move(document));
}

// Without marks the collection follows the document: its count and items are read from the model
// on each call.
DispatchPtr NewSectionsObject(std::shared_ptr<TWordInstance> instance,
                              std::shared_ptr<TOpenDocument> document) {
  return std::make_shared<TSectionsObject>(std::move(instance), std::move(document));
}

// Picks the form by marks even when the vector is empty. A null entry is allowed and stands for
// the last section.
DispatchPtr NewSectionsObject(std::shared_ptr<TWordInstance> instance,
                              std::shared_ptr<TOpenDocument> document,
                              std::vector<TNodePtr<TParagraph>> marks) {
  return std::make_shared<TSectionsObject>(std::move(instance), std::move(document),
                                           std::move(marks));
}

// The kind sets both the name the object goes by and the story it counts, so one class serves
// footnotes, endnotes and comments.
DispatchPtr NewNotesObject(std::shared_ptr<TWordInstance> instance,
                           std::shared_ptr<TOpenDocument> document, TStoryKind kind) {
  return std::make_shared<TNotesObject>(std::move(instance), std::move(document), kind);
}

}  // namespace merivo::wordproc
