#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace merivo::wordproc {

class TNode;

// How often each ASCII character stands in the text a search sees of a story (letters in
// upper case), kept current by every edit of the story, so that a search for a text the
// story cannot hold (a "%" in a story without one) answers at once.
class TCharCounts {
 public:
  void Add(std::string_view text, int sign);
  // Adds (sign 1) or takes away (-1) the text of a node and of everything below it.
  void AddNode(const TNode& node, int sign);
  // Whether a text in upper case may stand in the story: each of its ASCII characters
  // does, paragraph marks aside.
  bool MayHold(std::string_view upper) const;

  bool operator==(const TCharCounts&) const = default;

 private:
  std::array<uint32_t, 129> FCounts{};  // ASCII, then all other bytes
};

}  // namespace merivo::wordproc
