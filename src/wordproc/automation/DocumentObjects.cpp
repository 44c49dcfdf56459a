/*
 * Answers automation calls on an open document, its window and its pane by looking the member up
 * in a table and running the method bound to it. The three classes share one TOpenDocument through
 * FDocument, so a scroll position or window state put through one object can be read back through
 * another. Members that return other objects build a new one at each call from the shared instance
 * and document. Closing, printing and saving go through FInstance, which keeps the list of open
 * documents and the file support.
 */
#include <merivo/wordproc/automation/HyperlinkObjects.h>
#include <merivo/wordproc/automation/Objects.h>
#include <merivo/wordproc/automation/PictureObjects.h>
#include <merivo/wordproc/automation/RangeObject.h>
#include <merivo/wordproc/automation/WordObject.h>

namespace merivo::wordproc {

namespace {

// The one value Close accepts for its first argument, and also what it assumes when that argument
// is left out.
constexpr int64_t wdDoNotSaveChanges = 0;

void CheckWindowState(const TAutoArgs& args, size_t index) {
  const int64_t state = args.Int(index);
  // wdWindowStateNormal, wdWindowStateMaximize, wdWindowStateMinimize
  if (state < 0 || state > 2)
    args.Unsupported(index);
}

class TPaneObject : public TWordObject {
 public:
  TPaneObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document)
      : TWordObject(Class(), std::move(instance), std::move(document)) {}

 private:
  // The table is a local static: the lambda fills it on first use and later panes share it. It has
  // to be a static function because the constructor passes it to the base class before the pane
  // itself is built.
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Pane");
      c.DefineGet("HorizontalPercentScrolled", 0, 0, Bind(&TPaneObject::GetHorizontal));
      c.DefinePut("HorizontalPercentScrolled", 0, Bind(&TPaneObject::PutHorizontal));
      c.DefineGet("VerticalPercentScrolled", 0, 0, Bind(&TPaneObject::GetVertical));
      c.DefinePut("VerticalPercentScrolled", 0, Bind(&TPaneObject::PutVertical));
      return c;
    }();
    return members;
  }

  // Both scroll setters take their value from here. The bounds are included, so 0 and 100 pass
  // while -1 and 101 are reported against argument 0, the value being put.
  static int64_t Percent(const TAutoArgs& args) {
    const int64_t value = args.Int(0);
    if (value < 0 || value > 100)
      args.Unsupported(0);
    return value;
  }

  // The scroll positions are kept on the document, not on the pane. ActivePane makes a new pane at
  // each call, so a value held in the pane would be gone at the client's next ActivePane.
  OleVariant GetHorizontal(const TAutoArgs&) { return FDocument->HorizontalPercentScrolled; }
  OleVariant PutHorizontal(const TAutoArgs& args) {
    FDocument->HorizontalPercentScrolled = Percent(args);
    return {};
  }
  OleVariant GetVertical(const TAutoArgs&) { return FDocument->VerticalPercentScrolled; }
  OleVariant PutVertical(const TAutoArgs& args) {
    FDocument->VerticalPercentScrolled = Percent(args);
    return {};
  }
};

class TWindowObject : public TWordObject {
 public:
  TWindowObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document)
      : TWordObject(Class(), std::move(instance), std::move(document)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Window");
      c.DefineGet("WindowState", 0, 0, Bind(&TWindowObject::GetWindowState));
      c.DefinePut("WindowState", 0, Bind(&TWindowObject::PutWindowState));
      c.DefineGet("ActivePane", 0, 0, Bind(&TWindowObject::ActivePane));
      return c;
    }();
    return members;
  }

  OleVariant GetWindowState(const TAutoArgs&) { return FDocument->WindowState; }
  OleVariant PutWindowState(const TAutoArgs& args) {
    // The check comes before the store, so that the document's state stays within 0 to 2.
    CheckWindowState(args, 0);
    // This is the document window's own state, which starts at 1. The instance has a separate
    // WindowState, which starts at 0 and is not touched here.
    FDocument->WindowState = args.Int(0);
    return {};
  }
  // Two calls give two different pane objects, but both read and write the same document's scroll
  // values.
  OleVariant ActivePane(const TAutoArgs&) {
    return DispatchPtr(std::make_shared<TPaneObject>(FInstance, FDocument));
  }
};

