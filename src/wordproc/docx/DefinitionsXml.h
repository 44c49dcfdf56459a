#pragma once

#include <string>

#include "wordproc/model/AddedDefinitions.h"

namespace merivo::wordproc {

class TDocument;
class TMediaParts;
class TPackage;

// The id of the style content made in this layer uses for a purpose: the package's style
// of that built-in name ("heading 1", "Hyperlink") or id ("Heading1", "Hyperlink"), or one
// that the document's definitions add. Chosen once per document.
std::string StyleIdFor(TDocument& document, TAddedDefinitions::TStyle style);

// A new list of the document's definitions, its ids after those of the package's
// numbering and of the lists made before.
TAddedDefinitions::TList& NewList(TDocument& document);

// The styles and lists the document's definitions add, written into the package's styles
// and numbering parts (made when the package has none) through media.
void AddDefinitionParts(const TDocument& document, const TPackage& package, TMediaParts& media);

}  // namespace merivo::wordproc
