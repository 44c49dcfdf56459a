/*
 * Offers TMerivo to the component palette through a factory that passes on the owner.
 */
#include <merivo/package/MerivoD3.h>

#include <merivo/core/Merivo.h>
#include <merivo/framework/Export.h>
#include <merivo/framework/FormFiles.h>
#include <merivo/package/PackageInfo.h>

namespace merivo {

void Register() {
  RegisterComponents(
      "Mrv", {{"TMerivo", [](TComponent* owner) -> TComponent* { return new TMerivo(owner); }}});
}

}  // namespace merivo

// C linkage keeps the exported name unmangled.
extern "C" MERIVO_EXPORT void MerivoPackageRegister() {
  merivo::Register();
}
