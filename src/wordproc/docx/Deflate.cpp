#include <merivo/wordproc/docx/Deflate.h>

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <merivo/wordproc/docx/FileError.h>

namespace merivo::wordproc {

namespace {

constexpr size_t kPieceSize = size_t(1) << 18;
// What deflate looks back on: a piece primed with this much of the text before it
// compresses as well as it would in one stream.
constexpr size_t kWindowSize = size_t(1) << 15;
constexpr size_t kMaxWorkers = 8;

// A thread's compressor, kept for its next piece: a stream is costly to set up (a few
// hundred kilobytes to allocate and clear), and so is a buffer the size of a piece.
struct TCompressor {
  z_stream Z{};
  bool Ready = false;
  std::unique_ptr<char[]> Buffer;
  size_t Capacity = 0;

  ~TCompressor() {
    if (Ready) {
      deflateEnd(&Z);
    }
  }

  // The stream reset for a new piece; null when it cannot be set up.
  z_stream* Stream() {
    if (Ready) {
      deflateReset(&Z);
      return &Z;
    }
    // Raw deflate (negative window bits): the archive keeps no zlib header.
    Ready = deflateInit2(&Z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    return Ready ? &Z : nullptr;
  }

  // The buffer, holding the first `keep` bytes it held, at least `size` bytes long.
  char* Room(size_t size, size_t keep) {
    if (Capacity < size) {
      std::unique_ptr<char[]> bigger(new char[size]);
      std::copy_n(Buffer.get(), keep, bigger.get());
      Buffer = std::move(bigger);
      Capacity = size;
    }
    return Buffer.get();
  }
};

TCompressor& Compressor() {
  thread_local TCompressor compressor;
  return compressor;
}

}  // namespace

// One piece of the part: its text and the window before it, then its compressed bytes and
// the CRC-32 of its text.
struct TDeflater::TPiece {
  std::string Input;
  std::string Window;
  bool Last = false;
  std::string Output;
  uint64_t Size = 0;
  uint32_t Crc = 0;
  bool Failed = false;

  void Compress() {
    Size = Input.size();
    const auto* in = reinterpret_cast<const Bytef*>(Input.data());
    Crc = static_cast<uint32_t>(crc32_z(crc32(0, nullptr, 0), in, Input.size()));
    TCompressor& compressor = Compressor();
    z_stream* z = compressor.Stream();
    if (!z) {
      Failed = true;
      return;
    }
    if (!Window.empty()) {
      deflateSetDictionary(z, reinterpret_cast<const Bytef*>(Window.data()),
                           static_cast<uInt>(Window.size()));
    }
    z->next_in = const_cast<Bytef*>(in);
    z->avail_in = static_cast<uInt>(Input.size());
    // A piece that is not the last ends with an empty stored block (a sync flush), so the
    // next one starts on a byte boundary.
    const int flush = Last ? Z_FINISH : Z_SYNC_FLUSH;
    size_t room = deflateBound(z, Input.size()) + 16;
    size_t written = 0;
    for (;;) {
      char* buffer = compressor.Room(room, written);
      z->next_out = reinterpret_cast<Bytef*>(buffer + written);
      z->avail_out = static_cast<uInt>(room - written);
      const int result = deflate(z, flush);
      written = room - z->avail_out;
      if (result == Z_STREAM_ERROR) {
        Failed = true;
        break;
      }
      if (Last ? result == Z_STREAM_END : z->avail_in == 0 && z->avail_out != 0) {
        break;
      }
      room *= 2;
    }
    Output.assign(compressor.Buffer.get(), written);
    std::string().swap(Input);
    std::string().swap(Window);
  }
};

// The deflate threads of the process, as many as the processors less one (at most
// kMaxWorkers), started by the first part that needs them and shared by every part being
// compressed: documents saved on several threads at once (a batch's workers) share them
// rather than each starting threads of its own. Never destroyed: its threads wait for work
// until the process ends.
class TDeflater::TPool {
 public:
  // The pool, or null on a machine of one processor.
  static TPool* Get() {
    static TPool* const pool = [] {
      const size_t cores = std::thread::hardware_concurrency();
      return cores < 2 ? nullptr : new TPool(std::min(cores - 1, kMaxWorkers));
    }();
    return pool;
  }

  size_t Threads() const { return FThreads; }

  // What one deflater has handed to the pool.
  struct TJobs {
    size_t Queued = 0;
    size_t Done = 0;
    std::condition_variable Progress;  // a piece of these jobs is compressed
  };

  // Queues a piece; waits first while the deflater has twice as many pieces waiting as
  // there are threads, so that the text held stays bounded however long the part is.
  void Queue(TJobs& jobs, TPiece& piece) {
    std::unique_lock lock(FMutex);
    jobs.Progress.wait(lock, [&] { return jobs.Queued - jobs.Done < 2 * Threads(); });
    FQueue.push_back({&jobs, &piece});
    ++jobs.Queued;
    lock.unlock();
    FWake.notify_one();
  }

