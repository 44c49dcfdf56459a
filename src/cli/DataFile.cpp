/*
 * Picks the source of the JSON data: none, a file, or standard input read whole into memory first;
 * the last two both parse with the marks that KeyMarks settles on.
 */
#include "cli/DataFile.h"

#include <new>

#include "cli/StandardStreams.h"

namespace merivo::cli {

namespace {

// Each mark falls back on its own: with only a prefix given, the postfix still comes from the
// definition.
TJsonMarks KeyMarks(const TRenderOptions& options, const TWRMarks& marks) {
  return {options.Prefix.value_or(marks.Prefix), options.Postfix.value_or(marks.Postfix)};
}

}  // namespace

std::shared_ptr<const TJsonData> ReadData(std::string_view text, const std::string& name,
                                          const TRenderOptions& options, const TWRMarks& marks) {
  return TJsonData::Read(text, name, KeyMarks(options, marks));
}

std::shared_ptr<const TJsonData> ReadDataFile(const TRenderOptions& options,
                                              const TWRMarks& marks) {
  if (options.DataFile.empty())
    return nullptr;
  if (options.DataFile != kStandardStream) {
    CheckInputFile(options.DataFile, "the data file");
    return TJsonData::ReadFile(options.DataFile, KeyMarks(options, marks));
  }
  std::string text;
  try {
    text = ReadStandardInput();
  } catch (const std::bad_alloc&) {
    // Turned into an Exception so that the message names the input.
    throw Exception("standard input: out of memory while reading it");
  }
  return ReadData(text, "standard input", options, marks);
}

}  // namespace merivo::cli
