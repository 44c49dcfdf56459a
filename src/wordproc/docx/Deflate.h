#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <merivo/wordproc/docx/Zip.h>

namespace merivo::wordproc {

// Compresses a part given in pieces into one raw deflate stream (level 6, as the archive
// writer uses), counting its size and CRC-32 on the way, so that a large part is never
// held uncompressed as a whole. A part of more than one piece (256 KB) is compressed
// piece by piece on worker threads while the caller goes on adding: each piece is primed
// with the 32 KB before it and ends on a byte boundary, so that the pieces joined are one
// stream, and the same input always gives the same bytes. The worker threads are the
// process's, shared by every part being compressed. fileName names the document in error
// messages.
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
  struct TPiece;
  class TPool;
  class TWorkers;
  // Hands the text gathered so far on as a piece; the last one ends the stream.
  void Submit(bool last);

  std::string FFileName;
  std::string FPending;  // text not yet handed on
  std::string FWindow;   // the last 32 KB handed on, which the next piece is primed with
  std::unique_ptr<TWorkers> FWorkers;          // made by the first piece that is not the last
  std::vector<std::unique_ptr<TPiece>> FDone;  // pieces compressed on the caller's thread
  uint64_t FSize = 0;
};

}  // namespace merivo::wordproc
