#include <merivo/tables/ColumnWidths.h>

#include <algorithm>
#include <cmath>

#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

// The least width of any column: 0.4 inch.
constexpr double kLeastWidth = 28.8;
// What a character of a caption takes at most in the usual fonts of 10 to 12 points,
// bold; and the left and right margins of a cell, 0.08 inch each.
constexpr double kCharacterWidth = 7.0;
constexpr double kCellMargins = 11.52;

// The number of characters of the longest word of a caption.
size_t LongestWord(const std::string& caption) {
  size_t longest = 0;
  size_t start = 0;
  while (start <= caption.size()) {
    size_t end = start;
    while (end < caption.size() && static_cast<unsigned char>(caption[end]) > ' ')
      ++end;
    longest = std::max(longest, Utf8Length(caption.substr(start, end - start)));
    start = end + 1;
  }
  return longest;
}

// Rounds to the nearest whole number, halves to even.
int RoundToEven(double value) {
  return static_cast<int>(std::nearbyint(value));
}

}  // namespace

std::vector<int> ColumnWidths(int tableWidth, const std::vector<int>& displayWidths,
                              const std::vector<std::string>& captions) {
  const size_t count = displayWidths.size();
  std::vector<double> least(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t word = i < captions.size() ? LongestWord(captions[i]) : 0;
    least[i] = std::max(kLeastWidth, static_cast<double>(word) * kCharacterWidth + kCellMargins);
  }
  // Columns that would fall below their least width get it, and the others share the
  // rest anew, until none falls below.
  std::vector<bool> atLeast(count, false);
  std::vector<double> widths(count);
  for (bool changed = true; changed;) {
    changed = false;
    double rest = tableWidth;
    double shares = 0;
    size_t sharing = 0;
    for (size_t i = 0; i < count; ++i) {
      if (atLeast[i]) {
        rest -= least[i];
      } else {
        shares += displayWidths[i];
        ++sharing;
      }
    }
    for (size_t i = 0; i < count; ++i) {
      if (atLeast[i]) {
        widths[i] = least[i];
        continue;
      }
      widths[i] =
          shares > 0 ? displayWidths[i] * rest / shares : rest / static_cast<double>(sharing);
      if (widths[i] < least[i]) {
        atLeast[i] = true;
        changed = true;
      }
    }
  }
  std::vector<int> rounded(count);
  for (size_t i = 0; i < count; ++i)
    rounded[i] = std::max(RoundToEven(widths[i]), static_cast<int>(std::ceil(least[i])));
  return rounded;
}

}  // namespace merivo
