/*
 * Implements a cursor over records that derived classes supply, the fields that read the current
 * record, and the links told when that record may have changed. Opening, closing and moving update
 * FCurrent, a zero-based index that is -1 when there is no record, together with FEof and FBof. A
 * change of record goes on to RecordChanged, which tells the links at once or leaves a flag for
 * EnableControls. TField stores no value: its getters go back to CurrentValue on each call and
 * convert the variant they receive.
 */
#include <merivo/host/DB.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include <merivo/framework/FormatFloat.h>

namespace merivo {

namespace {

template <class... Ts>
struct TOverloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
TOverloaded(Ts...) -> TOverloaded<Ts...>;

}  // namespace

std::string FieldValueText(const TFieldValue& value) {
  return std::visit(TOverloaded{
                        [](std::monostate) { return std::string(); },
                        [](const std::string& s) { return s; },
                        [](int64_t i) { return std::to_string(i); },
                        // The general format: up to 15 significant digits, so 0.1 + 0.2 reads 0.3.
                        [](double d) { return FormatFloat("", d); },
                        [](bool b) { return std::string(b ? "True" : "False"); },
                        [](TDateTime t) { return DateTimeToISO(t); },
                    },
                    value);
}

bool IsNumberValue(const TFieldValue& value) {
  return std::holds_alternative<int64_t>(value) || std::holds_alternative<double>(value);
}

TField::TField(TDataSet& dataSet, int index, std::string fieldName, TFieldType dataType)
    : FDataSet(dataSet), FIndex(index), FFieldName(std::move(fieldName)), FDataType(dataType) {}

// Once the source has returned, its result is cached in FDisplayWidth and the source is dropped.
// If it throws, it stays in place and the next read calls it again.
int TField::DisplayWidth() const {
  if (FDisplayWidthSource) {
    FDisplayWidth = FDisplayWidthSource();
    FDisplayWidthSource = nullptr;
  }
  return FDisplayWidth;
}

void TField::SetDisplayWidth(int value) {
  FDisplayWidth = value;
  // Without this a source still pending would overwrite the width just set at the next
  // DisplayWidth call.
  FDisplayWidthSource = nullptr;
}

void TField::SetDisplayWidthSource(std::function<int()> source) {
  FDisplayWidthSource = std::move(source);
}

TFieldValue TField::Value() const {
  return FDataSet.CurrentValue(FIndex);
}

bool TField::IsNull() const {
  return std::holds_alternative<std::monostate>(Value());
}

std::string TField::AsString() const {
  return FieldValueText(Value());
}

double TField::AsFloat() const {
  const TFieldValue value = Value();
  auto fail = [&](const std::string& text) -> double {
    throw EConvertError("'" + text + "' is not a valid floating point value for field " +
                        FFieldName);
  };
  return std::visit(TOverloaded{
                        [](std::monostate) { return 0.0; },
                        [&](const std::string& s) {
                          double d = 0;
                          if (!TryParseNumber(s, d) || !std::isfinite(d))
                            return fail(s);
                          return d;
                        },
                        [](int64_t i) { return static_cast<double>(i); },
                        [](double d) { return d; },
                        [&](bool b) { return fail(FieldValueText(b)); },
                        [](TDateTime t) { return t.Value; },
                    },
                    value);
}

int64_t TField::AsInteger() const {
  const TFieldValue value = Value();
  auto fail = [&](const std::string& text) -> int64_t {
    throw EConvertError("'" + text + "' is not a valid integer value for field " + FFieldName);
  };
  return std::visit(TOverloaded{
                        [](std::monostate) { return int64_t{0}; },
                        [&](const std::string& s) {
                          int64_t i = 0;
                          if (!TryParseNumber(s, i))
                            return fail(s);
                          return i;
                        },
                        [](int64_t i) { return i; },
                        [&](double d) {
                          // Beyond this range the rounded value has no int64_t.
                          if (!(std::fabs(d) < 9.2e18))
                            return fail(FieldValueText(d));
                          // std::llround takes halves away from zero, so 2.5 gives 3 and -2.5
                          // gives -3, where OleVariant::AsInteger gives 2 and -2. NaN does not get
                          // here: it compares false, so the negated test above sends it to fail.
                          return static_cast<int64_t>(std::llround(d));
                        },
                        [&](bool b) { return fail(FieldValueText(b)); },
                        [&](TDateTime t) { return fail(FieldValueText(t)); },
                    },
                    value);
}

// Accepts booleans, integers (0 is false, others true) and the words True and False after
// trimming; null reads as false. A double fails even when it is 0 or 1, and so does numeric text
// such as "1".
bool TField::AsBoolean() const {
  const TFieldValue value = Value();
  auto fail = [&](const std::string& text) -> bool {
    throw EConvertError("'" + text + "' is not a valid boolean value for field " + FFieldName);
  };
  return std::visit(TOverloaded{
                        [](std::monostate) { return false; },
                        [&](const std::string& s) {
                          const std::string t = Trim(s);
                          if (SameText(t, "True"))
                            return true;
                          if (SameText(t, "False"))
                            return false;
                          return fail(s);
                        },
                        [](int64_t i) { return i != 0; },
                        [&](double d) { return fail(FieldValueText(d)); },
                        [](bool b) { return b; },
                        [&](TDateTime t) { return fail(FieldValueText(t)); },
                    },
                    value);
}

TDateTime TField::AsDateTime() const {
  const TFieldValue value = Value();
  auto fail = [&](const std::string& text) -> TDateTime {
    throw EConvertError("'" + text + "' is not a valid date and time for field " + FFieldName);
  };
  return std::visit(TOverloaded{
                        [](std::monostate) { return TDateTime{}; },
                        [&](const std::string& s) {
                          TDateTime t;
                          if (!TryISOToDateTime(Trim(s), t))
                            return fail(s);
                          return t;
                        },
                        [&](int64_t i) { return fail(FieldValueText(i)); },
                        [&](double d) { return fail(FieldValueText(d)); },
                        [&](bool b) { return fail(FieldValueText(b)); },
                        [](TDateTime t) { return t; },
                    },
                    value);
}

TDataLink::~TDataLink() {
  // The derived part is already gone here, so it matters that SetDataSet only edits the FLinks
  // lists and does not call the pure virtual RecordChanged.
  SetDataSet(nullptr);
}

void TDataLink::SetDataSet(TDataSet* dataSet) {
  if (dataSet == FDataSet)
    return;
  if (FDataSet)
    std::erase(FDataSet->FLinks, this);
  FDataSet = dataSet;
  if (FDataSet)
    FDataSet->FLinks.push_back(this);
}

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet() {
  // From here on RecordChanged returns at once, so no link is called while the dataset is coming
  // apart. Clearing FDataSet in the remaining links keeps their later SetDataSet or destructor
  // from touching a dead FLinks.
  BeginDestroy();
  for (TDataLink* link : FLinks)
    link->FDataSet = nullptr;
}

void TDataSet::RecordChanged() {
  if (Destroying())
    return;
  if (FDisableCount > 0) {
    FChangedWhileDisabled = true;
    return;
  }
  // A link may follow by opening or closing datasets of its own: it goes over a copy.
  const std::vector<TDataLink*> links = FLinks;
  for (TDataLink* link : links) {
    // A link called earlier in this loop may have detached or destroyed this one, so the copied
    // pointer is used only while FLinks still holds it.
    if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end())
      link->RecordChanged();
  }
}

