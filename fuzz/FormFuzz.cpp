// Feeds arbitrary bytes to the form file reader as a report definition: every input must
// either be refused with Exception, leaving the form as it was, or be read.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <merivo/core/Merivo.h>
#include <merivo/framework/FormFiles.h>

namespace {

// The file the reader reads, one for the whole run.
const std::string& FormFile() {
  static const std::string name = [] {
    std::string pattern = "/tmp/merivo-form-fuzz-XXXXXX";
    const int fd = mkstemp(pattern.data());
    close(fd);
    std::atexit([] { std::remove(FormFile().c_str()); });
    return pattern;
  }();
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    merivo::RegisterClass(
        {"TMerivo", [](merivo::TComponent* owner) { return new merivo::TMerivo(owner); }});
    return true;
  }();
  (void)registered;
  std::FILE* file = std::fopen(FormFile().c_str(), "wb");
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  merivo::TDataModule form(nullptr);
  try {
    merivo::ReadComponentFile(FormFile(), form);
  } catch (const merivo::Exception&) {
    if (form.ComponentCount() != 0) {
      __builtin_trap();  // a refused file changed the form
    }
  }
  return 0;
}
