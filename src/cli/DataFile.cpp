#include "cli/DataFile.h"

#include <new>

#include "cli/StandardInput.h"

namespace merivo::cli {

std::shared_ptr<const TJsonData> ReadDataFile(const TRenderOptions& options,
                                              const TWRMarks& marks) {
  if (options.DataFile.empty())
    return nullptr;
  const TJsonMarks keys{options.Prefix.value_or(marks.Prefix),
                        options.Postfix.value_or(marks.Postfix)};
  if (options.DataFile != kStandardInput)
    return TJsonData::ReadFile(options.DataFile, keys);
  std::string text;
  try {
    text = ReadStandardInput();
  } catch (const std::bad_alloc&) {
    throw Exception(std::string(kStandardInputName) + ": out of memory while reading it");
  }
  return TJsonData::Read(text, kStandardInputName, keys);
}

}  // namespace merivo::cli