std::string TDataSet::DisplayName() const {
  return Name().empty() ? ClassName() : Name();
}

void TDataSet::CheckActive() const {
  if (!FActive)
    throw Exception(DisplayName() + ": Cannot perform this operation on a closed dataset");
}

void TDataSet::SetActive(bool value) {
  if (value == FActive)
    return;
  if (value) {
    // FActive is still false while InternalOpen runs, so methods that call CheckActive throw
    // there. After a failure InternalClose has to cope with a half-done open; the dataset stays
    // closed and the links hear nothing.
    try {
      InternalOpen();
    } catch (...) {
      InternalClose();
      throw;
    }
    FActive = true;
    const bool empty = InternalRecordCount() == 0;
    FCurrent = empty ? -1 : 0;
    FEof = FBof = empty;
  } else {
    InternalClose();
    FActive = false;
    FCurrent = -1;
    FEof = FBof = true;
  }
  RecordChanged();
}

void TDataSet::Reopen() {
  CheckActive();
  InternalClose();
  // Unlike a failed SetActive(true), a failure here ends an open state the links were following,
  // so RecordChanged runs before the exception goes on. Until then FActive stays true.
  try {
    InternalOpen();
  } catch (...) {
    InternalClose();
    FActive = false;
    FCurrent = -1;
    FEof = FBof = true;
    RecordChanged();
    throw;
  }
  const bool empty = InternalRecordCount() == 0;
  FCurrent = empty ? -1 : 0;
  FEof = FBof = empty;
  RecordChanged();
}

int TDataSet::RecordCount() const {
  CheckActive();
  return InternalRecordCount();
}

