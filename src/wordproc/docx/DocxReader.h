#pragma once

#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include <merivo/wordproc/docx/OpcPackage.h>

namespace merivo::wordproc {

class TBlockContainer;
class TDocument;
class TStory;

// Reads a .docx file held in memory into an empty document: the main story, its tables
// and shapes, the body's section properties and the package with every other part.
// Bad input raises EOleException naming fileName and the fault.
void ReadDocx(const std::string& bytes, const std::string& fileName, TDocument& document);

// The same for the .docx file at path, which stays open while the document's package lives:
// parts the document only carries along are copied from it when the document is saved.
void ReadDocxFile(const std::string& path, const std::string& fileName, TDocument& document);

// The targets of a part's hyperlink relationships by their ids: the start of a hyperlink
// read from the part carries the target it names (see wordproc/edit/Hyperlinks.h).
using TLinkTargets = std::map<std::string, std::string>;
TLinkTargets LinkTargets(const TOpcPackage& parts, const std::string& part);

// Reads the blocks of an element (a header, a footer) into a container, with the marks
// that stand after its last paragraph. What is read leaves the element.
void ReadContent(pugi::xml_node parent, TBlockContainer& container, const std::string& fileName,
                 const TLinkTargets& links);

// Reads one entry of a notes part (a w:footnote, w:endnote or w:comment) at the end of a
// notes story: its blocks, the first paragraph beginning with the entry's start mark (a
// paragraph is made for it when the entry has none). What is read leaves the element.
void ReadEntry(pugi::xml_node entry, TStory& notes, const std::string& fileName,
               const TLinkTargets& links);

// Reads the body of a main part into its story a piece at a time, so that a long body is
// never parsed whole: elements of the body (Blocks), and the children of a table of the
// body a few at a time (TablePart, each piece under a copy of the table's element). What
// is read leaves the element.
class TBodyReader {
 public:
  TBodyReader(const std::string& fileName, TStory& main, TLinkTargets links);
  ~TBodyReader();
  TBodyReader(const TBodyReader&) = delete;
  TBodyReader& operator=(const TBodyReader&) = delete;

  void Blocks(pugi::xml_node parent);
  // opens: the first piece of a table; closes: its last.
  void TablePart(pugi::xml_node tbl, bool opens, bool closes);
  // The end of the body: the range marks still waiting go into its last paragraph.
  void Finish();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace merivo::wordproc
