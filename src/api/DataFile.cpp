/*
 * Loads a run's JSON data from a file or standard input, settling the tag marks first because both
 * ways of reading take them.
 */
#include <merivo/api/DataFile.h>

#include <new>

#include <merivo/api/StandardStreams.h>

namespace merivo {

std::shared_ptr<const TJsonData> ReadDataFile(const TRenderOptions& options,
                                              const TWRMarks& marks) {
  if (options.DataFile.empty())
    return nullptr;
  const TJsonMarks keys = DataMarks(options, marks);
  if (options.DataFile != kStandardStream) {
    CheckInputFile(options.DataFile, "the data file");
    return TJsonData::ReadFile(options.DataFile, keys);
  }
  std::string text;
  // Only gathering the input is guarded here; the parsing below lies outside this try.
  try {
    text = ReadStandardInput();
  } catch (const std::bad_alloc&) {
    throw Exception("standard input: out of memory while reading it");
  }
  return TJsonData::Read(text, "standard input", keys);
}

TJsonMarks DataMarks(const TRenderOptions& options, const TWRMarks& marks) {
  // Each mark falls back separately, so a prefix given alone goes with the definition's postfix.
  return {options.Prefix.value_or(marks.Prefix), options.Postfix.value_or(marks.Postfix)};
}

}  // namespace merivo
