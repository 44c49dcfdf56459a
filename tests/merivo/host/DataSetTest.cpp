/*
 * Pins down the behaviour of datasets as seen through the in-memory one: field conversions, cursor
 * movement, bookmarks, control counting and the open and closed states. Field definitions and
 * records are added first, then the dataset is opened and read through its fields at the current
 * record. Most tests start from one of two ready datasets, one with a field of each kind and one
 * with the numbers from 1 up. The last test watches how a component's removal is announced to
 * another one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <merivo/datasets/MemDataSet.h>
#include <merivo/framework/FormFiles.h>
#include <merivo/host/DB.h>

namespace merivo {
namespace {

using ::testing::HasSubstr;

// Returns a fixed text when nothing is thrown, so a caller that looks for words in the message
// fails instead of passing unnoticed. Exceptions of other types go through to the test.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no exception)";
}

// A dataset with one field of each type and one record of values.
std::unique_ptr<TMemDataSet> TypedDataSet() {
  auto ds = std::make_unique<TMemDataSet>(nullptr);
  ds->SetName("Values");
  ds->AddFieldDef("S", TFieldType::ftString);
  ds->AddFieldDef("I", TFieldType::ftInteger);
  ds->AddFieldDef("NEG", TFieldType::ftInteger);
  ds->AddFieldDef("HALF", TFieldType::ftFloat);
  ds->AddFieldDef("PRECISE", TFieldType::ftFloat);
  ds->AddFieldDef("SUM", TFieldType::ftFloat);
  ds->AddFieldDef("PRICE", TFieldType::ftCurrency);
  ds->AddFieldDef("YES", TFieldType::ftBoolean);
  ds->AddFieldDef("NO", TFieldType::ftBoolean);
  ds->AddFieldDef("DAY", TFieldType::ftDateTime);
  ds->AddFieldDef("MOMENT", TFieldType::ftDateTime);
  ds->AddFieldDef("EMPTY", TFieldType::ftString);
  ds->AddFieldDef("NUMTEXT", TFieldType::ftString);
  // Values go to the fields by position, in the order of the definitions above. The monostate
  // stands for null.
  ds->AppendRecord({"Zürich", int64_t{42}, int64_t{-7}, 5.5, 30.126, 0.1 + 0.2, 1234.5, true, false,
                    EncodeDate(2026, 12, 22), EncodeDateTime(2026, 12, 22, 14, 5, 0),
                    std::monostate(), " 12.25 "});
  ds->Open();
  return ds;
}

TEST(Field, AsStringOfEachType) {
  const auto ds = TypedDataSet();
  // A currency value gets no padding zeros, a date at midnight shows no time, null reads as empty
  // text, and text keeps its surrounding spaces.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"S", "Zürich"},
      {"I", "42"},
      {"NEG", "-7"},
      {"HALF", "5.5"},
      {"PRECISE", "30.126"},
      {"SUM", "0.3"},
      {"PRICE", "1234.5"},
      {"YES", "True"},
      {"NO", "False"},
      {"DAY", "2026-12-22"},
      {"MOMENT", "2026-12-22 14:05:00"},
      {"EMPTY", ""},
      {"NUMTEXT", " 12.25 "},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(ds->FieldByName(name)->AsString(), expected) << name;
  }
  EXPECT_TRUE(ds->FieldByName("EMPTY")->IsNull());
  EXPECT_FALSE(ds->FieldByName("S")->IsNull());
}

TEST(Field, AsFloatReadsNumbersAndNumberTextAndRefusesOtherText) {
  const auto ds = TypedDataSet();
  EXPECT_DOUBLE_EQ(ds->FieldByName("I")->AsFloat(), 42.0);
  EXPECT_DOUBLE_EQ(ds->FieldByName("PRICE")->AsFloat(), 1234.5);
  EXPECT_DOUBLE_EQ(ds->FieldByName("NUMTEXT")->AsFloat(), 12.25);
  // Null counts as zero here and raises no error, unlike text that is not a number.
  EXPECT_DOUBLE_EQ(ds->FieldByName("EMPTY")->AsFloat(), 0.0);

  // Caught by hand because the message matters: it has to name both the offending text and the
  // field.
  try {
    ds->FieldByName("S")->AsFloat();
    FAIL() << "AsFloat of text read a number";
  } catch (const EConvertError& e) {
    EXPECT_THAT(e.Message(), HasSubstr("'Zürich'"));
    EXPECT_THAT(e.Message(), HasSubstr("field S"));
  }
  // A boolean is not silently read as 0 or 1.
  EXPECT_THROW(ds->FieldByName("YES")->AsFloat(), EConvertError);
}

TEST(Field, OtherConversions) {
  const auto ds = TypedDataSet();
  // 5.5 is rounded to 6, not cut off to 5.
  EXPECT_EQ(ds->FieldByName("HALF")->AsInteger(), 6);
  EXPECT_EQ(ds->FieldByName("NEG")->AsInteger(), -7);
  EXPECT_TRUE(ds->FieldByName("YES")->AsBoolean());
  EXPECT_EQ(ds->FieldByName("MOMENT")->AsDateTime(), EncodeDateTime(2026, 12, 22, 14, 5, 0));
  EXPECT_THROW(ds->FieldByName("S")->AsInteger(), EConvertError);
  EXPECT_THROW(ds->FieldByName("S")->AsBoolean(), EConvertError);
  EXPECT_THROW(ds->FieldByName("S")->AsDateTime(), EConvertError);
}

TEST(DataSet, FieldByNameIgnoresCaseAndNamesWhatIsMissing) {
  const auto ds = TypedDataSet();
  // Fields are numbered from 0 in the order of their definition, which makes MOMENT, the eleventh,
  // number 10.
  EXPECT_EQ(ds->FieldByName("moment"), ds->Fields(10));
  // The two lookups differ on a missing name: FindField returns null, FieldByName throws and names
  // the dataset and the field.
  EXPECT_EQ(ds->FindField("Nothing"), nullptr);
  const std::string message = MessageOf([&] { ds->FieldByName("Nothing"); });
  EXPECT_THAT(message, HasSubstr("Values"));
  EXPECT_THAT(message, HasSubstr("Nothing"));
  // The count itself is one past the last valid index.
  EXPECT_THROW(ds->Fields(ds->FieldCount()), Exception);
}

// A dataset of one integer field N holding 1 .. count.
std::unique_ptr<TMemDataSet> Numbers(int count) {
  auto ds = std::make_unique<TMemDataSet>(nullptr);
  ds->SetName("Numbers");
  ds->AddFieldDef("N", TFieldType::ftInteger);
  for (int i = 1; i <= count; ++i)
    ds->AppendRecord({int64_t{i}});
  ds->Open();
  return ds;
}

// The values seen walking First..Eof and Last..Bof, as callers walk.
std::string WalkForward(TDataSet& ds) {
  // Starts at the first record wherever the cursor was. With three records the result is "123".
  std::string seen;
  for (ds.First(); !ds.Eof(); ds.Next())
    seen += ds.Fields(0)->AsString();
  return seen;
}

std::string WalkBackward(TDataSet& ds) {
  // The mirror image, "321" for three records. Both walks change the cursor, so callers see its
  // end position afterwards.
  std::string seen;
  for (ds.Last(); !ds.Bof(); ds.Prior())
    seen += ds.Fields(0)->AsString();
  return seen;
}

TEST(DataSet, CursorFlagsBothWays) {
  struct Case {
    int Count;
    std::string Forward;
    std::string Backward;
  };
  // No record, one record and several, as the flags are the most delicate when the first record is
  // also the last.
  for (const Case& c : std::vector<Case>{{0, "", ""}, {1, "1", "1"}, {3, "123", "321"}}) {
    SCOPED_TRACE(c.Count);
    const auto ds = Numbers(c.Count);
    EXPECT_EQ(ds->RecordCount(), c.Count);
    // Right after opening, the cursor is on record 1 with neither flag set. An empty dataset has
    // both set and stands at record number 0.
    EXPECT_EQ(ds->Eof(), c.Count == 0);
    EXPECT_EQ(ds->Bof(), c.Count == 0);
    EXPECT_EQ(ds->RecNo(), c.Count == 0 ? 0 : 1);
    EXPECT_EQ(WalkForward(*ds), c.Forward);
    // Past the end the cursor stays on the last record.
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), c.Count);
    EXPECT_EQ(WalkBackward(*ds), c.Backward);
    EXPECT_TRUE(ds->Bof());
    // Likewise before the beginning: the cursor stays on record 1 and Bof tells that the walk has
    // run out.
    EXPECT_EQ(ds->RecNo(), c.Count == 0 ? 0 : 1);
    // Being on the last record does not set Eof, it takes a further Next. Bof stays clear as well,
    // even with one record, where the last is also the first.
    ds->Last();
    EXPECT_EQ(ds->Eof(), c.Count == 0);
    EXPECT_EQ(ds->Bof(), c.Count == 0);
  }
}

TEST(DataSet, PriorAfterEofGoesBackFromTheLastRecord) {
  const auto ds = Numbers(3);
  ds->Last();
  // Next on the last record sets Eof without moving, so the Prior below goes from 3 to 2 and does
  // not stop at 3.
  ds->Next();
  ASSERT_TRUE(ds->Eof());
  ds->Prior();
  EXPECT_FALSE(ds->Eof());
  EXPECT_FALSE(ds->Bof());
  EXPECT_EQ(ds->Fields(0)->AsString(), "2");
}

TEST(DataSet, EmptyOpenDatasetReadsNull) {
  const auto ds = Numbers(0);
  // There is no current record to read, yet an open dataset answers null where a closed one
  // refuses.
  EXPECT_TRUE(ds->Fields(0)->IsNull());
  EXPECT_EQ(ds->Fields(0)->AsString(), "");
}

TEST(DataSet, BookmarksRestoreTheRecordAndAreCounted) {
  const auto ds = Numbers(3);
  ds->Next();
  // The name refers to the order of taking: this bookmark is on record 2, the next on record 3.
  TBookmark first = ds->GetBookmark();
  ds->Next();
  TBookmark second = ds->GetBookmark();
  EXPECT_EQ(ds->BookmarkCount(), 2);

  ds->Last();
  ds->Next();
  ASSERT_TRUE(ds->Eof());
  // Going to a bookmark also leaves the Eof state that was just reached.
  ds->GotoBookmark(first);
  EXPECT_EQ(ds->Fields(0)->AsString(), "2");
  EXPECT_FALSE(ds->Eof());
  EXPECT_FALSE(ds->Bof());
  ds->GotoBookmark(second);
  EXPECT_EQ(ds->RecNo(), 3);

  ds->FreeBookmark(first);
  EXPECT_EQ(first, nullptr);
  // Freeing sets the caller's variable to null, so freeing it again changes nothing and the count
  // stays at 1 rather than dropping to 0.
  ds->FreeBookmark(first);
  EXPECT_EQ(ds->BookmarkCount(), 1);
  ds->FreeBookmark(second);
  EXPECT_EQ(ds->BookmarkCount(), 0);
}

TEST(DataSet, BookmarkOfEmptyDatasetIsNullAndUncounted) {
  const auto ds = Numbers(0);
  TBookmark none = ds->GetBookmark();
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(ds->BookmarkCount(), 0);
  // The null bookmark can be passed on to both calls like any other, so callers need no special
  // case for an empty dataset.
  ds->GotoBookmark(none);
  ds->FreeBookmark(none);
  EXPECT_EQ(ds->BookmarkCount(), 0);
  EXPECT_TRUE(ds->Eof());
}

TEST(DataSet, DisableControlsNests) {
  const auto ds = Numbers(1);
  ds->DisableControls();
  ds->DisableControls();
  EXPECT_EQ(ds->DisableCount(), 2);
  // Two calls to disable need two to enable, so the controls are still disabled after this one.
  ds->EnableControls();
  EXPECT_TRUE(ds->ControlsDisabled());
  ds->EnableControls();
  EXPECT_FALSE(ds->ControlsDisabled());
  // One call too many must not push the count below zero, or the next DisableControls would have
  // no effect.
  ds->EnableControls();
  EXPECT_EQ(ds->DisableCount(), 0);
}

TEST(DataSet, ClosedDatasetRefusesCursorAndValues) {
  const auto ds = Numbers(2);
  ds->Close();
  EXPECT_FALSE(ds->Active());
  // Eof answers true on a closed dataset without an exception, so a loop that runs until Eof ends
  // at once. The operations below throw instead.
  EXPECT_TRUE(ds->Eof());
  const std::vector<std::function<void()>> operations = {
      [&] { ds->RecordCount(); }, [&] { ds->First(); },         [&] { ds->Next(); },
      [&] { ds->Last(); },        [&] { ds->Prior(); },         [&] { ds->GetBookmark(); },
      [&] { ds->RecNo(); },       [&] { ds->CurrentValue(0); },
  };
  for (const auto& operation : operations) {
    const std::string message = MessageOf(operation);
    EXPECT_THAT(message, HasSubstr("Numbers"));
    EXPECT_THAT(message, HasSubstr("closed dataset"));
  }
  // Closing keeps the records, and opening again starts at the first one.
  ds->Open();
  EXPECT_EQ(ds->RecordCount(), 2);
  EXPECT_EQ(ds->Fields(0)->AsString(), "1");
}

TEST(MemDataSet, DisplayLabelsAndWidths) {
  TMemDataSet ds(nullptr);
  ds.AddFieldDef("CITY", TFieldType::ftString);
  ds.AddFieldDef("CODE", TFieldType::ftString, "Postal code", 12);
  ds.AddFieldDef("NOTE", TFieldType::ftString);
  ds.AppendRecord({"Bern", "3000", std::monostate()});
  ds.AppendRecord({"Zürich", "8000", std::monostate()});
  ds.Open();
  EXPECT_EQ(ds.Fields(0)->DisplayLabel(), "CITY");
  EXPECT_EQ(ds.Fields(1)->DisplayLabel(), "Postal code");
  // The longest value sets the width: Zürich has six characters but seven bytes in UTF-8.
  EXPECT_EQ(ds.Fields(0)->DisplayWidth(), 6);  // characters, not bytes
  EXPECT_EQ(ds.Fields(1)->DisplayWidth(), 12);
  // A column with nothing but nulls still gets a width of 1. The width of CODE above was given and
  // wins over its four-character values.
  EXPECT_EQ(ds.Fields(2)->DisplayWidth(), 1);
}

// A record must have one value per definition; each value is kept as it comes, also one
// of another kind than its field's type, as a query's records hold them.
TEST(MemDataSet, RecordsFitTheDefinitionsByCountAndKeepTheirValues) {
  TMemDataSet ds(nullptr);
  ds.SetName("People");
  ds.AddFieldDef("NAME", TFieldType::ftString);
  ds.AddFieldDef("SALARY", TFieldType::ftCurrency);
  ds.AddFieldDef("SINCE", TFieldType::ftDateTime);
  EXPECT_THAT(MessageOf([&] { ds.AppendRecord({"Ann"}); }), HasSubstr("People"));
  // This integer is 2^53 + 1, which a double cannot hold. Its exact text below shows that it did
  // not pass through a floating-point number on its way into a currency field.
  ds.AppendRecord({"Ann", int64_t{9007199254740993}, "next week"});
  ds.AppendRecord({int64_t{1}, "n/a", 2.5});
  ds.Open();
  // The field keeps its declared type even though the record holds an integer there.
  EXPECT_EQ(ds.Fields(1)->DataType(), TFieldType::ftCurrency);
  EXPECT_EQ(ds.Fields(1)->AsString(), "9007199254740993");
  EXPECT_EQ(ds.Fields(2)->AsString(), "next week");
  ds.Next();
  EXPECT_EQ(ds.Fields(0)->Value(), TFieldValue(int64_t{1}));
  EXPECT_EQ(ds.Fields(1)->AsString(), "n/a");
  EXPECT_EQ(ds.Fields(2)->Value(), TFieldValue(2.5));
  // Once the dataset is open, neither records nor fields can be added, and the refused record
  // leaves the count at 2.
  EXPECT_THAT(MessageOf([&] { ds.AppendRecord({"Bob", 1.0, 2.0}); }), HasSubstr("open"));
  EXPECT_THROW(ds.AddFieldDef("AGE", TFieldType::ftInteger), Exception);
  EXPECT_EQ(ds.RecordCount(), 2);
}

TEST(MemDataSet, DuplicateFieldNamesDoNotOpen) {
  TMemDataSet ds(nullptr);
  ds.AddFieldDef("Name", TFieldType::ftString);
  // Differs from the first name only in case. As lookups ignore case, the two could not be told
  // apart.
  ds.AddFieldDef("NAME", TFieldType::ftString);
  EXPECT_THROW(ds.Open(), Exception);
  EXPECT_FALSE(ds.Active());
  // The failed opening leaves no fields behind, not even the first, valid one.
  EXPECT_EQ(ds.FieldCount(), 0);
}

// Records what its owner's components are when it is told of their removal.
class TWatcher : public TComponent {
 public:
  explicit TWatcher(TComponent* owner) : TComponent(owner) { ReceiveNotices<TComponent>(); }
  std::string ClassName() const override { return "TWatcher"; }
  std::vector<std::string> Removed;

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    // The watcher can be told of its own removal too, which is left out of the record.
    if (operation == TOperation::opRemove && component != this) {
      // The cast succeeds only while the dataset part of the object still exists. A notice sent
      // from the base destructor would find a plain component and record "other".
      Removed.push_back(dynamic_cast<TDataSet*>(component) ? "dataset" : "other");
    }
  }
};

TEST(DataSet, RemovalIsToldWhileStillADataset) {
  TDataModule owner(nullptr);
  auto* watcher = new TWatcher(&owner);
  // Created after the watcher and under the same owner, so the watcher is in place to hear of the
  // deletion.
  auto* ds = new TMemDataSet(&owner);
  delete ds;
  ASSERT_EQ(watcher->Removed.size(), 1u);
  EXPECT_EQ(watcher->Removed[0], "dataset");
}

}  // namespace
}  // namespace merivo
