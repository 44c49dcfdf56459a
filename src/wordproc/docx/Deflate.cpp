#include "wordproc/docx/Deflate.h"

#include <zlib.h>

#include "wordproc/docx/FileError.h"

namespace merivo::wordproc {

struct TDeflater::TStream {
  z_stream Z{};
};

TDeflater::TDeflater(const std::string& fileName)
    : FFileName(fileName), FStream(std::make_unique<TStream>()) {
  // Raw deflate (negative window bits): the archive keeps no zlib header.
  if (deflateInit2(&FStream->Z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    FailWrite(FFileName, "the compressor cannot be started");
  }
  FCrc = static_cast<uint32_t>(crc32(0, nullptr, 0));
}

TDeflater::~TDeflater() {
  deflateEnd(&FStream->Z);
}

void TDeflater::Add(std::string_view text) {
  if (!text.empty()) {
    Run(text, false);
  }
}

void TDeflater::Run(std::string_view text, bool finish) {
  z_stream& z = FStream->Z;
  if (!text.empty()) {
    // (A null buffer would restart the checksum.)
    FSize += text.size();
    FCrc = static_cast<uint32_t>(
        crc32_z(FCrc, reinterpret_cast<const Bytef*>(text.data()), text.size()));
  }
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  const int flush = finish ? Z_FINISH : Z_NO_FLUSH;
  for (;;) {
    char buffer[1 << 16];
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    const int result = deflate(&z, flush);
    if (result == Z_STREAM_ERROR) {
      FailWrite(FFileName, "the document cannot be compressed");
    }
    FDeflated.append(buffer, sizeof buffer - z.avail_out);
    if (finish ? result == Z_STREAM_END : z.avail_in == 0 && z.avail_out != 0) {
      break;
    }
  }
}

TZipEntry TDeflater::Finish(std::string name) {
  Run({}, true);
  TZipEntry entry{std::move(name), std::move(FDeflated)};
  entry.Deflated = TZipEntry::TDeflated{FSize, FCrc};
  return entry;
}

}  // namespace merivo::wordproc
