#pragma once

#include <string>
#include <vector>

#include <merivo/wordproc/docx/OpcPackage.h>
#include <merivo/wordproc/model/Properties.h>

namespace merivo::wordproc {

// Reads the built-in properties the model holds (Title, Subject, Keywords and Comments,
// from the core properties part) and the custom ones (from the custom properties part)
// of a package.
void ReadProperties(const TOpcPackage& parts, const std::string& fileName,
                    TDocumentProperties& properties);

// The property parts whose values have changed, written anew with every other element as
// it was. A change to a built-in property of a file without a core properties part
// raises EOleException naming fileName.
std::vector<TZipEntry> ChangedPropertyParts(const TDocumentProperties& properties,
                                            const TOpcPackage& parts, const std::string& fileName);

}  // namespace merivo::wordproc
