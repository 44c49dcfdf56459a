#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <merivo/host/OleVariant.h>

namespace merivo {

// The text of a part of the selection's story as the conditions step reads it, from where
// a search for blocks begins on to the blocks' end. Only the paragraphs that hold a "%",
// or the table rows, are read; each stretch between them, which holds no "%" and so no
// marker, stands in the text as one character (kPassedOver) followed by the stretch's
// last character, a paragraph, cell or row mark; so does what stands before the search
// and after the blocks. Many "%" close together are read whole. So a few blocks next to
// a table of many rows cost no reading of the table, unless what goes reaches into it.
class TBlockText {
 public:
  // What stands for a stretch passed over: a character that no text holds.
  static constexpr char32_t kPassedOver = 0xFFFF;

  // Reads [start, end) of the story of the application's selection, searching for
  // blocks from from on; the blocks found are those of one stretch where they stand close
  // together (ReadTo tells where it ends), and a later search goes on from there.
  TBlockText(const OleVariant& wordApp, int64_t start, int64_t from, int64_t end);

  // Whether a block was found.
  bool Found() const { return FFound; }
  // Where what was read ends.
  int64_t ReadTo() const { return FReadTo; }

  const std::u32string& Chars() const { return FChars; }
  // Where a character of Chars stands in the story, and where it ends: for one that
  // stands for a stretch, the stretch's start and the position of its last character.
  int64_t Position(size_t at) const;
  int64_t PositionAfter(size_t at) const;
  // The index in Chars of the character at a position of the story (the size of Chars
  // at the part's end); npos for a position in a stretch passed over.
  size_t IndexOf(int64_t position) const;
  // Reads the stretches that the characters at these indexes stand for; the text is made
  // anew, so earlier indexes no longer hold.
  void Read(const std::vector<size_t>& passedOver);

 private:
  struct TStretch {
    int64_t Start = 0;
    int64_t End = 0;
    bool Read = false;
  };
  // Where a piece of Chars comes from: a read stretch from Start, or a character standing
  // for [Start, End).
  struct TPiece {
    size_t At = 0;
    int64_t Start = 0;
    int64_t End = 0;
    bool PassedOver = false;
  };

  void Make();
  const TPiece& PieceOf(size_t at) const;

  OleVariant FSelection;
  bool FFound = false;
  int64_t FReadTo = 0;
  std::vector<TStretch> FStretches;
  std::u32string FChars;
  std::vector<TPiece> FPieces;
};

}  // namespace merivo
