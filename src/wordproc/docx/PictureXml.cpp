/*
 * Reads pictures out of drawing XML, writes them back, and gathers what a package needs to hold
 * them. FindPicture decides what counts as a picture, both for ReadPicture and for the rewriting
 * of a picture that was read. TMediaParts collects images, relationships and new parts while the
 * run XML is made, handing out part names and relationship ids as it goes. Entries turns that
 * state into package parts, so it must be called after the last picture, link or part has been
 * added. The package itself is only consulted.
 */
#include <merivo/wordproc/docx/PictureXml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include <merivo/framework/SysUtils.h>
#include <merivo/wordproc/docx/SafeXml.h>
#include <merivo/wordproc/model/Shape.h>

namespace merivo::wordproc {

namespace {

constexpr const char* kImageRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr const char* kHyperlinkRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
constexpr const char* kRelationshipsNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";

// Compares the name as written, prefix included; namespace declarations are not resolved.
bool Is(const pugi::xml_node& node, const char* name) {
  return std::strcmp(node.name(), name) == 0;
}

// The only element child of node, or an empty node when it has none or several.
pugi::xml_node OnlyChild(const pugi::xml_node& node) {
  pugi::xml_node found;
  for (pugi::xml_node child : node.children()) {
    // Comments and text between the elements do not count as children here.
    if (child.type() != pugi::node_element)
      continue;
    if (found)
      return {};
    found = child;
  }
  return found;
}

// The drawing of a picture (in its own right, or the choice of an mc:AlternateContent
// whose fallback is VML), its frame (wp:inline or wp:anchor) and its pic:pic, or empty
// nodes.
struct TPictureNodes {
  pugi::xml_node Drawing;
  pugi::xml_node Frame;
  pugi::xml_node Pic;
};

// Walks down from the node and gives up with empty nodes at the first level that does not fit. A
// missing child needs no check of its own: pugixml answers calls on an empty node with empty nodes
// and an empty name, which then fail the name tests.
TPictureNodes FindPicture(const pugi::xml_node& node) {
  pugi::xml_node drawing = node;
  if (Is(node, "mc:AlternateContent")) {
    drawing = OnlyChild(node.child("mc:Choice"));
  }
  if (!Is(drawing, "w:drawing"))
    return {};
  const pugi::xml_node frame = OnlyChild(drawing);
  if (!Is(frame, "wp:inline") && !Is(frame, "wp:anchor"))
    return {};
  const pugi::xml_node pic = OnlyChild(frame.child("a:graphic").child("a:graphicData"));
  // The r:embed attribute must be there; ChangedXml relies on it when it sets a new relationship
  // id.
  if (!Is(pic, "pic:pic") || !pic.child("pic:blipFill").child("a:blip").attribute("r:embed"))
    return {};
  return {drawing, frame, pic};
}

// A missing node or attribute reads as an empty string and so gives 0, which is what the readers
// of sizes and crops count on.
int64_t Number(const pugi::xml_node& node, const char* attribute) {
  return std::strtoll(node.attribute(attribute).value(), nullptr, 10);
}

// The node is a handle passed by value, so the change still lands in the document it belongs to.
void SetNumber(pugi::xml_node node, const char* attribute, int64_t value) {
  pugi::xml_attribute a = node.attribute(attribute);
  if (!a)
    a = node.append_attribute(attribute);
  a.set_value(std::to_string(value).c_str());
}

// Sets an attribute, or removes it when the value is empty.
void SetText(pugi::xml_node node, const char* attribute, const std::string& value) {
  if (value.empty()) {
    node.remove_attribute(attribute);
    return;
  }
  pugi::xml_attribute a = node.attribute(attribute);
  if (!a)
    a = node.append_attribute(attribute);
  a.set_value(value.c_str());
}

// A child element, made (before the element named `before` when there is one) when missing.
pugi::xml_node ChildOf(pugi::xml_node node, const char* name, const char* before = nullptr) {
  if (pugi::xml_node child = node.child(name))
    return child;
  if (before) {
    if (pugi::xml_node next = node.child(before))
      return node.insert_child_before(name, next);
  }
  return node.append_child(name);
}

// The drawing of a new inline picture, with the relationship id and drawing id.
std::string NewInlineXml(const TPicture& picture, const std::string& relationshipId,
                         uint32_t drawingId) {
  const std::string cx = std::to_string(picture.WidthEmu);
  const std::string cy = std::to_string(picture.HeightEmu);
  const std::string id = std::to_string(drawingId);
  // The wp, a, pic and r prefixes are declared inside the fragment, so only w must be declared
  // where the run is inserted. The a prefix is declared twice because a:graphicFrameLocks and
  // a:graphic lie in separate branches. The size appears twice as well, as the frame's extent and
  // as the picture's own a:ext.
  return "<w:r><w:drawing><wp:inline "
         "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
         "distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"" +
         cx + "\" cy=\"" + cy +
         "\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:docPr id=\"" + id +
         "\" name=\"Picture " + id +
         "\"/><wp:cNvGraphicFramePr><a:graphicFrameLocks "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "noChangeAspect=\"1\"/></wp:cNvGraphicFramePr><a:graphic "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
         "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic "
         "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr>"
         "<pic:cNvPr id=\"" +
         id + "\" name=\"Picture " + id +
         "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
         "r:embed=\"" +
         relationshipId +
         "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off "
         "x=\"0\" y=\"0\"/><a:ext cx=\"" +
         cx + "\" cy=\"" + cy +
         "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
         "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

// A picture read from the file, written with what this layer changed.
std::string ChangedXml(const std::string& runXml, const TPicture& picture,
                       const std::string& relationshipId) {
  pugi::xml_document xml;
  LoadXml(xml, runXml, "the document", "a picture");
  pugi::xml_node run = xml.document_element();
  pugi::xml_node drawing = run.child("w:drawing");
  // The run holds its drawing either directly or as the choice of an mc:AlternateContent.
  if (!drawing) {
    // The VML fallback would show the old image: the drawing alone takes its place.
    pugi::xml_node alternate = run.child("mc:AlternateContent");
    // The copy must be made before the alternate is removed, since the drawing lives inside it and
    // it also marks the place to insert.
    drawing = run.insert_copy_before(FindPicture(alternate).Drawing, alternate);
    run.remove_child(alternate);
  }
  // Looked up again from the drawing that is now in the run, so that the edits below reach the
  // copy and not the nodes removed with the alternate.
  const TPictureNodes nodes = FindPicture(drawing);
  // A drawing that is not a picture is returned exactly as it came in.
  if (!nodes.Frame)
    return runXml;
  pugi::xml_node extent = ChildOf(nodes.Frame, "wp:extent");
  SetNumber(extent, "cx", picture.WidthEmu);
  SetNumber(extent, "cy", picture.HeightEmu);
  // The drawing and the picture inside it carry the alternative text alike.
  for (pugi::xml_node properties :
       {nodes.Frame.child("wp:docPr"), nodes.Pic.child("pic:nvPicPr").child("pic:cNvPr")}) {
    if (properties) {
      // An empty text removes the attribute, so clearing a description in the model also clears it
      // in the file.
      SetText(properties, "descr", picture.Description);
      SetText(properties, "title", picture.Title);
    }
  }
  // Creates whichever of the three levels is missing, then gives the inner size the same values as
  // wp:extent.
  pugi::xml_node ext = ChildOf(ChildOf(ChildOf(nodes.Pic, "pic:spPr"), "a:xfrm"), "a:ext");
  SetNumber(ext, "cx", picture.WidthEmu);
  SetNumber(ext, "cy", picture.HeightEmu);

  pugi::xml_node blipFill = nodes.Pic.child("pic:blipFill");
  pugi::xml_node blip = blipFill.child("a:blip");
  // An empty id means that the picture carries no image of its own; the reference already in the
  // XML then stays.
  if (!relationshipId.empty()) {
    blip.attribute("r:embed").set_value(relationshipId.c_str());
    // Another rendition of the old image (an SVG, a linked original) would be shown instead.
    blip.remove_attribute("r:link");
    blip.remove_child("a:extLst");
  }
  const bool cropped =
      picture.CropLeft || picture.CropTop || picture.CropRight || picture.CropBottom;
  // All four sides at zero is the uncropped state, written as no a:srcRect at all.
  if (!cropped) {
    blipFill.remove_child("a:srcRect");
  } else {
    pugi::xml_node srcRect = blipFill.child("a:srcRect");
    // The schema wants a:srcRect straight after a:blip and before the fill mode, so it cannot
    // simply be appended.
    if (!srcRect)
      srcRect = blipFill.insert_child_after("a:srcRect", blip);
    for (const auto& [name, value] : {std::pair{"l", picture.CropLeft},
                                      {"t", picture.CropTop},
                                      {"r", picture.CropRight},
                                      {"b", picture.CropBottom}}) {
      // A side left out counts as 0. With only CropLeft at 25000, the element ends up with
      // l="25000", and any old t, r or b is removed.
      if (value)
        SetNumber(srcRect, name, value);
      else
        srcRect.remove_attribute(name);
    }
  }
  return NodeXml(xml.document_element());
}

// A part name's folder, with its slash ("word/").
std::string FolderOf(const std::string& part) {
  // A name without a slash lies at the root and has the empty folder.
  const size_t slash = part.rfind('/');
  return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

}  // namespace

// Fills in size, alternative text and crop only; Media is not set here. A missing wp:extent gives
// a size of 0 by 0.
std::optional<TPicture> ReadPicture(const pugi::xml_node& drawing) {
  const TPictureNodes nodes = FindPicture(drawing);
  if (!nodes.Frame)
    return std::nullopt;
  TPicture picture;
  const pugi::xml_node extent = nodes.Frame.child("wp:extent");
  picture.WidthEmu = Number(extent, "cx");
  picture.HeightEmu = Number(extent, "cy");
  const pugi::xml_node docPr = nodes.Frame.child("wp:docPr");
  picture.Description = docPr.attribute("descr").value();
  picture.Title = docPr.attribute("title").value();
  // Without an a:srcRect all four sides read as 0, the same state that ChangedXml writes by
  // leaving the element out.
  const pugi::xml_node srcRect = nodes.Pic.child("pic:blipFill").child("a:srcRect");
  picture.CropLeft = Number(srcRect, "l");
  picture.CropTop = Number(srcRect, "t");
  picture.CropRight = Number(srcRect, "r");
  picture.CropBottom = Number(srcRect, "b");
  return picture;
}

// Scans the text without parsing it. For wp:docPr id="7" the search stops at "docPr ", finds "
// id=" at the space that ends that word, and reads the 7 five characters further on. The space in
// the search text keeps longer attribute names that end in id from matching.
uint32_t LargestDrawingId(const std::string& xml) {
  uint32_t largest = 0;
  for (size_t at = xml.find("docPr "); at != std::string::npos; at = xml.find("docPr ", at + 1)) {
    const size_t end = xml.find('>', at);
    const size_t id = xml.find(" id=\"", at);
    // An id beyond the closing bracket belongs to a later element.
    if (id == std::string::npos || id > end)
      continue;
    const unsigned long long value = std::strtoull(xml.c_str() + id + 5, nullptr, 10);
    // Capped a little below the top of the 32-bit range, so that 15 more ids can be given out
    // before the counter would wrap to 0.
    largest = std::max<uint32_t>(
        largest, static_cast<uint32_t>(std::min<unsigned long long>(value, 0xFFFFFFF0ull)));
  }
  return largest;
}

// Keeps a reference to the package, which must therefore outlive this object.
TMediaParts::TMediaParts(const TOpcPackage& package, uint32_t drawingIds)
    : FPackage(package), FDrawingIds(drawingIds) {}

// The shape must have a picture, as the pointer is used unchecked. The image is stored first,
// because the relationship needs the name of its part, and the XML needs the id of the
// relationship.
std::string TMediaParts::PictureRunXml(const TShape& shape, const std::string& part) {
  const TPicture& picture = *shape.Picture();
  const std::string relationshipId =
      picture.Media ? RelationshipId(part, kImageRelationship, PartOf(picture.Media), false)
                    : std::string();
  // No XML kept from a file means a picture made here. It takes the next drawing id: when the
  // largest read was 7, it gets 8. A picture that was read keeps the id in its XML.
  if (shape.AnchorXml().empty())
    return NewInlineXml(picture, relationshipId, ++FDrawingIds);
  return ChangedXml(shape.AnchorXml(), picture, relationshipId);
}

// The reference returned points into FStored and holds only until the next image is added, so use
// it at once or copy it.
const std::string& TMediaParts::PartOf(const std::shared_ptr<const TMedia>& media) {
  for (const TStored& stored : FStored) {
    // The cheap test for the same object comes first; equal bytes in another object also share the
    // part.
    if (stored.Media == media || stored.Media->Bytes == media->Bytes)
      return stored.Part;
  }
  auto taken = [&](const std::string& name) {
    return FPackage.Has(name) || std::any_of(FStored.begin(), FStored.end(), [&](const TStored& s) {
             return SameText(s.Part, name);
           });
  };
  std::string name;
  // Starts after the number of images stored and goes up until the name is free. When nothing is
  // stored yet but the package holds word/media/merivo1.png, a first PNG becomes
  // word/media/merivo2.png.
  for (size_t n = FStored.size() + 1;; ++n) {
    name = "word/media/merivo" + std::to_string(n) + "." + media->Info.Extension();
    if (!taken(name))
      break;
  }
  FStored.push_back({media, name});
  return FStored.back().Part;
}

void TMediaParts::AddCopiedPart(const std::string& part, const std::string& from) {
  FCopiedFrom[part] = from;
  // Creates an empty list, so that Entries visits the part and writes its copied relationships
  // even when none are added.
  FRelationships[part];
}

const std::string& TMediaParts::RelationshipSource(const std::string& part) const {
  const auto copied = FCopiedFrom.find(part);
  // May return the argument itself, so the result must not outlive the string passed in.
  return copied == FCopiedFrom.end() ? part : copied->second;
}

std::string TMediaParts::LinkId(const std::string& part, const std::string& address) {
  return RelationshipId(part, kHyperlinkRelationship, address, true);
}

// A part the package already has keeps its relationship and content type, and only its bytes are
// replaced. Call this once per name, as each call adds an entry.
void TMediaParts::PutPart(const std::string& name, std::string bytes,
                          const std::string& contentType, const std::string& from,
                          const std::string& relationshipType) {
  if (!FPackage.Has(name))
    RelationshipId(from, relationshipType, name, false);
  // An empty content type tells Entries that nothing needs declaring for this part.
  FPut.push_back({name, std::move(bytes), FPackage.Has(name) ? std::string() : contentType});
}

std::string TMediaParts::RelationshipId(const std::string& part, const std::string& type,
                                        const std::string& target, bool external) {
  auto& made = FRelationships[part];
  for (const TRelationship& relationship : made) {
    // Looks only at relationships made here; one that the package already has for the same target
    // is not reused.
    if (relationship.Target == target && relationship.Type == type)
      return relationship.Id;
  }
  std::set<std::string> taken;
  // For a copied part these are the ids of its source, which will stand in the same relationship
  // part as the new ones.
  for (const TRelationship& relationship : FPackage.Relationships(RelationshipSource(part)))
    taken.insert(relationship.Id);
  for (const TRelationship& relationship : made)
    taken.insert(relationship.Id);
  std::string id;
  // With one relationship made so far the search begins at rIdMerivo2; if the file as read already
  // uses that id, it moves on to rIdMerivo3.
  for (size_t n = made.size() + 1;; ++n) {
    id = "rIdMerivo" + std::to_string(n);
    if (!taken.count(id))
      break;
  }
  made.push_back({id, type, target, external});
  return id;
}

// Builds the result from the collected state without changing it.
std::vector<TZipEntry> TMediaParts::Entries() const {
  std::vector<TZipEntry> entries;
  for (const TStored& stored : FStored)
    entries.push_back({stored.Part, stored.Media->Bytes});
  for (const TPut& put : FPut)
    entries.push_back({put.Name, put.Bytes});

  for (const auto& [part, made] : FRelationships) {
    const std::string relsPart = TOpcPackage::RelationshipsPart(part);
    // A copied part reads its source's relationships but writes them under its own name; for other
    // parts the two names are the same.
    const std::string readPart = TOpcPackage::RelationshipsPart(RelationshipSource(part));
    pugi::xml_document rels;
    if (FPackage.Has(readPart)) {
      // The existing relationships are loaded and added to, because the entry replaces the whole
      // part and the ids already used in the XML must still resolve.
      LoadXml(rels, FPackage.Data(readPart), "the document", readPart);
    } else if (made.empty()) {
      // Happens for a copied part whose source has no relationships and that gained none.
      continue;
    } else {
      rels.append_child("Relationships").append_attribute("xmlns") = kRelationshipsNs;
    }
    for (const TRelationship& added : made) {
      pugi::xml_node relationship = rels.document_element().append_child("Relationship");
      relationship.append_attribute("Id") = added.Id.c_str();
      relationship.append_attribute("Type") = added.Type.c_str();
      const std::string folder = FolderOf(part);
      // Inside the package, targets are written relative to the source part's folder where
      // possible. From word/document.xml, word/media/merivo1.png becomes media/merivo1.png; from a
      // part in another folder it becomes /word/media/merivo1.png, counted from the package root.
      // External addresses are written as they are.
      const std::string target = added.External ? added.Target
                                 : added.Target.compare(0, folder.size(), folder) == 0
                                     ? added.Target.substr(folder.size())
                                     : "/" + added.Target;
      relationship.append_attribute("Target") = target.c_str();
      if (added.External)
        relationship.append_attribute("TargetMode") = "External";
    }
    entries.push_back({relsPart, DocumentXml(rels)});
  }

  const bool newTypes = std::any_of(FPut.begin(), FPut.end(),
                                    [](const TPut& put) { return !put.ContentType.empty(); });
  // When no image was stored and no new type was given, the content types part of the package
  // stays as it is and gets no entry.
  if (!FStored.empty() || newTypes) {
    pugi::xml_document types;
    LoadXml(types, FPackage.Data(TOpcPackage::kContentTypesPart), "the document",
            TOpcPackage::kContentTypesPart);
    pugi::xml_node root = types.document_element();
    std::set<std::string> defaults;
    for (pugi::xml_node node : root.children("Default"))
      defaults.insert(LowerCase(node.attribute("Extension").value()));
    for (const TStored& stored : FStored) {
      const std::string extension = stored.Media->Info.Extension();
      // The insertion fails when the package or an earlier image has declared the extension, so
      // two PNG images add one Default between them.
      if (!defaults.insert(extension).second)
        continue;
      pugi::xml_node node = root.prepend_child("Default");
      node.append_attribute("Extension") = extension.c_str();
      node.append_attribute("ContentType") = stored.Media->Info.ContentType();
    }
    for (const TPut& put : FPut) {
      if (put.ContentType.empty())
        continue;
      // Declared by name, since parts with the same extension can have different types. PartName
      // starts with a slash, which the part names held here lack.
      pugi::xml_node node = root.append_child("Override");
      node.append_attribute("PartName") = ("/" + put.Name).c_str();
      node.append_attribute("ContentType") = put.ContentType.c_str();
    }
    entries.push_back({TOpcPackage::kContentTypesPart, DocumentXml(types)});
  }
  return entries;
}

}  // namespace merivo::wordproc
