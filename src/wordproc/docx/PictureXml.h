#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include <merivo/wordproc/docx/OpcPackage.h>
#include <merivo/wordproc/model/Picture.h>

namespace merivo::wordproc {

class TShape;

// The picture a drawing shows: a w:drawing whose wp:inline or wp:anchor holds one pic:pic
// with an embedded image. nullopt for any other drawing (a chart, a shape, a text box, a
// linked picture, VML).
std::optional<TPicture> ReadPicture(const pugi::xml_node& drawing);

// The largest drawing id (wp:docPr id) in the XML of a part, or 0.
uint32_t LargestDrawingId(const std::string& xml);

// What the written parts of a document add to its package: the images their pictures
// show, each stored once as a media part of its own, with a relationship to it from each
// part that shows it; the relationships of the hyperlinks made or changed in this layer;
// parts made anew (the styles and numbering the content made here uses). Names and
// relationship ids are chosen so as not to meet those of the package.
class TMediaParts {
 public:
  // drawingIds: the largest drawing id of the package's parts; new pictures get the ids
  // after it.
  TMediaParts(const TOpcPackage& package, uint32_t drawingIds);

  // A new part whose relationships begin as a copy of those of the part it was copied
  // from: new ones are chosen beside them, and the copy is among the entries.
  void AddCopiedPart(const std::string& part, const std::string& from);

  // The run XML of a picture that this layer made or changed, in the part given.
  std::string PictureRunXml(const TShape& shape, const std::string& part);

  // The id of a relationship of a part to an address outside the package, for a
  // hyperlink; one per part and address.
  std::string LinkId(const std::string& part, const std::string& address);

  // A part that takes the place of the package's part of that name, or is added with its
  // content type and a relationship of the type given from the part `from`.
  void PutPart(const std::string& name, std::string bytes, const std::string& contentType,
               const std::string& from, const std::string& relationshipType);

  // The media parts and the relationship and content type parts that now name them, to
  // add to the package or to take the place of its parts of the same names.
  std::vector<TZipEntry> Entries() const;

 private:
  struct TStored {
    std::shared_ptr<const TMedia> Media;
    std::string Part;
  };
  // The part storing the image, made on first use.
  const std::string& PartOf(const std::shared_ptr<const TMedia>& media);
  // The relationship id under which a part refers to a target (a part's name, or an
  // address outside the package), made on first use.
  std::string RelationshipId(const std::string& part, const std::string& type,
                             const std::string& target, bool external);

  struct TPut {
    std::string Name;
    std::string Bytes;
    std::string ContentType;
  };

  const TOpcPackage& FPackage;
  uint32_t FDrawingIds;
  std::vector<TStored> FStored;
  std::vector<TPut> FPut;
  // Source part: its new relationships, in order made.
  std::map<std::string, std::vector<TRelationship>> FRelationships;
  // The part whose relationships a part has as read: its own, or for a copied part those
  // of the part it was copied from.
  const std::string& RelationshipSource(const std::string& part) const;
  // New part: the part it was copied from.
  std::map<std::string, std::string> FCopiedFrom;
};

}  // namespace merivo::wordproc
