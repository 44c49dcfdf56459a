#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <merivo/datasets/DataSetClasses.h>
#include <merivo/datasets/PgConnection.h>
#include <merivo/datasets/PgQuery.h>
#include <merivo/datasets/PoolQueryHandler.h>
#include "TestDatabase.h"
#include "support/PgServer.h"

namespace merivo {
namespace {

using test::TPgServer;
using ::testing::HasSubstr;
using ::testing::Not;

// Turns a failure into text that matchers can check. When nothing is thrown, the marker text makes
// the match fail with a readable reason; exceptions of other types pass through and fail the test.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no exception)";
}

// Row 1 fills each column and row 2 only the id, so one table serves both the value checks and the
// NULL checks. The BYTEA value is the four bytes A, B, zero, C, with the zero there to show that
// reading does not stop at it.
const char* const kScript = R"(
  CREATE TABLE item (
    id INTEGER PRIMARY KEY, small SMALLINT, big BIGINT, amount NUMERIC(10, 2), ratio REAL,
    exact DOUBLE PRECISION, fee MONEY, active BOOLEAN, note TEXT, name VARCHAR(30),
    code CHAR(4), born DATE, alarm TIME, seen TIMESTAMP, stamp TIMESTAMPTZ, data BYTEA,
    key UUID, doc JSON);
  INSERT INTO item VALUES (1, 7, 9000000000, 1234.50, 0.5, 0.1, -1234.5, true, 'Zürich',
    'Ann', 'ab', '2026-12-22', '14:05:30', '2026-12-22 14:05:00', '2026-12-22 14:05:00+00',
    '\x41420043', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', '{"a": [1, 2]}');
  INSERT INTO item (id) VALUES (2);
  CREATE SEQUENCE ticket;
)";

// A test with a database of its own on the process's server, reached through a
// read-only connection.
class PgQueryTest : public DatabaseTest {
 protected:
  // On a skip the connection and query stay null, which does no harm because the test body is not
  // run.
  void SetUp() override {
    DatabaseTest::SetUp();
    FServer = TPgServer::Get();
    if (!FServer)
      GTEST_SKIP() << TPgServer::MissingReason();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Cutting the test name to 40 characters gives at most 46 with the prefix, well under
    // PostgreSQL's limit of 63 bytes, beyond which names are cut. Lower case matches the way the
    // server folds unquoted names. Tests whose names share their first 40 letters would get the
    // same database.
    FDatabaseName = "items_" + UpperCase(info->name()).substr(0, 40);
    for (char& c : FDatabaseName)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    FServer->CreateDatabase(FDatabaseName, kScript);
    FConnection = new TPgConnection(&FForm);
    FConnection->SetName("Db");
    FConnection->SetConnectionString(FServer->Uri(FDatabaseName));
    FConnection->SetReadOnly(true);
    FQuery = new TPgQuery(&FForm);
    FQuery->SetName("Items");
    FQuery->SetConnection(FConnection);
  }

  // Returns the shared FQuery, so a second call replaces the rows that an earlier reference
  // showed.
  TPgQuery& Run(const std::string& sql) {
    FQuery->Close();
    FQuery->SQL().SetText(sql);
    FQuery->Open();
    return *FQuery;
  }

  std::string Count(const std::string& table) const {
    return FServer->Exec(FDatabaseName, "SELECT count(*) FROM " + table);
  }

