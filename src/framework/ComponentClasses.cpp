#include <algorithm>
#include <list>

#include <merivo/framework/FormFiles.h>

namespace merivo {

namespace {

struct TClassRegistry {
  // A list, so that what FindClass returns stays valid while others register.
  std::list<TComponentClass> Classes;
  std::vector<std::pair<std::string, std::vector<std::string>>> Pages;
};

// Built on the first call, so registering works even from the initializers of other static
// objects.
TClassRegistry& Registry() {
  static TClassRegistry registry;
  return registry;
}

}  // namespace

void RegisterClass(const TComponentClass& componentClass) {
  auto& classes = Registry().Classes;
  const auto it = std::find_if(classes.begin(), classes.end(), [&](const TComponentClass& c) {
    return SameText(c.Name, componentClass.Name);
  });
  // Registering a class again (a package loaded anew) replaces it.
  if (it == classes.end()) {
    classes.push_back(componentClass);
  } else {
    *it = componentClass;
  }
}

void RegisterComponents(const std::string& page, const std::vector<TComponentClass>& classes) {
  auto& pages = Registry().Pages;
  auto it =
      std::find_if(pages.begin(), pages.end(), [&](const auto& p) { return p.first == page; });
  // A new page goes to the end, so pages keep the order in which they were first registered.
  if (it == pages.end())
    it = pages.insert(pages.end(), {page, {}});
  for (const TComponentClass& componentClass : classes) {
    RegisterClass(componentClass);
    auto& names = it->second;
    // Registering a class again must not list it twice on the page.
    if (std::none_of(names.begin(), names.end(),
                     [&](const std::string& n) { return SameText(n, componentClass.Name); })) {
      names.push_back(componentClass.Name);
    }
  }
}

const TComponentClass* FindClass(const std::string& name) {
  for (const TComponentClass& componentClass : Registry().Classes) {
    if (SameText(componentClass.Name, name))
      return &componentClass;
  }
  return nullptr;
}

std::vector<std::pair<std::string, std::vector<std::string>>> PalettePages() {
  return Registry().Pages;
}

// Pointers that FindClass returned for this class dangle afterwards; those to other classes stay
// valid.
void UnregisterClass(const std::string& name) {
  auto& registry = Registry();
  std::erase_if(registry.Classes, [&](const TComponentClass& c) { return SameText(c.Name, name); });
  for (auto& page : registry.Pages) {
    std::erase_if(page.second, [&](const std::string& n) { return SameText(n, name); });
  }
  // A page left without names disappears from the palette.
  std::erase_if(registry.Pages, [](const auto& page) { return page.second.empty(); });
}

}  // namespace merivo
