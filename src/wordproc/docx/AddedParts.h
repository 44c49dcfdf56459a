#pragma once

#include <string>
#include <vector>

#include <merivo/wordproc/docx/OpcPackage.h>

namespace merivo::wordproc {

class TDocument;
class TMediaParts;

// What the model needs to know of a package so as to add to it without meeting its names:
// the relationship ids of the main part and the largest list ids of its numbering.
void ReadPartFacts(const TOpcPackage& parts, const std::string& mainPart, TDocument& document);

// The parts a document has beyond its package, added to the entries changed: the header
// and footer stories copied from others (each a new part beside the one it was copied
// from, with a copy of its relationships, a content type and a relationship from the main
// part). New pictures of the new parts go through media; what media writes of the
// relationship and content type parts is taken into account, so call WriteStories before
// media.Entries() and Finish with its entries.
class TAddedParts {
 public:
  TAddedParts(const TDocument& document, const TOpcPackage& parts, const std::string& mainPart,
              const std::string& fileName);

  // The new story parts, their XML written now (pictures through media).
  void WriteStories(TMediaParts& media, std::vector<TZipEntry>& changed);
  // The content types and the main part's relationships, edited in the entries changed
  // (which by now hold media's) or taken from the package.
  void Finish(std::vector<TZipEntry>& changed) const;

 private:
  struct TNewPart {
    std::string Part;
    std::string CopyOf;
    std::vector<std::string> Ids;
  };

  const TDocument& FDocument;
  const TOpcPackage& FParts;
  const std::string& FMainPart;
  const std::string& FFileName;
  std::vector<TNewPart> FNew;
};

}  // namespace merivo::wordproc