  TPgServer* FServer = nullptr;
  std::string FDatabaseName;
  TPgConnection* FConnection = nullptr;
  TPgQuery* FQuery = nullptr;
};

TEST_F(PgQueryTest, EachTypeReadsAsItsFieldKind) {
  // A Number of 0 means that the numeric value is not checked, as for text, booleans and bytes.
  struct Case {
    const char* Field;
    TFieldType Type;
    std::string Text;
    double Number;
  };
  // Some texts differ from what was inserted. 1234.50 loses its last zero because it is read as a
  // floating-point number, CHAR(4) pads ab to four characters, and a time alone falls on day zero,
  // 1899-12-30. The bytes need an explicit length, since a string made from the bare literal would
  // end at the zero byte.
  const std::vector<Case> cases = {
      {"id", TFieldType::ftInteger, "1", 1},
      {"small", TFieldType::ftInteger, "7", 7},
      {"big", TFieldType::ftInteger, "9000000000", 9e9},
      {"amount", TFieldType::ftFloat, "1234.5", 1234.5},
      {"ratio", TFieldType::ftFloat, "0.5", 0.5},
      {"exact", TFieldType::ftFloat, "0.1", 0.1},
      {"fee", TFieldType::ftCurrency, "-1234.5", -1234.5},
      {"active", TFieldType::ftBoolean, "True", 0},
      {"note", TFieldType::ftString, "Zürich", 0},
      {"name", TFieldType::ftString, "Ann", 0},
      {"code", TFieldType::ftString, "ab  ", 0},
      {"born", TFieldType::ftDateTime, "2026-12-22", EncodeDate(2026, 12, 22).Value},
      {"alarm", TFieldType::ftDateTime, "1899-12-30 14:05:30", EncodeTime(14, 5, 30, 0).Value},
      {"seen", TFieldType::ftDateTime, "2026-12-22 14:05:00",
       EncodeDateTime(2026, 12, 22, 14, 5, 0).Value},
      {"data", TFieldType::ftBlob, std::string("AB\0C", 4), 0},
      {"key", TFieldType::ftString, "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", 0},
      {"doc", TFieldType::ftString, "{\"a\": [1, 2]}", 0},
  };
  TPgQuery& q = Run("SELECT * FROM item ORDER BY id");
  ASSERT_EQ(q.RecordCount(), 2);
  for (const Case& c : cases) {
    TField* field = q.FieldByName(c.Field);
    q.First();
    EXPECT_EQ(field->DataType(), c.Type) << c.Field;
    EXPECT_EQ(field->AsString(), c.Text) << c.Field;
    if (c.Number != 0) {
      EXPECT_DOUBLE_EQ(field->AsFloat(), c.Number) << c.Field;
    }
    EXPECT_FALSE(field->IsNull()) << c.Field;
    q.Next();
    // The second row has a value only in id, the first column, so index 0 is left out of the NULL
    // check.
    if (field->Index() > 0) {
      EXPECT_TRUE(field->IsNull()) << c.Field;
      EXPECT_EQ(field->AsString(), "") << c.Field;
    }
  }
  q.First();
  // The session's time zone is the server's (UTC here): the time as the session shows it.
  EXPECT_EQ(q.FieldByName("stamp")->DataType(), TFieldType::ftDateTime);
  EXPECT_EQ(q.FieldByName("stamp")->AsString(), "2026-12-22 14:05:00");
  // The widths come from the declared types: 30 from VARCHAR(30) and 10 from the precision of
  // NUMERIC(10, 2).
  EXPECT_EQ(q.FieldByName("name")->DisplayWidth(), 30);
  EXPECT_EQ(q.FieldByName("amount")->DisplayWidth(), 10);
}

TEST_F(PgQueryTest, NamedParametersAreBoundNotPasted) {
  // Only two names here are parameters. The colons in the cast, the string literal, the quoted
  // names, both comments and the $$ text must be left alone. :Id and :ID count as one parameter,
  // listed with its first spelling and in order of first appearance.
  FQuery->SQL().SetText(
      "SELECT :Name::text AS echo, ':Name' AS kept, s.\":x\" AS \"col:y\", /* :Name */ "
      "(SELECT count(*)::int FROM item WHERE id = :Id OR id = :ID + 100 OR $$ :Id $$ = '') AS n "
      "FROM (SELECT 1 AS \":x\") s -- :Id\n");
  FQuery->Prepare();
  EXPECT_EQ(FQuery->ParamNames(), (std::vector<std::string>{"Name", "Id"}));
  struct Case {
    std::string Name;
    int64_t Id;
    const char* Count;
  };
  // Count follows from id = Id OR id = Id + 100 on a table with ids 1 and 2: 1 and 2 find one row
  // each, while 99 looks for 99 and 199 and finds none. The names carry quotes, a backslash and a
  // whole DELETE, and must come back unchanged.
  const std::vector<Case> cases = {
      {"O'Brien", 1, "1"}, {"x'; DELETE FROM item; --", 2, "1"}, {"\\'", 99, "0"}};
  for (const Case& c : cases) {
    FQuery->Close();
    FQuery->Params().SetValue("name", c.Name);
    FQuery->Params().SetValue("id", c.Id);
    FQuery->Open();
    EXPECT_EQ(FQuery->FieldByName("echo")->AsString(), c.Name);
    EXPECT_EQ(FQuery->FieldByName("kept")->AsString(), ":Name");
    EXPECT_EQ(FQuery->FieldByName("col:y")->FieldName(), "col:y");
    EXPECT_EQ(FQuery->FieldByName("n")->AsString(), c.Count) << c.Name;
  }
  EXPECT_EQ(Count("item"), "2");

  // Prepared once: running it again with other values makes no new statement.
  TPgQuery statements(nullptr);
  statements.SetConnection(FConnection);
  statements.SQL().SetText("SELECT count(*) FROM pg_prepared_statements");
  statements.Open();
  // The view lists the prepared statements of the current session. The two are FQuery's, used for
  // all three runs, and the one reading the view, so a new statement for each run would raise the
  // count.
  EXPECT_EQ(statements.Fields(0)->AsString(), "2");

  FQuery->Close();
  FQuery->Params().Clear();
  // With the values cleared the query must fail before giving rows, and name the parameter as the
  // SQL spells it.
  EXPECT_THAT(MessageOf([&] { FQuery->Open(); }),
              HasSubstr("no value is given for the parameter :Name"));
}

TEST_F(PgQueryTest, WritesAreRefusedAndLeaveTheDatabaseAsItWas) {
  const std::vector<std::string> writes = {
      "DELETE FROM item RETURNING id",
      "WITH gone AS (DELETE FROM item RETURNING id) SELECT count(*) FROM gone",
      "SELECT nextval('ticket')",
      "UPDATE item SET note = 'x' RETURNING note",
  };
  // On a read-only connection, and as a read-only query on a connection that could write.
  TPgConnection writable(nullptr);
  writable.SetConnectionString(FServer->Uri(FDatabaseName));
  for (TPgConnection* connection : {FConnection, &writable}) {
    for (const std::string& sql : writes) {
      FQuery->SetConnection(connection);
      // Just one of the two settings is on in each round, which shows that either is enough alone.
      FQuery->SetReadOnly(connection == &writable);
      FQuery->SQL().SetText(sql);
      const std::string message = MessageOf([&] { FQuery->Open(); });
      EXPECT_THAT(message, HasSubstr("read-only")) << sql;
      EXPECT_THAT(message, HasSubstr("Items: ")) << sql;
    }
  }
  EXPECT_EQ(Count("item"), "2");
  // A sequence keeps its step even when the transaction is rolled back, so 1 false means that
  // nextval did not run at all.
  EXPECT_EQ(FServer->Exec(FDatabaseName, "SELECT last_value || ' ' || is_called FROM ticket"),
            "1 false");
  // The connection is usable after a refusal.
  EXPECT_EQ(Run("SELECT count(*) FROM item").Fields(0)->AsString(), "2");
}

TEST_F(PgQueryTest, OnlyOneStatementThatReturnsRows) {
  // An empty message marks the one case that must open. There the semicolon in the literal and the
  // empty statements and comments after the first one must not count as a second statement. SET is
  // a single valid statement but returns no rows.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SELECT 1; DELETE FROM item", "only one statement"},
      {"SELECT 1; SELECT 2", "only one statement"},
      {"SELECT ';' AS a; -- end\n ; /* done */", ""},
      {"SET search_path = public", "returns no rows"},
      {"SELECT nope FROM item", "column \"nope\" does not exist"},
      {"", "empty"},
  };
  for (const auto& [sql, message] : cases) {
    FQuery->Close();
    FQuery->SQL().SetText(sql);
    if (message.empty()) {
      FQuery->Open();
      EXPECT_EQ(FQuery->Fields(0)->AsString(), ";");
    } else {
      EXPECT_THAT(MessageOf([&] { FQuery->Open(); }), HasSubstr(message)) << sql;
    }
  }
  EXPECT_EQ(Count("item"), "2");
}

