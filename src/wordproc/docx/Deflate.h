#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "wordproc/docx/Zip.h"

namespace merivo::wordproc {

// Compresses a part given in pieces into one raw deflate stream (level 6, as the archive
// writer uses), counting its size and CRC-32 on the way, so that a large part is never
// held uncompressed as a whole. fileName names the document in error messages.
class TDeflater {
 public:
  explicit TDeflater(const std::string& fileName);
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;
  ~TDeflater();

  void Add(std::string_view text);
  // Ends the stream: the entry of that name, already deflated.
  TZipEntry Finish(std::string name);

 private:
  struct TStream;
  void Run(std::string_view text, bool finish);

  std::string FFileName;
  std::unique_ptr<TStream> FStream;
  std::string FDeflated;
  uint64_t FSize = 0;
  uint32_t FCrc = 0;
};

}  // namespace merivo::wordproc
