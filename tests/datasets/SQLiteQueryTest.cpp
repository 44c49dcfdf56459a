/*
 * Checks that a query opened over SQLite gives typed fields, a two-way cursor, readable errors and
 * bound parameters. The fixture builds a new three-row database for each test through a writing
 * connection, then gives the query a read-only one. Most tests go through Run, which closes the
 * query, replaces its text and opens it again, and then read the fields at the cursor. The form
 * owns both components and frees what a test has not deleted itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <merivo/datasets/SQLiteQuery.h>
#include "TestDatabase.h"

namespace merivo {
namespace {

using ::testing::HasSubstr;

// The fallback text contains none of the expected fragments, so an action that wrongly succeeds
// fails the HasSubstr check and shows why.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no exception)";
}

// Rows 1 and 2 hold the same day in different storage: born is text and then the real 2461396.5,
// seen is text with a blank and then with a T and no seconds. The 'x' in the NUMERIC column stays
// text, as SQLite converts only what looks like a number. Row 3 is NULL apart from its key.
const char* const kScript = R"(
  CREATE TABLE item (
    id INTEGER PRIMARY KEY, qty BIGINT, weight REAL, ratio DOUBLE PRECISION, price CURRENCY,
    fee MONEY, born DATE, seen DATETIME, stamp TIMESTAMP, active BOOLEAN,
    name VARCHAR(30), note TEXT, code NUMERIC(8, 2));
  INSERT INTO item VALUES (1, 10, 2.5, 0.1, 1234.567, 3, '2026-12-22', '2026-12-22 14:05:00',
    1798207200, 1, 'Ann', 'Zürich', 12);
  INSERT INTO item VALUES (2, 20, 30.126, 0.2, 5.5, 4, 2461396.5, '2026-12-22T14:05', NULL, 0,
    'Bob', 'Bern', 'x');
  INSERT INTO item VALUES (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
    NULL);
)";

class SQLiteQueryTest : public DatabaseTest {
 protected:
  // The base SetUp goes first because it creates the folder that MakeDatabase writes into.
  void SetUp() override {
    DatabaseTest::SetUp();
    FConnection = new TSQLiteConnection(&FForm);
    FConnection->SetName("Db");
    FConnection->SetDatabaseName(MakeDatabase("items.db", kScript));
    FConnection->SetReadOnly(true);
    FQuery = new TSQLiteQuery(&FForm);
    FQuery->SetName("Items");
    FQuery->SetConnection(FConnection);
  }

  TSQLiteQuery& Run(const std::string& sql) {
    FQuery->Close();
    FQuery->SQL().SetText(sql);
    FQuery->Open();
    return *FQuery;
  }

  TSQLiteConnection* FConnection = nullptr;
  TSQLiteQuery* FQuery = nullptr;
};

TEST_F(SQLiteQueryTest, FieldTypesAndValuesFollowTheDeclaredTypes) {
  struct Case {
    const char* Field;
    TFieldType Type;
    const char* First;
    const char* Second;
  };
  const std::vector<Case> cases = {
      {"id", TFieldType::ftInteger, "1", "2"},
      {"qty", TFieldType::ftInteger, "10", "20"},
      {"weight", TFieldType::ftFloat, "2.5", "30.126"},
      {"ratio", TFieldType::ftFloat, "0.1", "0.2"},
      {"price", TFieldType::ftCurrency, "1234.567", "5.5"},
      {"fee", TFieldType::ftCurrency, "3", "4"},
      // ISO text, and a real as a Julian day
      {"born", TFieldType::ftDateTime, "2026-12-22", "2026-12-22"},
      {"seen", TFieldType::ftDateTime, "2026-12-22 14:05:00", "2026-12-22 14:05:00"},
      // an integer as Unix seconds
      {"stamp", TFieldType::ftDateTime, "2026-12-25 14:00:00", ""},
      {"active", TFieldType::ftBoolean, "True", "False"},
      {"name", TFieldType::ftString, "Ann", "Bob"},
      {"note", TFieldType::ftString, "Zürich", "Bern"},
      // NUMERIC(8, 2) is a number without its scale applied; text in it stays text
      {"code", TFieldType::ftFloat, "12", "x"},
  };
  TSQLiteQuery& q = Run("SELECT * FROM item ORDER BY id");
  ASSERT_EQ(q.FieldCount(), static_cast<int>(cases.size()));
  ASSERT_EQ(q.RecordCount(), 3);
  for (const Case& c : cases) {
    // The field is looked up once and read at two records: its value follows the cursor.
    TField* field = q.FieldByName(c.Field);
    EXPECT_EQ(field->DataType(), c.Type) << c.Field;
    q.First();
    EXPECT_EQ(field->AsString(), c.First) << c.Field;
    q.Next();
    EXPECT_EQ(field->AsString(), c.Second) << c.Field;
  }
  q.Last();
  // Starts at 1 because field 0 is the key, the one column that is not NULL in row 3.
  for (int i = 1; i < q.FieldCount(); ++i) {
    EXPECT_TRUE(q.Fields(i)->IsNull()) << q.Fields(i)->FieldName();
    EXPECT_EQ(q.Fields(i)->AsString(), "");
  }
  q.First();
  EXPECT_TRUE(q.FieldByName("ACTIVE")->AsBoolean());
  EXPECT_EQ(q.FieldByName("seen")->AsDateTime(), EncodeDateTime(2026, 12, 22, 14, 5, 0));
}

TEST_F(SQLiteQueryTest, ExpressionColumnsTakeTheirTypeFromTheValues) {
  // With no declared type the values decide: mixed yields 1 and 2.5 and becomes a float, any
  // yields 'a' and 2 and becomes a string, and blank, holding nothing but NULL, falls back to a
  // string.
  TSQLiteQuery& q =
      Run("SELECT id * 2 AS twice, id / 2.0 AS half, name || '!' AS shout, NULL AS blank,"
          " CASE id WHEN 1 THEN 1 ELSE 2.5 END AS mixed, CASE id WHEN 1 THEN 'a' ELSE 2 END AS any"
          " FROM item WHERE id < 3 ORDER BY id");
  const std::vector<std::pair<const char*, TFieldType>> types = {
      {"twice", TFieldType::ftInteger}, {"half", TFieldType::ftFloat},
      {"shout", TFieldType::ftString},  {"blank", TFieldType::ftString},
      {"mixed", TFieldType::ftFloat},   {"any", TFieldType::ftString},
  };
  for (const auto& [name, type] : types)
    EXPECT_EQ(q.FieldByName(name)->DataType(), type) << name;
  EXPECT_EQ(q.FieldByName("mixed")->AsString(), "1");
  EXPECT_EQ(q.FieldByName("half")->AsString(), "0.5");
  EXPECT_TRUE(q.FieldByName("blank")->IsNull());
}

TEST_F(SQLiteQueryTest, LabelsAndWidths) {
  TSQLiteQuery& q = Run("SELECT name AS Customer, note, code, id, stamp FROM item");
  EXPECT_EQ(q.Fields(0)->DisplayLabel(), "Customer");
  EXPECT_EQ(q.Fields(0)->FieldName(), "Customer");
  // name and code have the lengths in their declarations, 30 and 8. The others match their longest
  // value: one digit for id, 19 characters for a stamp such as 2026-12-25 14:00:00.
  EXPECT_EQ(q.Fields(0)->DisplayWidth(), 30);
  EXPECT_EQ(q.Fields(1)->DisplayWidth(), 6);  // "Zürich", in characters
  EXPECT_EQ(q.Fields(2)->DisplayWidth(), 8);
  EXPECT_EQ(q.Fields(3)->DisplayWidth(), 1);
  EXPECT_EQ(q.Fields(4)->DisplayWidth(), 19);
}

TEST_F(SQLiteQueryTest, RepeatedColumnNamesGetNumberedFieldNames) {
  // The join pairs row 1 with 2 and row 2 with 3, so b.id is 2 in the first record. The number
  // goes on the field name, to keep lookups by name distinct, and not on the label.
  TSQLiteQuery& q = Run("SELECT a.id, b.id, b.id FROM item a JOIN item b ON b.id = a.id + 1");
  EXPECT_EQ(q.Fields(0)->FieldName(), "id");
  EXPECT_EQ(q.Fields(1)->FieldName(), "id_1");
  EXPECT_EQ(q.Fields(2)->FieldName(), "id_2");
  EXPECT_EQ(q.Fields(1)->DisplayLabel(), "id");
  EXPECT_EQ(q.FieldByName("ID_1")->AsString(), "2");
}

TEST_F(SQLiteQueryTest, CursorMovesBothWaysOverKeptRows) {
  TSQLiteQuery& q = Run("SELECT id FROM item ORDER BY id");
  std::string seen;
  // Prior on the first record sets Bof, which ends the loop after 3, 2, 1.
  for (q.Last(); !q.Bof(); q.Prior())
    seen += q.Fields(0)->AsString();
  for (q.First(); !q.Eof(); q.Next())
    seen += q.Fields(0)->AsString();
  EXPECT_EQ(seen, "321123");
  q.Close();
  EXPECT_EQ(q.FieldCount(), 0);
}

TEST_F(SQLiteQueryTest, EmptyResultIsOpenWithFieldsAndNoRecords) {
  TSQLiteQuery& q = Run("SELECT id, name FROM item WHERE id > 99");
  EXPECT_TRUE(q.Active());
  EXPECT_EQ(q.RecordCount(), 0);
  EXPECT_TRUE(q.Eof() && q.Bof());
  EXPECT_EQ(q.FieldCount(), 2);
}

TEST_F(SQLiteQueryTest, FailuresCarrySQLitesMessageAndTheQuery) {
  struct Case {
    const char* Sql;
    const char* Message;
  };
  // The plain DELETE is refused because it gives no rows. With RETURNING it would give some, so
  // there the read-only connection is what stops it.
  const std::vector<Case> cases = {
      {"SELECT * FROM missing", "no such table: missing"},
      {"SELEKT 1", "syntax error"},
      {"  ", "empty"},
      {"DELETE FROM item", "no rows"},
      {"DELETE FROM item RETURNING id", "read-only"},
  };
  for (const Case& c : cases) {
    // The text is replaced without a Close, which relies on the failed Open before it having left
    // the query inactive.
    FQuery->SQL().SetText(c.Sql);
    try {
      FQuery->Open();
      ADD_FAILURE() << c.Sql << " opened";
    } catch (const Exception& e) {
      EXPECT_THAT(e.Message(), HasSubstr(c.Message));
      EXPECT_THAT(e.Message(), HasSubstr(c.Sql));
    }
    EXPECT_FALSE(FQuery->Active());
    EXPECT_EQ(FQuery->FieldCount(), 0);
  }
  // The statement that would write was not run.
  EXPECT_EQ(Run("SELECT count(*) FROM item").Fields(0)->AsString(), "3");
}

TEST_F(SQLiteQueryTest, QueryWithoutConnection) {
  FQuery->SetConnection(nullptr);
  FQuery->SQL().SetText("SELECT 1");
  try {
    FQuery->Open();
    FAIL() << "opened without a connection";
  } catch (const Exception& e) {
    EXPECT_THAT(e.Message(), HasSubstr("Items"));
  }
}

TEST_F(SQLiteQueryTest, RemovedConnectionIsForgotten) {
  // The query outlives its connection here, so it must drop its pointer or be left with one to
  // freed memory.
  delete FConnection;
  EXPECT_EQ(FQuery->Connection(), nullptr);
}

TEST_F(SQLiteQueryTest, MultiLineQueryRunsAsOne) {
  TSQLiteQuery& q = Run("SELECT name\nFROM item\nWHERE id = 2");
  EXPECT_EQ(q.Fields(0)->AsString(), "Bob");
}

TEST_F(SQLiteQueryTest, NamedParametersAreBoundToTheStatementPreparedOnce) {
  FQuery->SQL().SetText(
      "SELECT :Name AS echo, ':Name' AS kept, count(*) AS n FROM item WHERE id = :Id OR id = :ID");
  FQuery->Prepare();
  // The quoted ':Name' is a literal, not a parameter. Id and ID are listed separately, yet the one
  // value set below under id serves both.
  EXPECT_EQ(FQuery->ParamNames(), (std::vector<std::string>{"Name", "Id", "ID"}));
  // Values are bound, not pasted into the text, so the quotes and the DELETE come back unchanged
  // in echo. The id 99 matches no row, but count(*) still gives one record, holding 0.
  for (const auto& [name, id, count] : std::vector<std::tuple<std::string, int64_t, const char*>>{
           {"O'Brien", 1, "1"}, {"x'; DELETE FROM item; --", 3, "1"}, {"", 99, "0"}}) {
    FQuery->Close();
    FQuery->Params().SetValue("NAME", name);
    FQuery->Params().SetValue("id", id);
    FQuery->Open();
    EXPECT_TRUE(FQuery->Prepared());
    EXPECT_EQ(FQuery->FieldByName("echo")->AsString(), name);
    EXPECT_EQ(FQuery->FieldByName("kept")->AsString(), ":Name");
    EXPECT_EQ(FQuery->FieldByName("n")->AsString(), count);
  }
  FQuery->Close();
  // This drops the values while the statement keeps its parameters, so Open fails on the first one
  // without a value.
  FQuery->Params().Clear();
  EXPECT_THAT(MessageOf([&] { FQuery->Open(); }),
              HasSubstr("no value is given for the parameter :Name"));
  FQuery->SQL().SetText("SELECT * FROM item WHERE id = ?");
  EXPECT_THAT(MessageOf([&] { FQuery->Open(); }), HasSubstr("parameters are written :NAME"));
  EXPECT_EQ(Run("SELECT count(*) FROM item").Fields(0)->AsString(), "3");
}

}  // namespace
}  // namespace merivo
