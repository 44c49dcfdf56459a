#pragma once

#include <new>
#include <string>

#include <merivo/api/RenderOptions.h>
#include <merivo/framework/SysUtils.h>

namespace merivo {

// The name that stands for standard input as the template and standard output as the
// report.
inline constexpr const char* kStandardStream = "-";

// The template file for the name given: the name itself, or for "-" a copy of standard
// input in folder. Exception when standard input cannot be read or holds nothing.
std::string TemplateFileFor(const std::string& name, const std::string& folder);

// All of standard input; Exception when it cannot be read.
std::string ReadStandardInput();

// Exception "cannot read WHAT FILE: ..." when the file of an option that "-" could stand
// in for is missing or no regular file (a FIFO is never waited on).
void CheckInputFile(const std::string& fileName, const std::string& what);

// EUsageError when standard input is to give more than one of the template, the values
// and the data.
void CheckInputUsedOnce(const TRenderOptions& options);

// EUsageError when standard output is a terminal, which a document is not written to.
void CheckOutputNotTerminal();

// Writes the file to standard output; Exception when it cannot be written whole (a reader
// that went away too).
void WriteToOutput(const std::string& fileName);

// Runs work; where it fails with a message naming the copy of standard input, the message
// names standard input instead.
template <class F>
auto NamingInput(const std::string& copy, const std::string& name, F work) {
  try {
    return work();
  } catch (const EUsageError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    const std::string message = e.what();
    if (copy == name || message.find(copy) == std::string::npos)
      throw;
    std::string named = message;
    for (size_t at = named.find(copy); at != std::string::npos; at = named.find(copy, at))
      named.replace(at, copy.size(), "standard input");
    throw Exception(named);
  }
}

}  // namespace merivo