  // Waits until every piece queued is compressed.
  void Wait(TJobs& jobs) {
    std::unique_lock lock(FMutex);
    jobs.Progress.wait(lock, [&] { return jobs.Done == jobs.Queued; });
  }

  // Takes the pieces not started yet off the queue and waits for those being compressed.
  void Cancel(TJobs& jobs) {
    std::unique_lock lock(FMutex);
    jobs.Queued -= std::erase_if(FQueue, [&](const TJob& job) { return job.Jobs == &jobs; });
    jobs.Progress.wait(lock, [&] { return jobs.Done == jobs.Queued; });
  }

 private:
  struct TJob {
    TJobs* Jobs;
    TPiece* Piece;
  };

  explicit TPool(size_t count) : FThreads(count) {
    for (size_t i = 0; i < count; ++i)
      std::thread([this] { Run(); }).detach();
  }

  void Run() {
    std::unique_lock lock(FMutex);
    for (;;) {
      FWake.wait(lock, [this] { return !FQueue.empty(); });
      const TJob job = FQueue.front();
      FQueue.pop_front();
      lock.unlock();
      job.Piece->Compress();
      lock.lock();
      ++job.Jobs->Done;
      job.Jobs->Progress.notify_all();
    }
  }

  std::mutex FMutex;
  std::condition_variable FWake;  // a piece is queued
  std::deque<TJob> FQueue;
  const size_t FThreads;
};

// The pieces a deflater has handed to the pool, in order.
class TDeflater::TWorkers {
 public:
  explicit TWorkers(TPool& pool) : FPool(pool) {}
  TWorkers(const TWorkers&) = delete;
  TWorkers& operator=(const TWorkers&) = delete;
  ~TWorkers() {
    if (FJobs.Queued != FJobs.Done)
      FPool.Cancel(FJobs);
  }

  void Queue(std::unique_ptr<TPiece> piece) {
    FPieces.push_back(std::move(piece));
    FPool.Queue(FJobs, *FPieces.back());
  }

  // Every piece queued, compressed, in order.
  std::vector<std::unique_ptr<TPiece>> Wait() {
    FPool.Wait(FJobs);
    return std::move(FPieces);
  }

 private:
  TPool& FPool;
  TPool::TJobs FJobs;
  std::vector<std::unique_ptr<TPiece>> FPieces;
};

TDeflater::TDeflater(const std::string& fileName) : FFileName(fileName) {}

TDeflater::~TDeflater() = default;

void TDeflater::Add(std::string_view text) {
  while (!text.empty()) {
    const size_t take = std::min(text.size(), kPieceSize - FPending.size());
    FPending.append(text.substr(0, take));
    text.remove_prefix(take);
    if (FPending.size() == kPieceSize) {
      Submit(false);
    }
  }
}

void TDeflater::Submit(bool last) {
  auto piece = std::make_unique<TPiece>();
  piece->Input = std::move(FPending);
  FPending.clear();
  piece->Window = std::move(FWindow);
  piece->Last = last;
  const std::string& input = piece->Input;
  FWindow.assign(input, input.size() - std::min(input.size(), kWindowSize), std::string::npos);
  FSize += input.size();
  TPool* pool = FWorkers ? nullptr : TPool::Get();
  if (!FWorkers && (last || !pool)) {
    piece->Compress();
    FDone.push_back(std::move(piece));
    return;
  }
  if (!FWorkers) {
    FWorkers = std::make_unique<TWorkers>(*pool);
  }
  FWorkers->Queue(std::move(piece));
}

TZipEntry TDeflater::Finish(std::string name) {
  Submit(true);
  if (FWorkers) {
    for (std::unique_ptr<TPiece>& piece : FWorkers->Wait()) {
      FDone.push_back(std::move(piece));
    }
    FWorkers.reset();
  }
  for (const std::unique_ptr<TPiece>& piece : FDone) {
    if (piece->Failed) {
      FailWrite(FFileName, "the document cannot be compressed");
    }
  }
  std::vector<std::string> pieces;
  pieces.reserve(FDone.size());
  uint32_t crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
  for (std::unique_ptr<TPiece>& piece : FDone) {
    pieces.push_back(std::move(piece->Output));
    crc = static_cast<uint32_t>(crc32_combine(crc, piece->Crc, static_cast<z_off_t>(piece->Size)));
    piece.reset();
  }
  FDone.clear();
  // One piece becomes the entry's data; more stay pieces, so the part is never copied whole.
  TZipEntry entry{std::move(name), {}};
  if (pieces.size() == 1) {
    entry.Data = std::move(pieces.front());
    pieces.clear();
  }
  entry.Deflated = TZipEntry::TDeflated{FSize, crc, std::move(pieces)};
  return entry;
}

}  // namespace merivo::wordproc