int TDataSet::RecNo() const {
  CheckActive();
  return FCurrent + 1;
}

void TDataSet::SetRecNo(int value) {
  CheckActive();
  if (value < 1 || value > InternalRecordCount())
    throw Exception(DisplayName() + ": Record not found");
  const int before = FCurrent;
  FCurrent = value - 1;
  // Both flags clear even on the first or last record: they mark a move past an end, not standing
  // at one.
  FEof = FBof = false;
  if (FCurrent != before)
    RecordChanged();
}

TField* TDataSet::Fields(int index) const {
  if (index < 0 || index >= FieldCount()) {
    throw Exception(DisplayName() + ": Field index " + std::to_string(index) + " out of range");
  }
  return FFields[static_cast<size_t>(index)].get();
}

TField* TDataSet::FindField(const std::string& fieldName) const {
  for (const auto& field : FFields) {
    if (SameText(field->FieldName(), fieldName))
      return field.get();
  }
  return nullptr;
}

TField* TDataSet::FieldByName(const std::string& fieldName) const {
  TField* field = FindField(fieldName);
  if (!field)
    throw Exception(DisplayName() + ": Field '" + fieldName + "' not found");
  return field;
}

TField& TDataSet::AddField(const std::string& fieldName, TFieldType dataType) {
  if (FindField(fieldName)) {
    throw Exception(DisplayName() + ": Duplicate field name '" + fieldName + "'");
  }
  // The index is the field count before the addition, and is the fieldIndex later passed to
  // InternalValue. FFields holds pointers, so the returned reference stays valid as more fields
  // are added, until ClearFields.
  FFields.push_back(std::make_unique<TField>(*this, FieldCount(), fieldName, dataType));
  return *FFields.back();
}

void TDataSet::First() {
  CheckActive();
  const bool empty = InternalRecordCount() == 0;
  const int before = FCurrent;
  FCurrent = empty ? -1 : 0;
  FEof = FBof = empty;
  if (FCurrent != before)
    RecordChanged();
}

void TDataSet::Last() {
  CheckActive();
  const int count = InternalRecordCount();
  const int before = FCurrent;
  FCurrent = count - 1;
  FEof = FBof = count == 0;
  if (FCurrent != before)
    RecordChanged();
}

// A move toward a side already reached changes nothing; any other move clears both
// flags and sets the one of the side it runs into.
void TDataSet::Next() {
  CheckActive();
  if (FEof)
    return;
  FBof = false;
  if (FCurrent + 1 < InternalRecordCount()) {
    ++FCurrent;
    RecordChanged();
  } else {
    // The cursor stays on the last record and the links are not told. With two records, Next from
    // index 0 goes to 1, another Next only sets FEof, and Prior then clears it and goes to 0.
    FEof = true;
  }
}

void TDataSet::Prior() {
  CheckActive();
  if (FBof)
    return;
  FEof = false;
  if (FCurrent > 0) {
    --FCurrent;
    RecordChanged();
  } else {
    FBof = true;
  }
}

// Only the call that brings the count to zero tells the links, and just once. After two
// DisableControls calls and five moves, the first EnableControls tells nothing and the second
// sends one RecordChanged. An unmatched call does nothing.
void TDataSet::EnableControls() {
  if (FDisableCount == 0)
    return;
  if (--FDisableCount == 0 && FChangedWhileDisabled) {
    // Cleared before the links are told, so that a link which disables and enables the controls
    // again does not set off another round.
    FChangedWhileDisabled = false;
    RecordChanged();
  }
}

// A bookmark holds just the record index, so after Reopen it leads to whatever record stands
// there, or GotoBookmark throws if the index is past the end. Dropping the pointer without
// FreeBookmark leaves it counted in FBookmarkCount.
TBookmark TDataSet::GetBookmark() const {
  CheckActive();
  if (FCurrent < 0)
    return nullptr;
  ++FBookmarkCount;
  return std::make_shared<TBookmarkData>(TBookmarkData{FCurrent});
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  CheckActive();
  if (bookmark)
    SetRecNo(bookmark->RecordIndex + 1);
}

void TDataSet::FreeBookmark(TBookmark& bookmark) {
  if (!bookmark)
    return;
  --FBookmarkCount;
  bookmark.reset();
}

TFieldValue TDataSet::CurrentValue(int fieldIndex) const {
  CheckActive();
  // Called for its range check alone, so a bad index throws even when there is no current record.
  Fields(fieldIndex);
  if (FCurrent < 0)
    return std::monostate();
  return InternalValue(FCurrent, fieldIndex);
}

}  // namespace merivo
