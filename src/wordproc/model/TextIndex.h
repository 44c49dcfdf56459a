#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace merivo::wordproc {

class TNode;
class TParagraph;
class TStory;

// Where the paragraphs of a story may hold a text: for every four bytes that stand one
// after the other in a paragraph's text as a search compares it (in upper case, items
// that never match text apart), the paragraphs that hold them. A story keeps one once
// it has been searched whole several times (a replace-all per value of a long list, finds
// that go far without a hit), so that each further search looks at the few paragraphs that
// can hold its text instead of the whole story. The story tells it of every paragraph
// whose text changes and of every block, row or cell put in or taken out; changed
// paragraphs are indexed again when the next search asks.
class TTextIndex {
 public:
  // The bytes of a text that the index looks up at a time.
  static constexpr size_t kGram = 4;
  // Paragraphs longer than this (in characters) are not indexed but always searched: one
  // long paragraph that changes with every replacement would be indexed again each time.
  static constexpr size_t kLongParagraph = 4096;

  // Indexes every paragraph of the story.
  explicit TTextIndex(const TStory& story);
  TTextIndex(const TTextIndex&) = delete;
  TTextIndex& operator=(const TTextIndex&) = delete;

  // The paragraphs that may hold a text in upper case (at least kGram bytes), in no
  // particular order; those that do not appear hold it nowhere.
  std::vector<TParagraph*> Candidates(std::string_view upper);

  // Whether changes waiting to be indexed, or postings of text gone since, outweigh what the
  // index holds, so that keeping it costs more than it saves.
  bool Outgrown() const;

  // A paragraph of the story has new text.
  void Changed(TParagraph& paragraph);
  // A node (a block, row or cell, with everything in it) has been put into the story, or
  // is about to be taken out.
  void Added(const TNode& node);
  void Removed(const TNode& node);

 private:
  struct TSlot {
    TParagraph* Paragraph = nullptr;
    uint32_t Stamp = 0;
    uint32_t Postings = 0;  // those made when the paragraph was indexed last
    bool Dirty = false;
    bool Long = false;  // searched always, listed in FLong
  };
  struct TPosting {
    uint32_t Slot;
    uint32_t Stamp;
  };

  void Register(TParagraph& paragraph);
  void Unregister(const TParagraph& paragraph);
  void Index(uint32_t slot);
  // Adds the long paragraphs to those a search looks at; marks a slot long or not.
  void AddLongParagraphs(std::vector<TParagraph*>& paragraphs);
  void SetLong(uint32_t slot, bool isLong);
  // A slot's postings no longer count.
  void Stale(TSlot& slot);
  bool Valid(const TPosting& posting) const;

  std::unordered_map<const TParagraph*, uint32_t> FSlotOf;
  std::vector<TSlot> FSlots;
  std::vector<uint32_t> FFreeSlots;
  std::vector<uint32_t> FDirty;
  std::vector<uint32_t> FLong;
  std::unordered_map<uint32_t, std::vector<TPosting>> FPostings;
  size_t FIndexed = 0;  // paragraphs indexed and unchanged since
  size_t FLive = 0;     // postings of those
  size_t FStale = 0;    // postings not dropped yet of paragraphs changed or gone since
};

}  // namespace merivo::wordproc
