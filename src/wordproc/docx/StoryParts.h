#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <merivo/wordproc/docx/OpcPackage.h>

namespace merivo::wordproc {

class TDocument;
class TMediaParts;

// Whether a relationship is of the type whose name ends with suffix ("/header").
bool IsOfType(const TRelationship& relationship, std::string_view suffix);

// Reads what the model holds of a package besides the main story: the headers and
// footers that the main part's relationships name, the footnotes, endnotes and comments,
// and the core and custom properties. A part that is not what its relationship says is
// left as it is, unread.
void ReadOtherParts(const TOpcPackage& parts, const std::string& mainPart,
                    const std::string& fileName, TDocument& document);

// Notes what each story read holds, once the document is normalized, so that the parts
// whose stories do not change are written back as they were.
void NoteStoriesAsRead(TDocument& document);

// The XML of a story's part: the XML around the content as read (TStorySource::FrameXml)
// with the content in its place; false when the frame has no place for it.
bool PutStoryContent(std::string& frameXml, const std::string& content);

// The parts whose stories or properties have changed since they were read, written anew
// (the images of their new pictures through media); every other part stays as the
// package holds it.
std::vector<TZipEntry> ChangedOtherParts(const TDocument& document, const TOpcPackage& parts,
                                         const std::string& fileName, TMediaParts& media);

}  // namespace merivo::wordproc