TEST_F(PgQueryTest, ASlowQueryStopsAtTheTimeout) {
  FConnection->SetStatementTimeout(200);
  const auto start = std::chrono::steady_clock::now();
  FQuery->SQL().SetText("SELECT pg_sleep(30)");
  EXPECT_THAT(MessageOf([&] { FQuery->Open(); }),
              HasSubstr("stopped: the query ran longer than its time limit of 200 ms"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// The server's statement_timeout is the first stop; past the limit the query is cancelled
// from this side too, should the session's timeout have been changed.
TEST_F(PgQueryTest, AQueryPastTheTimeLimitIsCancelledWhenTheServerDoesNotStopIt) {
  FConnection->SetQueryTimeLimit(1);
  FConnection->ExecSQL("SET statement_timeout = 0");
  FQuery->SQL().SetText("SELECT 1 AS v FROM pg_sleep(30)");
  EXPECT_THAT(MessageOf([&] { FQuery->Open(); }),
              HasSubstr("Items: stopped: the query ran longer than its time limit of 1 s"));
  EXPECT_EQ(Run("SELECT 2 AS v").Fields(0)->AsString(), "2");
  EXPECT_EQ(FServer->Exec(FDatabaseName,
                          "SELECT count(*) FROM pg_stat_activity WHERE query LIKE '%pg_sleep(30)%' "
                          "AND state = 'active' AND pid <> pg_backend_pid()"),
            "0");
}

TEST_F(PgQueryTest, APoolResultOverTheLimitFailsItsEntry) {
  TPoolQueryHandler pool(FConnection);
  // The limit counts cells, that is rows times columns. The first query would hold 200,000,000;
  // the second holds 1000 rows of one column, exactly the limit, and must pass.
  pool.SetMaxCells(1000);
  pool.SetEntryNames([](int) { return "BIG"; });
  TDataSet* result = nullptr;
  const std::string message = MessageOf(
      [&] { pool(nullptr, "SELECT generate_series(1, 100000000) AS g, 1 AS h", result); });
  EXPECT_THAT(message, HasSubstr("pool entry \"BIG\": the result holds more than 1000 cells"));
  // A failed entry must leave the caller's pointer as it was, so no half-filled dataset is handed
  // over.
  EXPECT_EQ(result, nullptr);
  pool(nullptr, "SELECT g FROM generate_series(1, 1000) g", result);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->RecordCount(), 1000);
}

TEST_F(PgQueryTest, PasswordsAreNeverShownNorStored) {
  const std::string password = TPgServer::ReaderPassword();
  const std::string uri = FServer->Uri(FDatabaseName, "reader:" + password);
  // The wrong password contains the right one, so the check on the message finds either of them.
  const std::string wrong = FServer->Uri(FDatabaseName, "reader:wrong-" + password);
  // FForm is the owner so that this connection is written along with the form below.
  TPgConnection connection(&FForm);
  connection.SetName("Reader");
  connection.SetConnectionString(wrong);
  const std::string message = MessageOf([&] { connection.Open(); });
  EXPECT_THAT(message, HasSubstr("password authentication failed"));
  EXPECT_THAT(message, HasSubstr("reader:***@"));
  EXPECT_THAT(message, Not(HasSubstr(password)));

  connection.SetConnectionString(uri);
  connection.Open();
  // The masking must hold after a successful login too, not just in error messages.
  EXPECT_THAT(connection.DatabaseText(), HasSubstr("reader:***@"));
  connection.Close();

  RegisterDataSetClasses();
  WriteComponentFile(PathOf("form.json"), FForm);
  std::ifstream in(PathOf("form.json"));
  const std::string form((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The user name is kept and the password dropped together with its colon. The file is read as
  // plain text, so a password stored under some other key would be found as well.
  EXPECT_THAT(form, HasSubstr("postgresql://reader@/" + FDatabaseName));
  EXPECT_THAT(form, Not(HasSubstr(password)));
}

TEST_F(PgQueryTest, AServerThatIsDownIsNamed) {
  TPgConnection connection(nullptr);
  // The host is a folder, so the client looks for a socket file there; none exists, and the
  // system's own reason must reach the message next to the masked address.
  connection.SetConnectionString("postgresql://merivo:hush@/x?host=" + PathOf("") + "&port=1");
  const std::string message = MessageOf([&] { connection.Open(); });
  EXPECT_THAT(message, HasSubstr("Cannot connect to postgresql://merivo:***@/x?host="));
  EXPECT_THAT(message, HasSubstr("No such file or directory"));
  EXPECT_THAT(message, Not(HasSubstr("hush")));
  EXPECT_FALSE(connection.Connected());
}

}  // namespace
}  // namespace merivo
