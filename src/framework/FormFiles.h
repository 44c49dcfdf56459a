#pragma once

#include <functional>
#include <string>
#include <vector>

#include <merivo/framework/Classes.h>
#include <merivo/framework/Export.h>

namespace merivo {

// A component class that form files can create by name.
struct MERIVO_EXPORT TComponentClass {
  std::string Name;
  std::function<TComponent*(TComponent* owner)> Create;
};

// Registers component classes on a palette page; the form reader finds them by name.
// A class registered again under the same name replaces the earlier one.
MERIVO_EXPORT void RegisterComponents(const std::string& page,
                                      const std::vector<TComponentClass>& classes);
// Registers a class for form files without a palette page.
MERIVO_EXPORT void RegisterClass(const TComponentClass& componentClass);
// The class of that name (compared without regard to case), or null.
MERIVO_EXPORT const TComponentClass* FindClass(const std::string& name);
// Palette pages with the names of their classes, in registration order.
MERIVO_EXPORT std::vector<std::pair<std::string, std::vector<std::string>>> PalettePages();
// Removes the class from the registry and from its palette page (an empty page goes too).
MERIVO_EXPORT void UnregisterClass(const std::string& name);

// A plain owner of the components of a form (a data module).
class MERIVO_EXPORT TDataModule : public TComponent {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TDataModule"; }
};

// Writes root (its published properties and every owned component with its
// properties) to a JSON form file. The write is atomic: an existing file is
// replaced only when the new one is complete.
MERIVO_EXPORT void WriteComponentFile(const std::string& fileName, TComponent& root);

// Reads a form file into root: sets root's name and properties and creates the
// components the file lists (by class name) with root as owner; a component root
// already has under a listed name (of that class) is updated in place instead.
// Properties the file leaves out keep their values. Component references are
// resolved by name and event handlers by handler name. A missing file, malformed
// JSON, an unknown class, property, component or handler, or a value of the wrong
// type gives an Exception naming the file and the entry; root is then left as it was.
// Everything is checked before root changes; should a setter still refuse a value,
// the components created are deleted and the earlier values put back.
MERIVO_EXPORT void ReadComponentFile(const std::string& fileName, TComponent& root);

}  // namespace merivo
