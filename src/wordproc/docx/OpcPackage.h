#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <merivo/wordproc/docx/Zip.h>

namespace merivo::wordproc {

struct TRelationship {
  std::string Id;
  std::string Type;
  std::string Target;
  bool External = false;
};

// The parts of an Office Open XML package, each with its bytes exactly as read, and the
// relationships between them. Parts may stay in the archive they were read from until
// someone asks for their bytes.
class TOpcPackage {
 public:
  static constexpr const char* kContentTypesPart = "[Content_Types].xml";

  // Takes the entries of a zip archive; EOleException naming fileName when the archive
  // holds no [Content_Types].xml or one that is not well-formed.
  static TOpcPackage FromZip(std::vector<TZipEntry> entries, const std::string& fileName);
  // Reads a package from its archive: the content types and the relationships are held,
  // every other part stays in the archive; the usual main document part is not even
  // inflated until it is read (ReleaseInPieces). An XML part that holds a DOCTYPE is refused
  // (EOleException) as parsing it would be, also one that is never parsed.
  static TOpcPackage Read(const std::shared_ptr<TZipSource>& source);

  // Part names as in the archive, without a leading "/"; compared without regard to case.
  bool Has(const std::string& part) const;
  // A part's bytes, read from its archive the first time they are asked for.
  const std::string& Data(const std::string& part) const;
  // Takes a part's bytes out, leaving the part empty: hands them to take piece by piece as
  // they are inflated (at once when they are held), for a part too large to hold whole.
  void ReleaseInPieces(const std::string& part,
                       const std::function<void(const char*, size_t)>& take);
  // Whether a part is XML: by its content type, or by its name (.xml, .rels) when
  // [Content_Types].xml gives it none.
  bool IsXml(const std::string& part) const;
  // The parts in archive order; a part still in its archive has its Source set.
  const std::vector<TZipEntry>& Entries() const { return FParts; }

  // The relationships whose source is the part ("" for the package itself).
  std::vector<TRelationship> Relationships(const std::string& source) const;
  // The part a relationship of source points to.
  static std::string ResolveTarget(const std::string& source, const std::string& target);
  // The relationship part of a source part.
  static std::string RelationshipsPart(const std::string& source);

 private:
  TZipEntry* Find(const std::string& part) const;

  // Loaded on demand from their archive, so changed by const readers.
  mutable std::vector<TZipEntry> FParts;
  std::unique_ptr<std::mutex> FLoading = std::make_unique<std::mutex>();
  std::map<std::string, size_t> FIndex;  // lower-case name -> position in FParts
  // Content types by lower-case extension, and by lower-case part name.
  std::map<std::string, std::string> FDefaultTypes;
  std::map<std::string, std::string> FOverrideTypes;
};

}  // namespace merivo::wordproc
