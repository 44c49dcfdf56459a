// The package record of one library. Its build gives the package's name
// (MERIVO_PACKAGE_NAME), whether it is for design environments only
// (MERIVO_DESIGN_TIME_ONLY) and the file names of the libraries it requires
// (MERIVO_REQUIRES: quoted names, each followed by a comma).
#include <merivo/package/PackageInfo.h>

namespace {

const char* const requiredLibraries[] = {MERIVO_REQUIRES nullptr};

}  // namespace

extern "C" {

// Every library has a record of this name: each binds its own.
extern __attribute__((visibility("protected"))) const merivo::TPackageInfo MerivoPackageInfo;
const merivo::TPackageInfo MerivoPackageInfo = {MERIVO_PACKAGE_NAME, MERIVO_DESIGN_TIME_ONLY,
                                                requiredLibraries};

}  // extern "C"
