/*
 * Builds the message from the file name and fault and throws it as EOleException, so control never
 * returns to the caller.
 */
#include <merivo/wordproc/docx/FileError.h>

#include <merivo/host/OleVariant.h>

namespace merivo::wordproc {

void FailRead(const std::string& fileName, const std::string& fault) {
  throw EOleException("Cannot read " + fileName + ": " + fault);
}

void FailWrite(const std::string& fileName, const std::string& fault) {
  throw EOleException("Cannot save " + fileName + ": " + fault);
}

}  // namespace merivo::wordproc
