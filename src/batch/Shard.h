#pragma once

#include <string>

#include <merivo/framework/Export.h>

namespace merivo::batch {

// Shard K of N: the records at positions p (from 0, in the driving query's order) with
// p mod N = K - 1. The N shards together make every record exactly once.
struct MERIVO_EXPORT TShard {
  int K = 1;
  int N = 1;

  bool Holds(size_t position) const { return static_cast<int>(position % N) == K - 1; }
};

// Reads "K/N" with 1 <= K <= N; EBatchUsage naming the text otherwise.
MERIVO_EXPORT TShard ParseShard(const std::string& text);

}  // namespace merivo::batch
