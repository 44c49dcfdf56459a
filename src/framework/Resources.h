#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <merivo/framework/Export.h>

namespace merivo {

// The bytes of a resource; they belong to the library that registered them and stay
// valid while it is loaded.
using TResourceBytes = std::span<const uint8_t>;

// Adds a named resource. Names are compared without regard to letter case; a name
// registered again (by another library) hides the earlier entry until it is removed.
MERIVO_EXPORT void RegisterResource(const std::string& name, TResourceBytes bytes);
// Removes the entry that registered exactly these bytes under that name.
MERIVO_EXPORT void UnregisterResource(const std::string& name, TResourceBytes bytes);
// The bytes of the latest entry of that name, or nothing.
MERIVO_EXPORT std::optional<TResourceBytes> FindResource(const std::string& name);

// A library's resource for as long as the library is loaded: registered when the
// library is initialised, removed when it is finalised.
class MERIVO_EXPORT TResourceRegistration {
 public:
  TResourceRegistration(std::string name, TResourceBytes bytes);
  ~TResourceRegistration();
  TResourceRegistration(const TResourceRegistration&) = delete;
  TResourceRegistration& operator=(const TResourceRegistration&) = delete;

 private:
  std::string FName;
  TResourceBytes FBytes;
};

// What the header of a BMP file says about the image.
struct MERIVO_EXPORT TBitmapInfo {
  int Width = 0;
  int Height = 0;  // rows, whether stored bottom-up or top-down
  int BitsPerPixel = 0;
  int Colors = 0;  // entries of the colour table; 0 for direct colour (more than 8 bits)
};

// Reads the file header and the information header of a BMP file. Exception when
// the bytes are not a BMP file with a Windows information header, or when its colour
// table or pixels run past the end.
MERIVO_EXPORT TBitmapInfo ReadBitmapInfo(TResourceBytes bytes);

}  // namespace merivo
