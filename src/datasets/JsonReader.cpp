/*
 * Turns JSON text into the custom values and nodes of a TJsonData as the parser reports it, with
 * no document tree in between. Run starts the parse; the parser calls the handlers, which keep a
 * stack of open frames (FFrames, with FOpen of them in use) for the top object, the open records
 * and the open arrays. TakeMember decides on each key, Value and StartRecord store what it leads
 * to, and Finish settles types and names once all records are in. While FSkip is above 0, the text
 * belongs to a left-out value and only its levels are counted.
 */
#include <merivo/datasets/JsonReader.h>

#include <algorithm>
#include <climits>
#include <iterator>

#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

// The kinds of value a field has held, which make its type.
enum TValueKind : uint8_t { kInteger = 1, kReal = 2, kText = 4, kBoolean = 8 };

// Each kind is a bit of its own, so a field can gather the kinds of its values with a bitwise or.
// Null gives 0 and so has no say in the type.
uint8_t KindOf(const TFieldValue& value) {
  if (std::holds_alternative<int64_t>(value))
    return kInteger;
  if (std::holds_alternative<double>(value))
    return kReal;
  if (std::holds_alternative<std::string>(value))
    return kText;
  if (std::holds_alternative<bool>(value))
    return kBoolean;
  return 0;
}

// Integers and reals together make 1 | 2 = 3, a float field. Integers and texts make 5, which
// falls to the default and gives a string field, as does 0 for a field of nulls alone.
TFieldType TypeOfKinds(uint8_t kinds) {
  switch (kinds) {
    case kInteger:
      return TFieldType::ftInteger;
    case kReal:
    case kInteger | kReal:
      return TFieldType::ftFloat;
    case kBoolean:
      return TFieldType::ftBoolean;
    default:
      return TFieldType::ftString;
  }
}

// The parser's way through the text: a pointer that tells the reader how far the parser
// has read, so that what the reader meets can be told with its line and column.
class TTextCursor {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TTextCursor() = default;
  TTextCursor(const char* at, const char** reached) : FAt(at), FReached(reached) {}
  reference operator*() const { return *FAt; }
  // The parser works on copies of the cursor, so the place reached is written through a pointer
  // that the copies share.
  TTextCursor& operator++() {
    *FReached = ++FAt;
    return *this;
  }
  // Steps through the prefix operator so that the shared place moves on here too.
  TTextCursor operator++(int) {
    TTextCursor before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TTextCursor& other) const { return FAt == other.FAt; }

 private:
  const char* FAt = nullptr;
  const char** FReached = nullptr;
};

}  // namespace

void TTextPlaces::MoveTo(size_t offset) {
  offset = std::min(offset, FText.size());
  if (offset < FOffset) {
    FOffset = 0;
    FLine = FColumn = 1;
  }
  for (; FOffset < offset; ++FOffset) {
    const auto byte = static_cast<unsigned char>(FText[FOffset]);
    if (byte == '\n') {
      ++FLine;
      FColumn = 1;
    } else if ((byte & 0xC0) != 0x80) {
      ++FColumn;
    }
  }
}

std::string TTextPlaces::LineAndColumn(size_t offset) {
  MoveTo(offset);
  return "line " + std::to_string(FLine) + ", column " + std::to_string(FColumn);
}

std::string TTextPlaces::Line(size_t offset) {
  MoveTo(offset);
  return "line " + std::to_string(FLine);
}

TJsonReader::TJsonReader(std::string_view text, const TJsonMarks& marks, TJsonData& data)
    : FText(text), FMarks(marks), FData(data), FPlaces(text), FReached(text.data()) {}

void TJsonReader::Run() {
  const char* begin = FText.data();
  const char* end = begin + FText.size();
  // The parse ends with false when a handler returns false or the text is not JSON. Both ways go
  // through Fail, so FFault holds the message by then.
  if (!nlohmann::json::sax_parse(TTextCursor(begin, &FReached), TTextCursor(end, &FReached), this))
    throw Exception(FFault);
  Finish();
}

// Returns false so that a handler can return the call itself, which stops the parser.
bool TJsonReader::Fail(size_t offset, const std::string& what) {
  FFault = FData.FName + ": " + FPlaces.LineAndColumn(offset) + ": " + what;
  return false;
}

