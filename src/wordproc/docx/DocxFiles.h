#pragma once

#include <memory>
#include <string>

#include <merivo/framework/Export.h>
#include <merivo/wordproc/DocumentFiles.h>

namespace merivo::wordproc {

// The word processor's files: .docx read and written here; .doc, .rtf and .odt read and
// .pdf and .odt written through LibreOffice; HTML files read for insertion; printing and
// showing through the programs of OfficeSettings.
class MERIVO_EXPORT TDocxFiles : public IDocumentFiles {
 public:
  std::shared_ptr<TDocument> Open(const std::string& path) override;
  void Save(const TDocument& document, const std::string& path, int fileFormat) override;
  void Print(const TDocument& document) override;
  void Show(const TDocument& document) override;
  std::shared_ptr<TFragment> ReadInsertion(const std::string& path, TDocument& into,
                                           const TInsertionPlace& place) override;
};

// Registers "Word.Application" with these files.
MERIVO_EXPORT void RegisterDocxWordApplication();

}  // namespace merivo::wordproc
