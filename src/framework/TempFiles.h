#pragma once

#include <string>

#include <merivo/framework/Export.h>

namespace merivo {

// A new file in the temporary folder that holds bytes for a while, only its owner
// allowed to read it: named prefix + tick count + a number of this process + extension,
// removed with the object and by the signal cleanup should the process be stopped
// meanwhile. Exception with the system's reason when it cannot be written.
class MERIVO_EXPORT TTemporaryFile {
 public:
  TTemporaryFile(const std::string& prefix, const std::string& extension, const std::string& bytes);
  TTemporaryFile(TTemporaryFile&& other) noexcept;
  TTemporaryFile& operator=(TTemporaryFile&&) = delete;
  ~TTemporaryFile();

  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

}  // namespace merivo
