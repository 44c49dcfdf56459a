#pragma once

#include <memory>

#include <merivo/framework/Export.h>
#include <merivo/host/OleVariant.h>
#include <merivo/wordproc/DocumentFiles.h>

namespace merivo::wordproc {

// The program identifier the word processor answers to.
inline constexpr const char* kWordProgId = "Word.Application";

// A new instance of the word processor's application object. Without file support,
// Documents.Open, Document.SaveAs, Document.PrintOut and Visible := True raise
// EOleException saying so.
MERIVO_EXPORT DispatchPtr CreateWordApplication(std::shared_ptr<IDocumentFiles> files);

// Registers "Word.Application" with CreateOleObject; every creation makes a new instance
// sharing the given file support (which may be null).
MERIVO_EXPORT void RegisterWordApplication(std::shared_ptr<IDocumentFiles> files);

}  // namespace merivo::wordproc