// The first argument identifies the kind of trouble and the second is the text shown. A key that
// is wrong in thousands of records so gives one message, with the line where it was first met.
void TJsonReader::Warn(const std::string& once, const std::string& message) {
  if (FWarned.insert(once).second)
    FData.FWarnings.push_back(FData.FName + ": " + message);
}

// Counts left-out levels too, since the handlers call it before they look at FSkip; the end
// handlers lower FDepth in the same order. The bracket has just been read, so its own place is one
// back.
bool TJsonReader::Enter() {
  if (++FDepth > kMaxDepth)
    return Fail(Offset() - 1, "nested too deep");
  return true;
}

TJsonReader::TFrame& TJsonReader::Push(TFrameKind kind, size_t node, size_t record) {
  // A frame for each level the text reaches, made when first reached: a deque never moves
  // the frames referred to.
  if (FOpen == FFrames.size())
    FFrames.emplace_back();
  // A frame is used again for later objects and arrays at the same level. Clearing keeps the
  // memory of its vectors but means that whatever the last use left must be reset here.
  TFrame& frame = FFrames[FOpen++];
  frame.Kind = kind;
  frame.Node = node;
  frame.Record = record;
  frame.Key.clear();
  frame.Values.clear();
  frame.Given.clear();
  frame.Details.clear();
  frame.NextField = 0;
  return frame;
}

// Row numbers start at 1 and rise across all nodes, so each node's FRowIds is ascending, as
// FindRow needs. FMasterRecords is ascending as well, because one record of the master is finished
// before its next begins.
void TJsonReader::StartRecord(size_t node, size_t masterRecord) {
  TJsonNode& data = FData.FNodes[node];
  // Checked before the count is raised: FRowCount would wrap to 0, and a dataset counts its
  // records in an int.
  if (FRowCount == UINT32_MAX || data.FRowIds.size() >= static_cast<size_t>(INT_MAX)) {
    throw Exception(FData.FName + ": " + FPlaces.Line(Offset()) +
                    ": more records than a dataset can hold");
  }
  data.FRowIds.push_back(++FRowCount);
  if (data.FMaster != kNone)
    data.FMasterRecords.push_back(static_cast<uint32_t>(masterRecord));
  TFrame& frame = Push(TFrameKind::Record, node, data.FRowIds.size() - 1);
  // Room for the fields known so far, which most records give.
  frame.Values.resize(data.FFields.size());
  frame.Given.resize(data.FFields.size());
}

void TJsonReader::FinishRecord(TFrame& frame) {
  // The row number was added when the record began and the values are added only now. Records of
  // one node do not nest, so both lists keep the same order.
  FData.FNodes[frame.Node].FRecords.Add(frame.Values);
}

// Keeps the first count records of a node and drops the rest together with the detail records
// under them. With keep 2 and a detail whose FMasterRecords are 0, 1, 1, 2, 3, the detail keeps 3.
// An emptied node stays in FNodes, so indexes held elsewhere remain right, and FRowCount is not
// lowered, so dropped row numbers are not given out again.
void TJsonReader::Truncate(size_t node, size_t count) {
  std::vector<std::pair<size_t, size_t>> work{{node, count}};
  while (!work.empty()) {
    const auto [at, keep] = work.back();
    work.pop_back();
    TJsonNode& data = FData.FNodes[at];
    // Nothing goes from this node, so nothing goes from its details either.
    if (keep >= data.FRowIds.size())
      continue;
    data.FRecords.Truncate(keep);
    data.FRowIds.resize(keep);
    if (data.FMaster != kNone)
      data.FMasterRecords.resize(keep);
    for (const auto& [key, detail] : FIndex[at].Details) {
      const std::vector<uint32_t>& masters = FData.FNodes[detail].FMasterRecords;
      const auto first = std::lower_bound(masters.begin(), masters.end(), keep);
      work.emplace_back(detail, static_cast<size_t>(first - masters.begin()));
    }
  }
}

