#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <merivo/datasets/JsonData.h>

namespace merivo {

// Lines and columns of places in a text, each found going on from the place asked for
// before, so that telling many places costs one pass over the text. Columns count
// characters (of UTF-8), not bytes.
class TTextPlaces {
 public:
  explicit TTextPlaces(std::string_view text) : FText(text) {}
  // "line L, column C" of the byte at offset (the text's size: the place after its end).
  std::string LineAndColumn(size_t offset);
  // "line L".
  std::string Line(size_t offset);

 private:
  void MoveTo(size_t offset);

  std::string_view FText;
  size_t FOffset = 0;
  size_t FLine = 1;
  size_t FColumn = 1;
};

// Builds a TJsonData from JSON text as the parser meets its pieces, without a tree of the
// text: the open objects and arrays are a stack of frames, and each record goes into its
// dataset as soon as its object ends. See TJsonData for what becomes of each piece.
class TJsonReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  static constexpr size_t kMaxDepth = 1000;

  TJsonReader(std::string_view text, const TJsonMarks& marks, TJsonData& data);
  // Reads the whole text into the data; Exception "NAME: line L, column C: what is wrong".
  void Run();

  bool null() override;
  bool boolean(bool value) override;
  bool number_integer(number_integer_t value) override;
  bool number_unsigned(number_unsigned_t value) override;
  bool number_float(number_float_t value, const string_t& text) override;
  bool string(string_t& value) override;
  bool binary(binary_t& value) override;
  bool start_object(std::size_t elements) override;
  bool key(string_t& name) override;
  bool end_object() override;
  bool start_array(std::size_t elements) override;
  bool end_array() override;
  bool parse_error(std::size_t position, const std::string& lastToken,
                   const nlohmann::detail::exception& error) override;

 private:
  static constexpr size_t kNone = TJsonNode::kNoMaster;
  enum class TFrameKind { Top, Record, Array };
  // Whether a record's field is given. A type of this library's own: a vector of a
  // standard type would share its functions with the packages that load the library.
  enum class TGiven : uint8_t { No, Yes };
  // An object or array the parser is inside of.
  struct TFrame {
    TFrameKind Kind = TFrameKind::Top;
    // Record and Array: the dataset.
    size_t Node = kNone;
    // Record: the record; Array: the record of the master its elements belong to.
    size_t Record = kNone;
    // Top and Record: the key of the member whose value comes next, and where it ends.
    std::string Key;
    size_t KeyOffset = 0;
    // Record: the values given so far, which of them are given, and the details given.
    TRecord Values;
    std::vector<TGiven> Given;
    std::vector<size_t> Details;
    // The field the next key most likely names: objects of one array tend to hold their
    // keys in one order.
    size_t NextField = 0;
  };
  // What the reader keeps of a dataset while it reads.
  struct TNodeIndex {
    std::vector<uint8_t> Kinds;                       // of each field's values
    std::unordered_map<std::string, size_t> Fields;   // by upper-case name
    std::unordered_map<std::string, size_t> Details;  // by upper-case key
  };

  // The open container depth grows by one; false, with the fault, past kMaxDepth.
  bool Enter();
  // A scalar value: a custom value, a field of a record, or a record of an array.
  bool Value(TFieldValue value, const std::string* jsonText = nullptr);
  // Whether the member whose key the frame holds is kept: a warning and false when no tag
  // can name it. An earlier member of the same key in the object is undone, with a
  // warning. In a record, index is the field of a value, or the detail of a container.
  bool TakeMember(TFrame& frame, bool isValue, size_t& index);
  // What in a key (or a value's name) no tag can name; empty when a tag can.
  std::string Unnamable(const std::string& name, bool valueName) const;
  // Whether a tag can name the key the frame holds; a warning when none can.
  bool Nameable(const TFrame& frame, bool isValue);
  // Whether the key the frame holds names a field of its record's dataset, and which.
  bool KnownField(TFrame& frame, size_t& field) const;
  // The dataset of a member holding an object or an array in the frame's object, made
  // when it is the first.
  size_t DetailOf(const TFrame& frame);
  size_t FieldOf(TFrame& frame, const std::string& name);
  void SetField(TFrame& frame, size_t field, TFieldValue value);
  void StartRecord(size_t node, size_t masterRecord);
  void FinishRecord(TFrame& frame);
  // Drops the records of node from count on, and those of its details that belong to them.
  void Truncate(size_t node, size_t count);
  // The frame for the container that has just begun, its storage kept from earlier use.
  TFrame& Push(TFrameKind kind, size_t node, size_t record);
  // A warning, told once for each kind and subject.
  void Warn(const std::string& once, const std::string& message);
  bool Fail(size_t offset, const std::string& what);
  size_t Offset() const { return static_cast<size_t>(FReached - FText.data()); }
  void Finish();

  std::string_view FText;
  const TJsonMarks& FMarks;
  TJsonData& FData;
  TTextPlaces FPlaces;
  // How far the parser has read: set by its cursor.
  const char* FReached;
  std::deque<TFrame> FFrames;
  size_t FOpen = 0;
  size_t FDepth = 0;
  // Containers open inside one that is left out.
  size_t FSkip = 0;
  uint32_t FRowCount = 0;
  std::vector<TNodeIndex> FIndex;
  std::unordered_map<std::string, size_t> FTopDetails;
  std::unordered_map<std::string, size_t> FTopValues;
  std::set<std::string> FTopKeys;
  std::set<std::string> FWarned;
  std::string FFault;
};

}  // namespace merivo