class TDocumentObject : public TWordObject {
 public:
  TDocumentObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document)
      : TWordObject(Class(), std::move(instance), std::move(document)) {}

 private:
  // Methods such as Close and SaveAs are entered with DefineGet just like readable properties. The
  // two numbers are the fewest and the most arguments: Close takes none to three, SaveAs needs the
  // file name and takes up to eleven. A new member must be entered here to be reachable by name.
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Document");
      c.DefineGet("Content", 0, 0, Bind(&TDocumentObject::Content));
      c.DefineGet("Shapes", 0, 0, Bind(&TDocumentObject::Shapes));
      c.DefineGet("InlineShapes", 0, 0, Bind(&TDocumentObject::InlineShapes));
      c.DefineGet("Hyperlinks", 0, 0, Bind(&TDocumentObject::Hyperlinks));
      c.DefineGet("Tables", 0, 0, Bind(&TDocumentObject::Tables));
      c.DefineGet("ActiveWindow", 0, 0, Bind(&TDocumentObject::ActiveWindow));
      c.DefineGet("Application", 0, 0, Bind(&TDocumentObject::Application));
      c.DefineGet("Name", 0, 0, Bind(&TDocumentObject::Name));
      c.DefineGet("Saved", 0, 0, Bind(&TDocumentObject::GetSaved));
      c.DefinePut("Saved", 0, Bind(&TDocumentObject::PutSaved));
      c.DefineGet("Close", 0, 3, Bind(&TDocumentObject::Close));
      c.DefineGet("PrintOut", 0, 0, Bind(&TDocumentObject::PrintOut));
      c.DefineGet("SaveAs", 1, 11, Bind(&TDocumentObject::SaveAs));
      c.DefineGet("Sections", 0, 0, Bind(&TDocumentObject::Sections));
      c.DefineGet("StoryRanges", 0, 0, Bind(&TDocumentObject::StoryRanges));
      c.DefineGet("Footnotes", 0, 0, Bind(&TDocumentObject::Footnotes));
      c.DefineGet("Endnotes", 0, 0, Bind(&TDocumentObject::Endnotes));
      c.DefineGet("Comments", 0, 0, Bind(&TDocumentObject::Comments));
      c.DefineGet("BuiltInDocumentProperties", 0, 0,
                  Bind(&TDocumentObject::BuiltInDocumentProperties));
      c.DefineGet("CustomDocumentProperties", 0, 0,
                  Bind(&TDocumentObject::CustomDocumentProperties));
      return c;
    }();
    return members;
  }

  OleVariant Content(const TAutoArgs&) {
    return DispatchPtr(std::make_shared<TRangeObject>(FInstance, FDocument));
  }
  OleVariant Shapes(const TAutoArgs&) { return NewShapesObject(FInstance, FDocument); }
  OleVariant InlineShapes(const TAutoArgs&) { return NewInlineShapesObject(FInstance, FDocument); }
  OleVariant Hyperlinks(const TAutoArgs&) { return NewHyperlinksObject(FInstance, FDocument); }
  OleVariant Tables(const TAutoArgs&) { return NewTablesObject(FInstance, FDocument); }
  OleVariant Sections(const TAutoArgs&) { return NewSectionsObject(FInstance, FDocument); }
  OleVariant StoryRanges(const TAutoArgs&) { return NewStoryRangesObject(FInstance, FDocument); }
  // Footnotes, endnotes and comments share one factory and differ only in the story kind passed to
  // it.
  OleVariant Footnotes(const TAutoArgs&) {
    return NewNotesObject(FInstance, FDocument, TStoryKind::Footnotes);
  }
  OleVariant Endnotes(const TAutoArgs&) {
    return NewNotesObject(FInstance, FDocument, TStoryKind::Endnotes);
  }
  OleVariant Comments(const TAutoArgs&) {
    return NewNotesObject(FInstance, FDocument, TStoryKind::Comments);
  }
  // The last argument picks the set of properties: true for the built-in ones, false for the
  // custom ones.
  OleVariant BuiltInDocumentProperties(const TAutoArgs&) {
    return NewPropertiesObject(FInstance, FDocument, true);
  }
  OleVariant CustomDocumentProperties(const TAutoArgs&) {
    return NewPropertiesObject(FInstance, FDocument, false);
  }
  OleVariant ActiveWindow(const TAutoArgs&) { return NewWindowObject(FInstance, FDocument); }
  OleVariant Application(const TAutoArgs&) { return NewApplicationObject(FInstance); }
  OleVariant Name(const TAutoArgs&) { return FDocument->Name(); }
  OleVariant GetSaved(const TAutoArgs&) { return FDocument->Saved(); }
  // Sets the flag without writing any file. The next edit that calls Changed clears it again.
  OleVariant PutSaved(const TAutoArgs& args) {
    FDocument->SetSaved(args.Bool(0));
    return {};
  }

  // Closes without saving; no question is ever asked.
  OleVariant Close(const TAutoArgs& args) {
    // An omitted argument counts as 0, so Close() and Close(0) both go on while Close(-1) is
    // refused. The table lets two more arguments in, but they are not read.
    if (args.IntOr(0, wdDoNotSaveChanges) != wdDoNotSaveChanges)
      args.Unsupported(0);
    // The instance drops the document from its list during this call. FDocument still holds it, so
    // the reference passed stays valid until the call is over.
    FInstance->Close(*FDocument);
    return {};
  }

  OleVariant PrintOut(const TAutoArgs&) {
    // The object and member names are passed along so that the error raised without file support
    // can name the call that needed it.
    FInstance->Files(ObjectName(), "PrintOut").Print(FDocument->Model());
    return {};
  }

  // SaveAs(FileName, FileFormat, LockComments, Password, AddToRecentFiles, WritePassword,
  // ReadOnlyRecommended, EmbedTrueTypeFonts, SaveNativePictureFormat, SaveFormsData,
  // SaveAsAOCELetter). Passwords cannot be given to the files written.
  OleVariant SaveAs(const TAutoArgs& args) {
    const std::string name = args.Str(0);
    // An omitted format is handed on to the file support as 0.
    const int64_t format = args.IntOr(1, 0);
    // Positions 3 and 5 are the two passwords. An empty string counts as not given, so a client
    // that fills every position with blanks still gets through.
    if (!args.StrOr(3, "").empty())
      args.Unsupported(3);
    if (!args.StrOr(5, "").empty())
      args.Unsupported(5);
    // An empty name has to stop here: ResolvePath would join it to the base folder and return that
    // folder's path as the target.
    if (name.empty())
      args.Fail("the file name is empty");
    IDocumentFiles& files = FInstance->Files(ObjectName(), "SaveAs");
    const std::string path = FInstance->ResolvePath(name);
    files.Save(FDocument->Model(), path, static_cast<int>(format));
    // Name and saved flag change only after Save has returned. If Save throws, the document keeps
    // its old name and still counts as unsaved if it was so before.
    FDocument->SetName(path);
    FDocument->SetSaved(true);
    return {};
  }
};

}  // namespace

DispatchPtr NewDocumentObject(std::shared_ptr<TWordInstance> instance,
                              std::shared_ptr<TOpenDocument> document) {
  return std::make_shared<TDocumentObject>(std::move(instance), std::move(document));
}

// ActiveWindow gets its window here too, so windows are built the same way for a document and for
// outside callers.
DispatchPtr NewWindowObject(std::shared_ptr<TWordInstance> instance,
                            std::shared_ptr<TOpenDocument> document) {
  return std::make_shared<TWindowObject>(std::move(instance), std::move(document));
}

}  // namespace merivo::wordproc
