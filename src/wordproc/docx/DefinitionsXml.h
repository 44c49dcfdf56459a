#pragma once

#include <string>

#include <merivo/wordproc/model/AddedDefinitions.h>

namespace merivo::wordproc {

class TDocument;
class TMediaParts;
class TOpcPackage;
class TPackage;

// The id of the style content made in this layer uses for a purpose: the package's style
// of that built-in name ("heading 1", "Hyperlink") or id ("Heading1", "Hyperlink"), or one
// that the document's definitions add. Chosen once per document.
std::string StyleIdFor(TDocument& document, TAddedDefinitions::TStyle style);

// The largest ids of the package's numbering part, noted in the document's definitions so
// that the lists made and started anew take the ids after them.
void ReadListIds(const TOpcPackage& parts, const std::string& mainPart, TDocument& document);

// The styles and lists (new ones and ones started anew) the document's definitions add,
// written into the package's styles and numbering parts (made when the package has none)
// through media.
void AddDefinitionParts(const TDocument& document, const TPackage& package, TMediaParts& media);

}  // namespace merivo::wordproc
