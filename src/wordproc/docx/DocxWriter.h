#pragma once

#include <string>

#include <merivo/wordproc/docx/ByteSink.h>

namespace merivo::wordproc {

class TDocument;
class TMediaParts;
class TStory;

// The .docx file of a document: its package with the main document part written from the
// model, the parts of its other stories and properties written anew where they have
// changed, every other part as it was. A document without a package gets the parts of a new
// document. fileName names the file in error messages. The file goes to write as it is
// made, so that a large document's file is never held whole; the other form returns it.
void WriteDocx(const TDocument& document, const std::string& fileName, const TByteSink& write);
std::string WriteDocx(const TDocument& document, const std::string& fileName);

// The XML of a header, footer or notes story as its part holds it: the blocks, or for a
// notes story its entries with their blocks. New and changed pictures have their images
// stored through media as shown by the part named; without media they are written as read.
std::string StoryXml(const TDocument& document, const TStory& story, TMediaParts* media = nullptr,
                     const std::string& part = std::string());

}  // namespace merivo::wordproc
