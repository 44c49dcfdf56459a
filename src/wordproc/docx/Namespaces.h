#pragma once

#include <pugixml.hpp>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace merivo::wordproc {

// The WordprocessingML namespace.
inline constexpr const char* kWordNamespace =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// The namespace declarations of one XML part, and the names its elements and attributes are
// read by. This layer reads names with the prefixes WordprocessingML documents give their
// namespaces (w:, r:, m:, mc:, wp:, a:, pic:, v:, wps:, wpg:, w14:), so that is what a part
// gets: a namespace of these under another prefix or as the default namespace takes its
// usual prefix, and a usual prefix that the part binds to another namespace, or a prefix
// bound to two namespaces, gives way to a new one. The prefixes named in markup
// compatibility attributes (mc:Ignorable and the like) follow. The declarations of the whole
// part are gathered for its root element, as the model's content is written anew without
// those made inside it. Time and memory grow linearly with the part.
class TPartNamespaces {
 public:
  TPartNamespaces();

  // Takes the declarations of an element around those Rename is given, for good (a main
  // part's root and body, when the body is read in pieces).
  void Surround(const pugi::xml_node& element);
  // Renames top and everything in it, and notes the declarations made there.
  void Rename(pugi::xml_node top);
  // Declares on root each prefix noted that root does not declare.
  void DeclareOn(pugi::xml_node root) const;

 private:
  struct TUndo {
    std::string Prefix;
    bool Renames;
  };

  // Takes an element's declarations into the scope (to be left by undo when given) and
  // renames them.
  void Declare(pugi::xml_node element, std::vector<TUndo>* undo);
  // The prefix a namespace declared with the given prefix ("" for the default) takes;
  // "" for a default namespace that stays the default.
  std::string PrefixFor(const std::string& prefix, const std::string& uri);
  // The prefix a name with the given prefix takes where it stands ("" for a name without
  // one that stays so), or null when it keeps its own.
  const std::string* Renamed(const std::string& prefix) const;
  void RenameNames(pugi::xml_node element) const;
  // A list of prefixes, or of names ("p:local", "p:*") when qualified, renamed.
  std::string RenamedList(const char* list, bool qualified) const;
  void Leave(std::vector<TUndo>& undo, size_t mark);

  std::unordered_map<std::string, std::string> FPrefixOfUri;
  std::unordered_map<std::string, std::string> FUriOfPrefix;
  // The prefixes declared and their namespaces, in the order first met.
  std::vector<std::pair<std::string, std::string>> FNoted;
  // The prefix each prefix stands for where the walk is, innermost last ("" as the
  // default: unprefixed names of a known namespace take the prefix it stands for).
  std::unordered_map<std::string, std::vector<std::string>> FScope;
  size_t FRenaming = 0;  // bindings in the scope that change names
};

}  // namespace merivo::wordproc