// Finds the field of that name or adds it. The field after the last one is tried first, so records
// that give their keys in the same order need no upper-case copy and no lookup.
size_t TJsonReader::FieldOf(TFrame& frame, const std::string& name) {
  std::vector<TJsonField>& fields = FData.FNodes[frame.Node].FFields;
  size_t field = frame.NextField;
  if (field >= fields.size() || !SameText(fields[field].Name, name)) {
    TNodeIndex& index = FIndex[frame.Node];
    std::string upper = UpperCase(name);
    const auto found = index.Fields.find(upper);
    if (found != index.Fields.end()) {
      field = found->second;
    } else {
      field = fields.size();
      // The three lists grow together: Kinds has an entry at the field's index, and Fields leads
      // from the upper-case name to it. The name keeps the letter case of its first use.
      fields.push_back({name, TFieldType::ftString});
      index.Kinds.push_back(0);
      index.Fields.emplace(std::move(upper), field);
    }
  }
  frame.NextField = field + 1;
  return field;
}

void TJsonReader::SetField(TFrame& frame, size_t field, TFieldValue value) {
  // The frame was sized when its record began; a field first met since then lies beyond its end.
  if (frame.Values.size() <= field) {
    frame.Values.resize(field + 1);
    frame.Given.resize(field + 1);
  }
  // The kind must be read before the value is moved away on the next line.
  FIndex[frame.Node].Kinds[field] |= KindOf(value);
  frame.Values[field] = std::move(value);
  frame.Given[field] = TGiven::Yes;
}

// Finds the node a key leads to, or makes it. A new node goes to the end of FNodes, so a master
// has a lower index than its details, which Finish and TJsonDataSets rely on.
size_t TJsonReader::DetailOf(const TFrame& frame) {
  const bool top = frame.Kind == TFrameKind::Top;
  std::unordered_map<std::string, size_t>& details = top ? FTopDetails : FIndex[frame.Node].Details;
  std::string upper = UpperCase(frame.Key);
  if (const auto found = details.find(upper); found != details.end())
    return found->second;
  const size_t made = FData.FNodes.size();
  details.emplace(std::move(upper), made);
  TJsonNode node;
  node.FKey = frame.Key;
  node.FMaster = top ? kNone : frame.Node;
  FData.FNodes.push_back(std::move(node));
  FIndex.emplace_back();  // after the last use of details, which it may move
  return made;
}

