#include <merivo/wordproc/automation/Objects.h>
#include <merivo/wordproc/automation/RangeObject.h>
#include <merivo/wordproc/automation/WordObject.h>
#include <merivo/wordproc/model/Notes.h>

namespace merivo::wordproc {

namespace {

// One header or footer of a section (from 0) of a type.
class THeaderFooterObject : public TWordObject {
 public:
  THeaderFooterObject(std::shared_ptr<TWordInstance> instance,
                      std::shared_ptr<TOpenDocument> document, size_t section, bool footer,
                      THeaderFooterType type)
      : TWordObject(Class(), std::move(instance), std::move(document)),
        FSection(section),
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
      c.DefineGet("IsHeader", 0, 0, Bind(&THeaderFooterObject::IsHeader));
      c.DefineGet("Index", 0, 0, Bind(&THeaderFooterObject::Index));
      return c;
    }();
    return members;
  }

  // The story the section shows, or null; fails once the section is gone.
  TStory* Story(const TAutoArgs& args, size_t section) const {
    const auto sections = SectionPropsOf(FDocument->Model());
    if (FSection >= sections.size())
      args.Fail("the section has been deleted");
    return HeaderFooterOf(FDocument->Model(), sections, section, FFooter, FType);
  }

  TStory& ExistingStory(const TAutoArgs& args) const {
    TStory* story = Story(args, FSection);
    if (!story)
      args.Fail(std::string("the section has no such ") + (FFooter ? "footer" : "header"));
    return *story;
  }

  OleVariant Exists(const TAutoArgs& args) { return Story(args, FSection) != nullptr; }

  OleVariant Range(const TAutoArgs& args) {
    TStory& story = ExistingStory(args);
    return DispatchPtr(std::make_shared<TRangeObject>(
        FInstance, FDocument,
        TStoryRef{TNodePtr<TStory>(&story), HeaderFooterStoryType(FFooter, FType), FSection}));
  }

  OleVariant Shapes(const TAutoArgs& args) {
    return NewShapesObject(FInstance, FDocument, ShapesIn(ExistingStory(args)));
  }

  // Whether the section shows the same story as the one before it.
  OleVariant LinkToPrevious(const TAutoArgs& args) {
    return FSection > 0 && Story(args, FSection) == Story(args, FSection - 1);
  }

  OleVariant IsHeader(const TAutoArgs&) { return !FFooter; }
  OleVariant Index(const TAutoArgs&) { return static_cast<int64_t>(FType); }

  size_t FSection;
  bool FFooter;
  THeaderFooterType FType;
};

// Headers or Footers of a section: items 1 primary, 2 first page, 3 even pages.
class THeadersFootersObject : public TWordObject {
 public:
  THeadersFootersObject(std::shared_ptr<TWordInstance> instance,
                        std::shared_ptr<TOpenDocument> document, size_t section, bool footer)
      : TWordObject(Class(), std::move(instance), std::move(document)),
        FSection(section),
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

  OleVariant Count(const TAutoArgs&) { return int64_t{3}; }

  OleVariant Item(const TAutoArgs& args) {
    const int64_t index = args.Int(0);
    if (index < 1 || index > 3)
      args.Fail("the collection has no item " + std::to_string(index));
    return DispatchPtr(std::make_shared<THeaderFooterObject>(
        FInstance, FDocument, FSection, FFooter, static_cast<THeaderFooterType>(index)));
  }

  size_t FSection;
  bool FFooter;
};

class TSectionObject : public TWordObject {
 public:
  TSectionObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
                 size_t section)
      : TWordObject(Class(), std::move(instance), std::move(document)), FSection(section) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Section");
      c.DefineGet("Headers", 0, 0, Bind(&TSectionObject::Headers));
      c.DefineGet("Footers", 0, 0, Bind(&TSectionObject::Footers));
      return c;
    }();
    return members;
  }

  OleVariant Headers(const TAutoArgs&) { return Of(false); }
  OleVariant Footers(const TAutoArgs&) { return Of(true); }
  OleVariant Of(bool footer) {
    return DispatchPtr(
        std::make_shared<THeadersFootersObject>(FInstance, FDocument, FSection, footer));
  }

  size_t FSection;
};

class TSectionsObject : public TWordObject {
 public:
  TSectionsObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document)
      : TWordObject(Class(), std::move(instance), std::move(document)) {}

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

  int64_t Size() const { return static_cast<int64_t>(SectionPropsOf(FDocument->Model()).size()); }

  OleVariant Count(const TAutoArgs&) { return Size(); }

  OleVariant Item(const TAutoArgs& args) {
    const int64_t index = args.Int(0);
    if (index < 1 || index > Size())
      args.Fail("the collection has no item " + std::to_string(index));
    return DispatchPtr(
        std::make_shared<TSectionObject>(FInstance, FDocument, static_cast<size_t>(index - 1)));
  }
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
    int64_t count = 0;
    for (int64_t type = wdMainTextStory; type <= wdFirstPageFooterStory; ++type)
      count += FirstStoryOfType(FDocument->Model(), type).has_value();
    return count;
  }

  OleVariant Item(const TAutoArgs& args) {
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

DispatchPtr NewSectionsObject(std::shared_ptr<TWordInstance> instance,
                              std::shared_ptr<TOpenDocument> document) {
  return std::make_shared<TSectionsObject>(std::move(instance), std::move(document));
}

DispatchPtr NewNotesObject(std::shared_ptr<TWordInstance> instance,
                           std::shared_ptr<TOpenDocument> document, TStoryKind kind) {
  return std::make_shared<TNotesObject>(std::move(instance), std::move(document), kind);
}

}  // namespace merivo::wordproc
