/*
 * Reads a shard's text strictly: ParseShard splits it at the first slash and ReadNumber must use
 * up each half, so "2/8/3" is refused.
 */
#include <merivo/batch/Shard.h>

#include <charconv>

#include <merivo/batch/Batch.h>

namespace merivo::batch {

namespace {

bool ReadNumber(const std::string& text, int& number) {
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, number);
  // from_chars stops without an error at the "x" of "8x", so the end must be compared too.
  return !text.empty() && error == std::errc() && end == last;
}

}  // namespace

TShard ParseShard(const std::string& text) {
  const size_t slash = text.find('/');
  TShard shard;
  if (slash == std::string::npos || !ReadNumber(text.substr(0, slash), shard.K) ||
      !ReadNumber(text.substr(slash + 1), shard.N) || shard.N < 1 || shard.K < 1 ||
      shard.K > shard.N) {
    throw EBatchUsage("--shard expects K/N with 1 <= K <= N (such as 2/8), got \"" + text + "\"");
  }
  return shard;
}

}  // namespace merivo::batch
