#include "cli/DataFile.h"

#include <new>

#include "cli/StandardStreams.h"

namespace merivo::cli {

std::shared_ptr<const TJsonData> ReadDataFile(const TRenderOptions& options,
                                              const TWRMarks& marks) {
  if (options.DataFile.empty())
    return nullptr;
  const TJsonMarks keys{options.Prefix.value_or(marks.Prefix),
                        options.Postfix.value_or(marks.Postfix)};
  if (options.DataFile != kStandardStream) {
    CheckInputFile(options.DataFile, "the data file");
    return TJsonData::ReadFile(options.DataFile, keys);
  }
  std::string text;
  try {
    text = ReadStandardInput();
  } catch (const std::bad_alloc&) {
    throw Exception("standard input: out of memory while reading it");
  }
  return TJsonData::Read(text, "standard input", keys);
}

}  // namespace merivo::cli
