/*
 * Implements the automation objects Application, Documents and Options on top of a shared
 * TWordInstance. Each class has one static table, built on first use, that binds member names to
 * its methods. Settings, window state and the open documents are kept in the instance, so
 * different objects of one instance agree. Open and Add both register a model with AddDocument and
 * return a document object for it. Application itself keeps only the selection object of the
 * active document.
 */
#include <filesystem>

#include <merivo/wordproc/automation/Objects.h>
#include <merivo/wordproc/automation/WordObject.h>
#include <merivo/wordproc/edit/TextEdit.h>

namespace merivo::wordproc {

namespace {

constexpr int64_t wdDoNotSaveChanges = 0;
// The version this word processor reports.
constexpr const char* kVersion = "16.0";

class TOptionsObject : public TWordObject {
 public:
  explicit TOptionsObject(std::shared_ptr<TWordInstance> instance)
      : TWordObject(Class(), std::move(instance)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Options");
      c.DefineGet("AutoFormatAsYouTypeReplaceQuotes", 0, 0, Bind(&TOptionsObject::GetQuotes));
      c.DefinePut("AutoFormatAsYouTypeReplaceQuotes", 0, Bind(&TOptionsObject::PutQuotes));
      c.DefineGet("PrintBackground", 0, 0, Bind(&TOptionsObject::GetPrintBackground));
      c.DefinePut("PrintBackground", 0, Bind(&TOptionsObject::PutPrintBackground));
      return c;
    }();
    return members;
  }

  OleVariant GetQuotes(const TAutoArgs&) { return FInstance->ReplaceQuotes; }
  OleVariant PutQuotes(const TAutoArgs& args) {
    FInstance->ReplaceQuotes = args.Bool(0);
    return {};
  }
  OleVariant GetPrintBackground(const TAutoArgs&) { return FInstance->PrintBackground; }
  OleVariant PutPrintBackground(const TAutoArgs& args) {
    FInstance->PrintBackground = args.Bool(0);
    return {};
  }
};

class TDocumentsObject : public TWordObject {
 public:
  explicit TDocumentsObject(std::shared_ptr<TWordInstance> instance)
      : TWordObject(Class(), std::move(instance)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Documents");
      // The numbers are the fewest and the most arguments: Open needs a file name and takes up to
      // three more. Methods are entered with DefineGet, just like properties that are read.
      c.DefineGet("Open", 1, 4, Bind(&TDocumentsObject::Open));
      c.DefineGet("Add", 0, 0, Bind(&TDocumentsObject::Add));
      c.DefineGet("Count", 0, 0, Bind(&TDocumentsObject::Count));
      return c;
    }();
    return members;
  }

  // Open(FileName, ConfirmConversions, ReadOnly, AddToRecentFiles): the document is read
  // through the file support and made active.
  OleVariant Open(const TAutoArgs& args) {
    const std::string name = args.Str(0);
    // The three flags are read but their values go unused, so they do not change how the file is
    // opened.
    args.BoolOr(1, false);
    args.BoolOr(2, false);
    args.BoolOr(3, false);
    // Asked for before anything else is done with the name: without file support the call ends
    // here, and no document is added.
    IDocumentFiles& files = FInstance->Files(ObjectName(), "Open");
    const std::string path = FInstance->ResolvePath(name);
    std::shared_ptr<TDocument> model = files.Open(path);
    // Stops a null model from reaching AddDocument, which would otherwise list a document without
    // content.
    if (!model)
      args.Fail("no document was read from " + path);
    return NewDocumentObject(FInstance, FInstance->AddDocument(std::move(model), path));
  }

  OleVariant Add(const TAutoArgs&) {
    // A new document has no path yet, so a generated name stands in the place where Open passes
    // the path.
    return NewDocumentObject(FInstance, FInstance->AddDocument(TWordInstance::NewModel(),
                                                               FInstance->NextDocumentName()));
  }

  OleVariant Count(const TAutoArgs&) { return static_cast<int64_t>(FInstance->Documents().size()); }
};

