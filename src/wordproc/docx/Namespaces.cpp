/*
 * Rewrites the namespace prefixes of a parsed XML tree in a single walk from the top down. Declare
 * settles each binding through PrefixFor and pushes it on FScope, RenameNames looks names up there
 * through Renamed, and Leave pops the bindings once the walk has passed their element. The
 * prefixes chosen last as long as the object, so pieces renamed one after another agree. Surround
 * must come before Rename, and DeclareOn after the last Rename, since it writes what has been
 * noted so far.
 */
#include <merivo/wordproc/docx/Namespaces.h>

#include <cstring>
#include <string_view>
#include <unordered_set>

namespace merivo::wordproc {

namespace {

struct TUsualPrefix {
  const char* Prefix;
  const char* Uri;
};

// The namespaces whose names this layer reads, with their usual prefixes.
constexpr TUsualPrefix kUsualPrefixes[] = {
    {"w", kWordNamespace},
    {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {"m", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
    {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
    {"pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
    {"v", "urn:schemas-microsoft-com:vml"},
    {"wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"},
    {"wpg", "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup"},
    {"w14", "http://schemas.microsoft.com/office/word/2010/wordml"},
};

const char* UsualPrefixOf(const std::string& uri) {
  for (const TUsualPrefix& usual : kUsualPrefixes) {
    if (uri == usual.Uri) {
      return usual.Prefix;
    }
  }
  return nullptr;
}

bool IsUsualPrefix(const std::string& prefix) {
  for (const TUsualPrefix& usual : kUsualPrefixes) {
    if (prefix == usual.Prefix) {
      return true;
    }
  }
  return false;
}

// The prefix of a name ("" for none) and the rest.
std::pair<std::string, const char*> Split(const char* name) {
  const char* colon = std::strchr(name, ':');
  return colon ? std::pair{std::string(name, colon), colon + 1} : std::pair{std::string(), name};
}

// The prefix a namespace declaration declares ("" for the default namespace), or null when
// the attribute is none.
const char* DeclaredPrefix(const char* name) {
  if (name[0] != 'x' || std::strncmp(name, "xmlns", 5) != 0) {
    return nullptr;
  }
  if (name[5] == '\0') {
    return name + 5;
  }
  // A name such as xmlnsfoo is no declaration. The result points into name and lives no longer
  // than it.
  return name[5] == ':' ? name + 6 : nullptr;
}

}  // namespace

TPartNamespaces::TPartNamespaces() = default;

// With no undo list, these bindings stay in FScope beneath whatever Rename adds. Outer elements
// must come first, as the binding pushed last is the one in force.
void TPartNamespaces::Surround(const pugi::xml_node& element) {
  Declare(element, nullptr);
}

void TPartNamespaces::Rename(pugi::xml_node top) {
  // pugixml's own walk, which is quicker than one through the public members of nodes.
  struct TWalker : pugi::xml_tree_walker {
    explicit TWalker(TPartNamespaces& self) : Self(self) {}
    TPartNamespaces& Self;
    std::vector<TUndo> Undo;
    std::vector<size_t> Marks;  // where the bindings of each open element begin in Undo
    void Enter(pugi::xml_node element, size_t level) {
      // An element at this level ends those open at the same level or deeper. With three marks
      // held, an element at level 1 pops two and leaves that of its parent, top.
      while (Marks.size() > level) {
        Self.Leave(Undo, Marks.back());
        Marks.pop_back();
      }
      Marks.push_back(Undo.size());
      // An element's declarations apply to its own name too, so they are taken in before names are
      // renamed.
      Self.Declare(element, &Undo);
      if (Self.FRenaming > 0) {
        Self.RenameNames(element);
      }
    }
    bool for_each(pugi::xml_node& node) override {
      if (node.type() == pugi::node_element) {
        Enter(node, static_cast<size_t>(depth()) + 1);
      }
      return true;
    }
  } walker(*this);
  // traverse passes for_each only what is inside top, with depth 0 for its children, so top is
  // entered here at level 0 and the others one above their depth.
  walker.Enter(top, 0);
  top.traverse(walker);
  Leave(walker.Undo, 0);
}

void TPartNamespaces::DeclareOn(pugi::xml_node root) const {
  std::unordered_set<std::string_view> declared;
  for (pugi::xml_attribute attribute : root.attributes()) {
    declared.insert(attribute.name());
  }
  for (const auto& [prefix, uri] : FNoted) {
    const std::string name = "xmlns:" + prefix;
    if (!declared.count(name)) {
      root.append_attribute(name.c_str()) = uri.c_str();
    }
  }
}

void TPartNamespaces::Declare(pugi::xml_node element, std::vector<TUndo>* undo) {
  // Most elements declare nothing.
  pugi::xml_attribute first = element.first_attribute();
  while (first && !DeclaredPrefix(first.name())) {
    first = first.next_attribute();
  }
  if (!first) {
    return;
  }
  bool renamed = false;
  for (pugi::xml_attribute attribute = first; attribute; attribute = attribute.next_attribute()) {
    const char* given = DeclaredPrefix(attribute.name());
    if (!given || std::strcmp(given, "xml") == 0 || std::strcmp(given, "xmlns") == 0) {
      continue;
    }
    // A copy is needed, as set_name below may overwrite the characters given points to.
    const std::string prefix = given;
    std::string taken = PrefixFor(prefix, attribute.value());
    const bool renames = taken != prefix;
    FRenaming += renames;
    if (undo) {
      undo->push_back({prefix, renames});
    }
    if (renames && !taken.empty()) {
      attribute.set_name(("xmlns:" + taken).c_str());
      renamed = true;
    }
    // An unchanged binding is pushed too, because it hides an outer one: xmlns="" inside an
    // element whose default became w stops unprefixed names from taking w.
    FScope[prefix].push_back(std::move(taken));
  }
  if (!renamed) {
    return;
  }
  // Two declarations that have come to one: a prefix and the default for one namespace.
  std::unordered_set<std::string_view> declared;
  // If xmlns and xmlns:x were both bound to the Word namespace, both are now xmlns:w, which XML
  // forbids on one element, so the later one goes. Removal frees the attribute, hence next is read
  // first.
  for (pugi::xml_attribute attribute = first, next; attribute; attribute = next) {
    next = attribute.next_attribute();
    if (DeclaredPrefix(attribute.name()) && !declared.insert(attribute.name()).second) {
      element.remove_attribute(attribute);
    }
  }
}

std::string TPartNamespaces::PrefixFor(const std::string& prefix, const std::string& uri) {
  const char* usual = UsualPrefixOf(uri);
  // An empty URI takes back a default namespace, and an unknown default namespace has no prefix to
  // keep, so both stay as declared.
  if (uri.empty() || (prefix.empty() && !usual)) {
    return prefix;
  }
  // The entry is added empty and filled in below. A namespace met before gets the prefix chosen
  // then, whatever prefix it is declared with now.
  const auto [found, added] = FPrefixOfUri.try_emplace(uri);
  if (!added) {
    return found->second;
  }
  std::string taken;
  if (usual) {
    taken = usual;
    FUriOfPrefix.emplace(taken, uri);
  } else if (!IsUsualPrefix(prefix) && FUriOfPrefix.try_emplace(prefix, uri).second) {
    taken = prefix;
  } else {
    // The first test finds no candidate yet; later ones also claim the name in FUriOfPrefix when
    // it is free. A foreign w becomes w1, the next one w2, and w14 is stepped over as a usual
    // prefix.
    for (int n = 1;
         taken.empty() || IsUsualPrefix(taken) || !FUriOfPrefix.try_emplace(taken, uri).second;
         ++n) {
      taken = prefix + std::to_string(n);
    }
  }
  found->second = taken;
  FNoted.push_back({taken, uri});
  return taken;
}

const std::string* TPartNamespaces::Renamed(const std::string& prefix) const {
  const auto found = FScope.find(prefix);
  if (found == FScope.end() || found->second.empty() || found->second.back() == prefix) {
    return nullptr;
  }
  return &found->second.back();
}

void TPartNamespaces::RenameNames(pugi::xml_node element) const {
  const auto [prefix, local] = Split(element.name());
  if (const std::string* taken = Renamed(prefix)) {
    element.set_name((*taken + ":" + local).c_str());
  }
  // The element has its new name by now, so mc:Choice is recognised whatever prefix the part gave
  // that namespace.
  const bool choice = std::strcmp(element.name(), "mc:Choice") == 0;
  for (pugi::xml_attribute attribute : element.attributes()) {
    const char* name = attribute.name();
    if (DeclaredPrefix(name)) {
      continue;
    }
    // An attribute without a prefix is in no namespace, so the default binding does not touch it.
    if (std::strchr(name, ':')) {
      const auto [attributePrefix, attributeLocal] = Split(name);
      if (const std::string* taken = Renamed(attributePrefix)) {
        attribute.set_name((*taken + ":" + attributeLocal).c_str());
      }
    }
    const std::string_view renamed = attribute.name();
    if (renamed == "mc:Ignorable" || renamed == "mc:MustUnderstand" ||
        (choice && renamed == "Requires")) {
      attribute.set_value(RenamedList(attribute.value(), false).c_str());
    } else if (renamed == "mc:ProcessContent") {
      attribute.set_value(RenamedList(attribute.value(), true).c_str());
    }
  }
}

std::string TPartNamespaces::RenamedList(const char* list, bool qualified) const {
  std::string result;
  const std::string_view text = list;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find_first_of(" \t\r\n", at), text.size());
    const std::string_view item = text.substr(at, end - at);
    // Unqualified, the whole item is the prefix; qualified, it is what stands before the colon, so
    // x:ins becomes w:ins when x stands for w.
    const size_t colon = qualified ? item.find(':') : item.size();
    const std::string prefix(item.substr(0, std::min(colon, item.size())));
    const std::string* taken = !prefix.empty() ? Renamed(prefix) : nullptr;
    result += taken ? *taken : prefix;
    result += item.substr(prefix.size());
    at = end;
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) {
      result += text[at++];
    }
  }
  return result;
}

// Bindings go in the reverse of the order they were pushed, so each undo entry matches the last
// binding of its prefix.
void TPartNamespaces::Leave(std::vector<TUndo>& undo, size_t mark) {
  while (undo.size() > mark) {
    const TUndo& last = undo.back();
    // A prefix no longer in force leaves the scope, which then holds what is in force.
    const auto bindings = FScope.find(last.Prefix);
    bindings->second.pop_back();
    if (bindings->second.empty()) {
      FScope.erase(bindings);
    }
    if (last.Renames) {
      --FRenaming;
    }
    undo.pop_back();
  }
}

}  // namespace merivo::wordproc
