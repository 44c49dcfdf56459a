/*
 * Keeps the state behind the automation objects: which documents are open and active, and for each
 * its selection, table list and shared images. AddDocument normalizes a model before wrapping it
 * in a TOpenDocument, whose constructor already takes an anchor at the start of the main story.
 * Edits can outdate that state, so CheckSelection has to run before the selection is used, and
 * Tables compares versions before it answers. Close and Quit drop documents without saving them.
 */
#include <merivo/wordproc/automation/Instance.h>

#include <algorithm>
#include <filesystem>

namespace merivo::wordproc {

namespace {

// Page setup of a new document: A4, 2.5 cm margins left and right.
constexpr const char* kNewSectionPropsXml =
    R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
    R"(<w:pgMar w:top="1417" w:right="1417" w:bottom="1134" w:left="1417" w:header="708")"
    R"( w:footer="708" w:gutter="0"/></w:sectPr>)";

bool AnchorAttached(const TAnchor& anchor, const TStory& story) {
  // The offset may equal the length, which is the place after the last character: in a leaf of
  // length 5, 0 to 5 pass and 6 does not.
  return anchor.Leaf && anchor.Leaf->Story() == &story && anchor.Offset <= anchor.Leaf->Length();
}

}  // namespace

TOpenDocument::TOpenDocument(std::shared_ptr<TDocument> model, std::string name)
    : FModel(std::move(model)), FName(std::move(name)) {
  FSelection.Story = FModel->MainPtr();
  FSelection.Start = FSelection.End = StartOf(FModel->Main());
}

void TOpenDocument::Select(TNodePtr<TStory> story, TAnchor start, TAnchor end) {
  FSelection.Story = std::move(story);
  Select(std::move(start), std::move(end));
}

void TOpenDocument::Select(TAnchor start, TAnchor end) {
  FSelection.Start = std::move(start);
  FSelection.End = std::move(end);
  // A pending bold belongs to the insertion point it was set at, so any new selection drops it.
  // Found is left alone.
  FSelection.PendingBold.reset();
}

void TOpenDocument::CheckSelection() {
  const TStory* story = FSelection.Story.get();
  if (story && story->IsAttachedStory() && story->Document() == FModel.get() &&
      AnchorAttached(FSelection.Start, *story) &&
      // An end in the start's leaf is in the same story, which need not be looked up again.
      (FSelection.End.Leaf == FSelection.Start.Leaf
           ? FSelection.End.Offset <= FSelection.End.Leaf->Length()
           : AnchorAttached(FSelection.End, *story))) {
    return;
  }
  // Going through Select also drops a pending bold, which would otherwise apply at a place it was
  // not set for. A selection that is still good returns above with its bold kept.
  Select(FModel->MainPtr(), StartOf(FModel->Main()), StartOf(FModel->Main()));
}

const std::vector<TTable*>& TOpenDocument::Tables() {
  const TStory& main = FModel->Main();
  // The flag is needed besides the version: FTablesVersion starts at 0, which by itself could pass
  // for a list already read.
  if (!FTablesValid || FTablesVersion != main.Version()) {
    FTables.clear();
    for (const auto& block : main.Blocks()) {
      if (TTable* table = block->AsTable())
        FTables.push_back(table);
    }
    FTablesVersion = main.Version();
    FTablesValid = true;
  }
  return FTables;
}

std::shared_ptr<const TMedia> TOpenDocument::ShareMedia(TMedia media) {
  // The list holds weak pointers, so it does not keep an image alive once no picture uses it. Dead
  // entries are cleared here, before the search.
  std::erase_if(FMedia, [](const auto& each) { return each.expired(); });
  for (const auto& each : FMedia) {
    if (auto shared = each.lock(); shared && shared->Bytes == media.Bytes)
      return shared;
  }
  auto shared = std::make_shared<const TMedia>(std::move(media));
  FMedia.push_back(shared);
  return shared;
}

IDocumentFiles& TWordInstance::Files(const std::string& objectName,
                                     const std::string& member) const {
  if (!FFiles) {
    throw EOleException(objectName + "." + member + ": no file support is installed");
  }
  return *FFiles;
}

std::shared_ptr<TOpenDocument> TWordInstance::AddDocument(std::shared_ptr<TDocument> model,
                                                          std::string name) {
  model->Normalize();
  auto document = std::make_shared<TOpenDocument>(std::move(model), std::move(name));
  FDocuments.push_back(document);
  FActive = document;
  return document;
}

std::shared_ptr<TDocument> TWordInstance::NewModel() {
  auto model = std::make_shared<TDocument>();
  model->SetSectionPropsXml(kNewSectionPropsXml);
  model->Normalize();
  return model;
}

void TWordInstance::Close(TOpenDocument& document) {
  // Automation objects may still hold the document after this, and the mark lets them tell that it
  // is closed.
  document.MarkClosed();
  std::erase_if(FDocuments, [&](const auto& each) { return each.get() == &document; });
  // Only the address is compared, as the line above may have let go of the document. The remaining
  // document added last becomes active: with A, B and C open, closing an active C activates B.
  if (FActive.get() == &document)
    FActive = FDocuments.empty() ? nullptr : FDocuments.back();
}

void TWordInstance::Quit() {
  // Each Close takes one entry off the list, which is what ends the loop.
  while (!FDocuments.empty())
    Close(*FDocuments.back());
  FQuit = true;
}

std::string TWordInstance::ResolvePath(const std::string& path) const {
  std::filesystem::path result(path);
  if (result.is_relative()) {
    const std::filesystem::path base = FFileOpenDirectory.empty()
                                           ? std::filesystem::current_path()
                                           : std::filesystem::path(FFileOpenDirectory);
    result = base / result;
  }
  // Works on the text of the path alone, so the file need not exist yet: ../a.doc against /docs
  // gives /a.doc.
  return result.lexically_normal().string();
}

}  // namespace merivo::wordproc