class TApplicationObject : public TWordObject {
 public:
  explicit TApplicationObject(std::shared_ptr<TWordInstance> instance)
      : TWordObject(Class(), std::move(instance)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Application");
      c.DefineGet("Documents", 0, 0, Bind(&TApplicationObject::Documents));
      c.DefineGet("Selection", 0, 0, Bind(&TApplicationObject::GetSelection));
      c.DefinePut("Selection", 0, Bind(&TApplicationObject::PutSelection));
      c.DefineGet("Options", 0, 0, Bind(&TApplicationObject::Options));
      c.DefineGet("Application", 0, 0, Bind(&TApplicationObject::Application));
      c.DefineGet("Version", 0, 0, Bind(&TApplicationObject::Version));
      c.DefineGet("Visible", 0, 0, Bind(&TApplicationObject::GetVisible));
      c.DefinePut("Visible", 0, Bind(&TApplicationObject::PutVisible));
      c.DefineGet("WindowState", 0, 0, Bind(&TApplicationObject::GetWindowState));
      c.DefinePut("WindowState", 0, Bind(&TApplicationObject::PutWindowState));
      c.DefineGet("Activate", 0, 0, Bind(&TApplicationObject::Activate));
      c.DefineGet("ChangeFileOpenDirectory", 1, 1,
                  Bind(&TApplicationObject::ChangeFileOpenDirectory));
      c.DefineGet("Quit", 0, 3, Bind(&TApplicationObject::Quit));
      return c;
    }();
    return members;
  }

  // The arguments serve only to raise the error when no document is open.
  const std::shared_ptr<TOpenDocument>& ActiveDocument(const TAutoArgs& args) const {
    const std::shared_ptr<TOpenDocument>& active = FInstance->Active();
    if (!active)
      args.Fail("no document is open");
    return active;
  }

  OleVariant Documents(const TAutoArgs&) { return NewDocumentsObject(FInstance); }

  // The active document's selection object, kept for the next call while that document
  // stays active (it keeps the document alive, so the address compared stays its own).
  const DispatchPtr& SelectionOf(const TAutoArgs& args) {
    const std::shared_ptr<TOpenDocument>& active = ActiveDocument(args);
    if (active.get() != FSelectionDocument) {
      // The document is noted after the selection object is made: if making it throws, both fields
      // keep their old values and still belong together. Going from one document to another and
      // back makes a new object each time.
      FSelection = SelectionObjectOf(FInstance, active);
      FSelectionDocument = active.get();
    }
    return FSelection;
  }

  OleVariant GetSelection(const TAutoArgs& args) { return SelectionOf(args); }

  // Putting text (usually "") to the selection replaces the selected text.
  OleVariant PutSelection(const TAutoArgs& args) {
    // Goes through the selection object's own Text member, so putting to Selection does the same
    // as putting to Selection.Text.
    OleVariant(SelectionOf(args)).Put("Text", args.Str(0));
    return {};
  }

  OleVariant Options(const TAutoArgs&) {
    return DispatchPtr(std::make_shared<TOptionsObject>(FInstance));
  }
  // Returns another object on the same instance, not this one; it shares the documents and
  // settings but keeps a selection object of its own.
  OleVariant Application(const TAutoArgs&) { return NewApplicationObject(FInstance); }
  OleVariant Version(const TAutoArgs&) { return kVersion; }
  OleVariant GetVisible(const TAutoArgs&) { return FInstance->Visible; }

  // Becoming visible hands every open document to the user.
  OleVariant PutVisible(const TAutoArgs& args) {
    const bool visible = args.Bool(0);
    // Only the change from hidden to visible shows documents: a second True does nothing, and
    // False works without file support.
    if (visible && !FInstance->Visible) {
      IDocumentFiles& files = FInstance->Files(ObjectName(), "Visible");
      for (const auto& document : FInstance->Documents())
        files.Show(document->Model());
    }
    // Set after the loop, so when Show throws the application still counts as hidden, and the next
    // True hands over all documents again.
    FInstance->Visible = visible;
    return {};
  }

  OleVariant GetWindowState(const TAutoArgs&) { return FInstance->WindowState; }
  OleVariant PutWindowState(const TAutoArgs& args) {
    const int64_t state = args.Int(0);
    // Accepts 0, 1 and 2; anything else is refused before the stored state changes.
    if (state < 0 || state > 2)
      args.Unsupported(0);
    FInstance->WindowState = state;
    return {};
  }

  // There is no window to bring to the front.
  OleVariant Activate(const TAutoArgs&) { return {}; }

  OleVariant ChangeFileOpenDirectory(const TAutoArgs& args) {
    const std::string folder = args.Str(0);
    // An empty name clears the directory set earlier instead of being looked up as a folder.
    if (folder.empty()) {
      FInstance->SetFileOpenDirectory({});
      return {};
    }
    std::error_code error;
    // With the error code, a folder that is missing or cannot be read gives false rather than a
    // filesystem exception, so the script gets the message below.
    if (!std::filesystem::is_directory(folder, error)) {
      args.Fail("the folder " + folder + " does not exist");
    }
    // Stored as an absolute path, so a later change of the process's current directory does not
    // move it: "reports" set in /work stays /work/reports.
    FInstance->SetFileOpenDirectory(std::filesystem::absolute(folder, error).string());
    return {};
  }

  // Closes every document without saving.
  OleVariant Quit(const TAutoArgs& args) {
    // A missing first argument counts as not saving. Any other value is refused before a document
    // is closed; the other two arguments are accepted and not read.
    if (args.IntOr(0, wdDoNotSaveChanges) != wdDoNotSaveChanges)
      args.Unsupported(0);
    FInstance->Quit();
    return {};
  }

  DispatchPtr FSelection;
  // Only compared, never dereferenced. Null until a selection is first asked for, which no active
  // document matches, so the first call makes the object.
  const TOpenDocument* FSelectionDocument = nullptr;
};

}  // namespace

DispatchPtr NewApplicationObject(std::shared_ptr<TWordInstance> instance) {
  return std::make_shared<TApplicationObject>(std::move(instance));
}

DispatchPtr NewDocumentsObject(std::shared_ptr<TWordInstance> instance) {
  return std::make_shared<TDocumentsObject>(std::move(instance));
}

// Each call makes a new object; as the settings are in the instance, all objects made for it show
// the same values.
DispatchPtr NewOptionsObject(std::shared_ptr<TWordInstance> instance) {
  return std::make_shared<TOptionsObject>(std::move(instance));
}

}  // namespace merivo::wordproc
