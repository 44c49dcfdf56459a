#pragma once

#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "wordproc/docx/Zip.h"

namespace merivo::wordproc {

struct TRelationship {
  std::string Id;
  std::string Type;
  std::string Target;
  bool External = false;
};

// The parts of an Office Open XML package with their content types and relationships.
// A part keeps its bytes exactly as read until it is replaced, and so do
// [Content_Types].xml and every relationship part until an entry is added to them.
class TOpcPackage {
 public:
  static constexpr const char* kContentTypesPart = "[Content_Types].xml";

  // Takes the entries of a zip archive; EOleException naming fileName when the archive
  // holds no [Content_Types].xml or one that is not well-formed.
  static TOpcPackage FromZip(std::vector<TZipEntry> entries, const std::string& fileName);
  // The package as a zip archive, the parts in their order.
  std::string ToZip(const std::string& fileName) const;

  // Part names as in the archive, without a leading "/"; compared without regard to case.
  bool Has(const std::string& part) const;
  const std::string& Data(const std::string& part) const;
  // Takes a part's bytes out, leaving the part empty.
  std::string Release(const std::string& part);
  // Replaces a part's bytes, or adds a part at the end.
  void Set(const std::string& part, std::string data);
  std::vector<std::string> Names() const;
  const std::vector<TZipEntry>& Entries() const { return FParts; }

  // The content type of a part by its override or by the default of its extension.
  std::string ContentType(const std::string& part) const;
  void SetContentType(const std::string& part, const std::string& contentType);

  // The relationships whose source is the part ("" for the package itself).
  std::vector<TRelationship> Relationships(const std::string& source) const;
  // Adds a relationship and returns its new id.
  std::string AddRelationship(const std::string& source, const std::string& type,
                              const std::string& target, bool external);
  // The part a relationship of source points to.
  static std::string ResolveTarget(const std::string& source, const std::string& target);
  // The relationship part of a source part.
  static std::string RelationshipsPart(const std::string& source);

  // A part name not yet in use, made from a wanted one ("word/media/image1.png" gives
  // "word/media/image2.png" when that is taken).
  std::string FreeName(const std::string& wanted) const;

 private:
  const TZipEntry* Find(const std::string& part) const;
  void LoadPart(pugi::xml_document& doc, const std::string& part) const;

  std::vector<TZipEntry> FParts;
  std::map<std::string, size_t> FIndex;  // lower-case name -> position in FParts
};

}  // namespace merivo::wordproc