// Names what in the key keeps a tag from naming it; an empty result means nothing does.
std::string TJsonReader::Unnamable(const std::string& name, bool valueName) const {
  if (name.find('.') != std::string::npos)
    return "a full stop";
  // A line or paragraph end, a tab: no tag in running text holds one.
  if (std::any_of(name.begin(), name.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
    return "a control character";
  // Custom values are also listed as NAME=VALUE lines, where such a name could not be told from
  // its value. Fields and datasets may hold the sign.
  if (valueName && name.find('=') != std::string::npos)
    return "\"=\"";
  for (const std::string* mark : {&FMarks.Prefix, &FMarks.Postfix}) {
    // An empty mark is passed over because find would report it in any key.
    if (!mark->empty() && name.find(*mark) != std::string::npos)
      return "the tag mark \"" + *mark + "\"";
  }
  return "";
}

// A custom value is stored under its trimmed name, so that is the name tested: a key of blanks
// alone counts as empty at the top level. Other keys are tested as written.
bool TJsonReader::Nameable(const TFrame& frame, bool isValue) {
  const std::string& key = frame.Key;
  const bool valueName = isValue && frame.Kind == TFrameKind::Top;
  const std::string holds = Unnamable(valueName ? Trim(key) : key, valueName);
  if (holds.empty() && !(valueName ? Trim(key) : key).empty())
    return true;
  // Part of the identity of the warning, so that the same bad key in two datasets is told for
  // both.
  const std::string node = frame.Kind == TFrameKind::Top ? "" : std::to_string(frame.Node);
  if (holds.empty()) {
    Warn("empty|" + node,
         FPlaces.Line(frame.KeyOffset) + ": an empty key is left out: no tag can name it");
  } else {
    Warn("key|" + node + "|" + key, FPlaces.Line(frame.KeyOffset) + ": the key \"" + key +
                                        "\" is left out: no tag can name a key that holds " +
                                        holds);
  }
  return false;
}

// The lookup of FieldOf without the adding: a new key must first pass Nameable, so it must not
// become a field here. When the result is false, field is left as it was.
bool TJsonReader::KnownField(TFrame& frame, size_t& field) const {
  const std::vector<TJsonField>& fields = FData.FNodes[frame.Node].FFields;
  if (frame.NextField < fields.size() && SameText(fields[frame.NextField].Name, frame.Key)) {
    field = frame.NextField++;
    return true;
  }
  const TNodeIndex& index = FIndex[frame.Node];
  const auto found = index.Fields.find(UpperCase(frame.Key));
  if (found == index.Fields.end())
    return false;
  field = found->second;
  frame.NextField = field + 1;
  return true;
}

// Decides whether a member is taken, and first removes what the same key gave earlier in this
// object. False means the member is to be left out. On true, index is the field for a value in a
// record and the node for an object or array; for a custom value it is not set.
bool TJsonReader::TakeMember(TFrame& frame, bool isValue, size_t& index) {
  const std::string& key = frame.Key;
  // The key of a field met before passed the test already, as most keys of a record did.
  const bool known = frame.Kind == TFrameKind::Record && isValue && KnownField(frame, index);
  if (!known && !Nameable(frame, isValue))
    return false;

  bool twice = false;
  if (frame.Kind == TFrameKind::Top) {
    const std::string upper = UpperCase(Trim(key));
    twice = !FTopKeys.insert(upper).second;
    if (twice) {
      if (const auto value = FTopValues.find(upper); value != FTopValues.end()) {
        const size_t removed = value->second;
        FData.FValues.erase(FData.FValues.begin() + static_cast<std::ptrdiff_t>(removed));
        FTopValues.erase(value);
        // Erasing shifts the later values down by one. With A, B, C at 0, 1, 2 and A given again,
        // B moves to 0 and C to 1, and Value then appends the new A at 2.
        for (auto& [name, at] : FTopValues)
          at -= at > removed ? 1 : 0;
      }
      if (const auto detail = FTopDetails.find(UpperCase(key)); detail != FTopDetails.end())
        Truncate(detail->second, 0);
    }
    if (!isValue)
      index = DetailOf(frame);
  } else {
    // In a record: an earlier value of the key, or an earlier object or array.
    size_t field = kNone;
    // A key may come first as a plain value and then as an object, or the other way round, so both
    // a field and a detail are looked for.
    size_t detail = kNone;
    if (isValue) {
      field = index = known ? index : FieldOf(frame, key);
      const auto earlier = std::find_if(frame.Details.begin(), frame.Details.end(), [&](size_t d) {
        return SameText(FData.FNodes[d].FKey, key);
      });
      if (earlier != frame.Details.end())
        detail = *earlier;
    } else {
      detail = index = DetailOf(frame);
      // Taken after DetailOf, which can add to FIndex and so move its entries.
      const TNodeIndex& fields = FIndex[frame.Node];
      if (const auto found = fields.Fields.find(UpperCase(key)); found != fields.Fields.end())
        field = found->second;
    }
    // Given is needed beside the value, since a null that was given looks like a field not given.
    // The size is tested because a field just added by FieldOf has no place in the frame yet.
    if (field != kNone && field < frame.Given.size() && frame.Given[field] == TGiven::Yes) {
      twice = true;
      // Reset here because the later value may be an object, which would not overwrite the field.
      frame.Values[field] = std::monostate();
      frame.Given[field] = TGiven::No;
    }
    if (const auto given = std::find(frame.Details.begin(), frame.Details.end(), detail);
        detail != kNone && given != frame.Details.end()) {
      twice = true;
      frame.Details.erase(given);
      const std::vector<uint32_t>& masters = FData.FNodes[detail].FMasterRecords;
      // The current record is the last one of its node, so its detail records stand at the end.
      // With FMasterRecords 0, 1, 1 and record 1, one is kept.
      Truncate(detail,
               static_cast<size_t>(std::lower_bound(masters.begin(), masters.end(), frame.Record) -
                                   masters.begin()));
    }
    if (!isValue)
      frame.Details.push_back(detail);
  }
  if (twice) {
    const std::string node = frame.Kind == TFrameKind::Top ? "" : std::to_string(frame.Node);
    Warn("twice|" + node + "|" + UpperCase(key),
         FPlaces.Line(frame.KeyOffset) + ": the key \"" + key +
             "\" is given twice in one object; the later value counts");
  }
  return true;
}

// The meeting point of all plain values. What becomes of one depends on the innermost frame: a
// custom value, a field of a record, or a whole record when it stands in an array. The second
// argument gives a number's own text where that must be kept.
bool TJsonReader::Value(TFieldValue value, const std::string* jsonText) {
  if (FSkip > 0)
    return true;
  if (FOpen == 0) {
    // The value has been read already, so its start is found anew as the first character that is
    // not white space.
    const size_t first = FText.find_first_not_of(" \t\r\n");
    return Fail(first == std::string_view::npos ? 0 : first, "the top level is not an object");
  }
  TFrame& frame = FFrames[FOpen - 1];
  size_t field = kNone;
  switch (frame.Kind) {
    case TFrameKind::Top:
      if (TakeMember(frame, true, field)) {
        const std::string name = Trim(frame.Key);
        FTopValues[UpperCase(name)] = FData.FValues.size();
        // The text is made before the value is moved into the list below.
        std::string text = jsonText ? *jsonText : FieldValueText(value);
        FData.FValues.push_back({name, std::move(text), std::move(value)});
      }
      break;
    case TFrameKind::Record:
      if (TakeMember(frame, true, field))
        SetField(frame, field, std::move(value));
      break;
    case TFrameKind::Array: {
      StartRecord(frame.Node, frame.Record);
      // StartRecord has pushed a new frame, which is now the innermost; the array's frame lies
      // under it.
      TFrame& element = FFrames[FOpen - 1];
      // Field names match without regard to case, so an object in the same array with a key
      // "value" shares this field.
      SetField(element, FieldOf(element, "VALUE"), std::move(value));
      FinishRecord(element);
      // No end event follows a plain value, so its record is closed here by hand.
      --FOpen;
      break;
    }
  }
  return true;
}

bool TJsonReader::null() {
  return Value(std::monostate());
}

bool TJsonReader::boolean(bool value) {
  return Value(value);
}

bool TJsonReader::number_integer(number_integer_t value) {
  return Value(static_cast<int64_t>(value));
}

bool TJsonReader::number_unsigned(number_unsigned_t value) {
  // The parser reports integers without a minus sign here. Those that fit become int64_t like the
  // negative ones, so 5 and -5 are of one kind.
  if (value <= static_cast<number_unsigned_t>(INT64_MAX))
    return Value(static_cast<int64_t>(value));
  // Beyond the integers a field holds: a real, its text kept for a custom value.
  const std::string text = std::to_string(value);
  return Value(static_cast<double>(value), &text);
}

bool TJsonReader::number_float(number_float_t value, const string_t& text) {
  // The text is the number as written, so a custom value of 1.50 keeps its last zero.
  return Value(static_cast<double>(value), &text);
}

bool TJsonReader::string(string_t& value) {
  return Value(std::move(value));
}

bool TJsonReader::binary(binary_t&) {
  // Binary values come only from binary formats, never from JSON text.
  return true;
}

bool TJsonReader::start_object(std::size_t) {
  if (!Enter())
    return false;
  if (FSkip > 0) {
    // Counts the levels inside a left-out value. For an object holding another, FSkip goes 1, 2,
    // then back to 1 and 0, and reading resumes after the outer one.
    ++FSkip;
    return true;
  }
  if (FOpen == 0) {
    Push(TFrameKind::Top, kNone, kNone);
    return true;
  }
  TFrame& frame = FFrames[FOpen - 1];
  if (frame.Kind == TFrameKind::Array) {
    // The array's frame carries the record that holds the array, which becomes the master record
    // of the element.
    StartRecord(frame.Node, frame.Record);
    return true;
  }
  size_t node = kNone;
  if (!TakeMember(frame, false, node)) {
    // The 1 stands for this object itself, whose end brings FSkip back to 0.
    FSkip = 1;
    return true;
  }
  StartRecord(node, frame.Record);
  return true;
}

bool TJsonReader::key(string_t& name) {
  if (FSkip == 0) {
    TFrame& frame = FFrames[FOpen - 1];
    frame.Key = name;
    // Kept because a warning about the key is made when its value begins, which may be on a later
    // line.
    frame.KeyOffset = Offset();
  }
  return true;
}

bool TJsonReader::end_object() {
  --FDepth;
  if (FSkip > 0) {
    --FSkip;
    return true;
  }
  // Lowering FOpen leaves the frame in place until the next Push, so its values can still be
  // stored.
  TFrame& frame = FFrames[--FOpen];
  if (frame.Kind == TFrameKind::Record)
    FinishRecord(frame);
  return true;
}

bool TJsonReader::start_array(std::size_t) {
  if (!Enter())
    return false;
  if (FSkip > 0) {
    ++FSkip;
    return true;
  }
  if (FOpen == 0)
    return Fail(Offset() - 1, "the top level is not an object");
  TFrame& frame = FFrames[FOpen - 1];
  if (frame.Kind == TFrameKind::Array) {
    // Told once for each dataset. The inner array has no key of its own, so the message names the
    // key of the outer one.
    Warn("array|" + std::to_string(frame.Node), FPlaces.Line(Offset()) +
                                                    ": an array inside an array is left out (in " +
                                                    FData.FNodes[frame.Node].FKey + ")");
    FSkip = 1;
    return true;
  }
  size_t node = kNone;
  if (!TakeMember(frame, false, node)) {
    FSkip = 1;
    return true;
  }
  // The array makes no record itself, its elements do; an empty array so leaves a dataset without
  // records.
  Push(TFrameKind::Array, node, frame.Record);
  return true;
}

bool TJsonReader::end_array() {
  --FDepth;
  if (FSkip > 0)
    --FSkip;
  else
    --FOpen;
  return true;
}

bool TJsonReader::parse_error(std::size_t position, const std::string& lastToken,
                              const nlohmann::detail::exception& error) {
  // The parser's message without its tag, its own place and the text it last read.
  std::string what = error.what();
  if (const size_t tag = what.find("] ");
      what.starts_with("[json.exception.") && tag != std::string::npos)
    what.erase(0, tag + 2);
  if (what.starts_with("parse error")) {
    if (const size_t colon = what.find(": "); colon != std::string::npos)
      what.erase(0, colon + 2);
  }
  const std::string lastRead = "; last read: '" + lastToken + "'";
  if (const size_t at = what.find(lastRead); at != std::string::npos)
    what.erase(at, lastRead.size());
  if (what.find("ill-formed UTF-8") != std::string::npos)
    what = "invalid UTF-8";
  // The position counts the characters read, the one at fault the last of them.
  return Fail(position > 0 ? position - 1 : 0, what);
}

// Runs once after the parse, when the kinds and all datasets are known. The passes depend on their
// order: top-level names are taken first, then details are named around them, and the warnings use
// the final names.
void TJsonReader::Finish() {
  std::vector<TJsonNode>& nodes = FData.FNodes;
  std::set<std::string> taken;
  std::vector<std::string> paths(nodes.size());
  for (size_t n = 0; n < nodes.size(); ++n) {
    TJsonNode& node = nodes[n];
    for (size_t f = 0; f < node.FFields.size(); ++f)
      node.FFields[f].DataType = TypeOfKinds(FIndex[n].Kinds[f]);
    node.FRecords.Finish();
    node.FRowIds.shrink_to_fit();
    node.FMasterRecords.shrink_to_fit();
    // The master has a lower index, so its path is already made.
    paths[n] = node.FMaster == kNone ? node.FKey : paths[node.FMaster] + "." + node.FKey;
    if (node.FMaster == kNone) {
      node.FName = node.FKey;
      taken.insert(UpperCase(node.FName));
    }
  }
  // A detail takes its key where no dataset has that name, first come first served, and
  // its path otherwise: paths hold full stops, which keys do not.
  for (size_t n = 0; n < nodes.size(); ++n) {
    TJsonNode& node = nodes[n];
    if (node.FMaster == kNone)
      continue;
    // If orders and customers both have a detail items, the first made is named items and the
    // second, under customers, customers.items. A top-level dataset named items would leave the
    // path to both.
    node.FName = taken.insert(UpperCase(node.FKey)).second ? node.FKey : paths[n];
  }
  for (const TJsonNode& node : nodes) {
    if (!node.IsTable()) {
      FData.FWarnings.push_back(FData.FName + ": the dataset " + node.FName +
                                " is no SQL table: SQLite keeps names beginning with sqlite_ "
                                "for its own");
      // Without a table there are no columns to warn about. The dataset itself stays in the data.
      continue;
    }
    for (size_t f = 0; f < node.FFields.size(); ++f) {
      if (!node.InTable(f)) {
        FData.FWarnings.push_back(FData.FName + ": the field " + node.FFields[f].Name + " of " +
                                  node.FName +
                                  " is left out of its SQL table, whose own column of that name "
                                  "links the rows");
      }
    }
  }
}

}  // namespace merivo
