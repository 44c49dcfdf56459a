#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <merivo/framework/Classes.h>
#include <merivo/framework/DateUtils.h>
#include <merivo/framework/Export.h>

namespace merivo {

class TDataSet;

enum class TFieldType {
  ftUnknown,
  ftString,
  ftInteger,
  ftFloat,
  ftCurrency,
  ftBoolean,
  ftDateTime,
  ftBlob
};

// A value of one field of one record; monostate is null.
using TFieldValue = std::variant<std::monostate, std::string, int64_t, double, bool, TDateTime>;

// The value as text, as TField::AsString gives it.
MERIVO_EXPORT std::string FieldValueText(const TFieldValue& value);
// Whether the value is an integer or a real.
MERIVO_EXPORT bool IsNumberValue(const TFieldValue& value);

// A value that cannot be read as the type asked for.
class MERIVO_EXPORT EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A field of a dataset; its value is that of the dataset's current record.
class MERIVO_EXPORT TField : public TObject {
 public:
  TField(TDataSet& dataSet, int index, std::string fieldName, TFieldType dataType);
  std::string ClassName() const override { return "TField"; }

  TDataSet& DataSet() const { return FDataSet; }
  int Index() const { return FIndex; }
  const std::string& FieldName() const { return FFieldName; }
  TFieldType DataType() const { return FDataType; }
  // The caption text; the field name unless set.
  std::string DisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
  void SetDisplayLabel(const std::string& value) { FDisplayLabel = value; }
  int DisplayWidth() const;
  void SetDisplayWidth(int value);
  // The width is worked out by source when it is first read (by a query, whose widest
  // value only a pasted table needs).
  void SetDisplayWidthSource(std::function<int()> source);

  TFieldValue Value() const;
  bool IsNull() const;
  // Integers in decimal; floats and currency in general format with up to 15
  // significant digits and "."; booleans "True"/"False"; dates ISO 8601; null empty.
  std::string AsString() const;
  // EConvertError when the value is not a number (a null reads as 0).
  double AsFloat() const;
  int64_t AsInteger() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;

 private:
  TDataSet& FDataSet;
  int FIndex;
  std::string FFieldName;
  TFieldType FDataType;
  std::string FDisplayLabel;
  mutable int FDisplayWidth = 0;
  mutable std::function<int()> FDisplayWidthSource;
};

// What follows the current record of a dataset: a detail dataset, a bound control. A
// link is told whenever the record it follows may have changed: the cursor has moved to
// another record, the dataset has been opened or closed, or its controls have been
// enabled again after a walk (while they are disabled, moves are not told). A link leaves
// its dataset when either goes.
class MERIVO_EXPORT TDataLink {
 public:
  TDataLink() = default;
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;
  virtual ~TDataLink();

  TDataSet* DataSet() const { return FDataSet; }
  // Follows another dataset (none when null).
  void SetDataSet(TDataSet* dataSet);

 protected:
  virtual void RecordChanged() = 0;

 private:
  friend class TDataSet;
  TDataSet* FDataSet = nullptr;
};

// The position of a record, taken before a walk and gone back to after it.
struct MERIVO_EXPORT TBookmarkData {
  int RecordIndex;
};
using TBookmark = std::shared_ptr<TBookmarkData>;

// A dataset: fields and a bidirectional cursor over its records. The cursor
// flags: Eof is true once Next has moved past the last record, Bof once Prior has
// moved before the first; both are true for an open dataset without records.
// Open, First and Last clear them otherwise.
class MERIVO_EXPORT TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* owner);
  ~TDataSet() override;

  bool Active() const { return FActive; }
  void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }

  int RecordCount() const;
  // The 1-based number of the current record; 0 when there is none.
  int RecNo() const;
  // Makes the record of that 1-based number current; Exception when there is none.
  void SetRecNo(int value);
  int FieldCount() const { return static_cast<int>(FFields.size()); }
  TField* Fields(int index) const;
  // The field of that name without regard to case; Exception naming the dataset
  // and the field when there is none.
  TField* FieldByName(const std::string& fieldName) const;
  TField* FindField(const std::string& fieldName) const;

  void First();
  void Next();
  void Last();
  void Prior();
  bool Eof() const { return FEof; }
  bool Bof() const { return FBof; }

  // Bound controls and data links do not follow the cursor while disabled; calls nest.
  // Enabling them again tells the links when the record has changed meanwhile.
  void DisableControls() { ++FDisableCount; }
  void EnableControls();
  int DisableCount() const { return FDisableCount; }
  bool ControlsDisabled() const { return FDisableCount > 0; }

  // A bookmark of the current record; null when there is none (an empty dataset).
  TBookmark GetBookmark() const;
  // Makes the bookmarked record current; a null bookmark does nothing.
  void GotoBookmark(const TBookmark& bookmark);
  // Frees the bookmark and clears it; a null bookmark does nothing.
  void FreeBookmark(TBookmark& bookmark);
  // Bookmarks taken and not yet freed.
  int BookmarkCount() const { return FBookmarkCount; }

  // The value of a field of the current record (null when there is none); read by TField.
  TFieldValue CurrentValue(int fieldIndex) const;
  // The dataset's name in messages: its Name, or its class name when it has none.
  virtual std::string DisplayName() const;

 protected:
  // Data sources: fill the fields (AddField) and the records when opened.
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual int InternalRecordCount() const = 0;
  virtual TFieldValue InternalValue(int recordIndex, int fieldIndex) const = 0;

  // Exception when the dataset already has a field of that name.
  TField& AddField(const std::string& fieldName, TFieldType dataType);
  void ClearFields() { FFields.clear(); }
  // Exception "<name>: Cannot perform this operation on a closed dataset" when closed.
  void CheckActive() const;
  // An open dataset reads its records anew (InternalClose, then InternalOpen) and stands
  // on the first; its links are told once. A failure leaves it closed.
  void Reopen();

 private:
  friend class TDataLink;
  // The current record is now another (or none): the links learn of it, unless the
  // controls are disabled.
  void RecordChanged();

  std::vector<std::unique_ptr<TField>> FFields;
  std::vector<TDataLink*> FLinks;
  bool FChangedWhileDisabled = false;
  bool FActive = false;
  int FCurrent = -1;
  bool FEof = true;
  bool FBof = true;
  int FDisableCount = 0;
  mutable int FBookmarkCount = 0;
};

}  // namespace merivo
