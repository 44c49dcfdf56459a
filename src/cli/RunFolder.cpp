#include <merivo/cli/RunFolder.h>

#include <merivo/framework/SystemCalls.h>
#include <merivo/wordproc/docx/LeftFolders.h>

namespace merivo::cli {

namespace {

// The temporary folder, once what killed runs left in it is gone.
std::string ClearedTempPath() {
  wordproc::RemoveLeftTempFolders(GetTempPath());
  return GetTempPath();
}

}  // namespace

TRunFolder::TRunFolder() : FFolder(ClearedTempPath()) {
  SetThreadTempPath(FFolder.Path());
}

TRunFolder::~TRunFolder() {
  SetThreadTempPath("");
}

}  // namespace merivo::cli
