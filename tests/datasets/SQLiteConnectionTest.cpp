#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <merivo/datasets/SQLiteQuery.h>
#include "TestDatabase.h"

namespace merivo {
namespace {

using ::testing::HasSubstr;

std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no exception)";
}

using SQLiteConnectionTest = DatabaseTest;

TEST_F(SQLiteConnectionTest, FilesThatCannotBeOpenedAreNamed) {
  const std::string missing = PathOf("missing.db");
  const std::string garbage = PathOf("garbage.db");
  std::ofstream(garbage) << "this is not a database, only some text that fills a page or so";
  struct Case {
    std::string File;
    bool ReadOnly;
  };
  for (const Case& c : std::vector<Case>{{missing, true},
                                         {garbage, true},
                                         {garbage, false},
                                         {PathOf("no/such/folder.db"), false}}) {
    TSQLiteConnection connection(nullptr);
    connection.SetDatabaseName(c.File);
    connection.SetReadOnly(c.ReadOnly);
    EXPECT_THAT(MessageOf([&] { connection.Open(); }), HasSubstr(c.File));
    EXPECT_FALSE(connection.Connected());
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(SQLiteConnectionTest, ReadWriteCreatesAMissingFile) {
  TSQLiteConnection connection(nullptr);
  connection.SetDatabaseName(PathOf("new.db"));
  connection.Open();
  EXPECT_TRUE(connection.Connected());
  EXPECT_TRUE(std::filesystem::exists(PathOf("new.db")));
}

TEST_F(SQLiteConnectionTest, ReadOnlyRefusesWrites) {
  const std::string file =
      MakeDatabase("ro.db", "CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1);");
  TSQLiteConnection connection(&FForm);
  connection.SetDatabaseName(file);
  connection.SetReadOnly(true);
  for (const char* sql : {"INSERT INTO t VALUES (2)", "DELETE FROM t", "CREATE TABLE u (v)"}) {
    const std::string message = MessageOf([&] { connection.ExecSQL(sql); });
    EXPECT_THAT(message, HasSubstr("readonly"));
    EXPECT_THAT(message, HasSubstr(sql));
  }
  // A writing statement that returns rows fails as it runs.
  TSQLiteQuery query(nullptr);
  query.SetConnection(&connection);
  query.SQL().SetText("INSERT INTO t VALUES (3) RETURNING v");
  EXPECT_THAT(MessageOf([&] { query.Open(); }), HasSubstr("read-only"));

  query.SQL().SetText("SELECT count(*) FROM t");
  query.Open();
  EXPECT_EQ(query.Fields(0)->AsString(), "1");
}

TEST_F(SQLiteConnectionTest, SettingsAreFixedWhileConnected) {
  TSQLiteConnection connection(nullptr);
  connection.SetName("Db");
  connection.SetDatabaseName(PathOf("a.db"));
  connection.Open();
  EXPECT_THAT(MessageOf([&] { connection.SetReadOnly(true); }), HasSubstr("Db"));
  EXPECT_THROW(connection.SetDatabaseName(PathOf("b.db")), Exception);
  connection.Close();
  connection.SetReadOnly(true);
  EXPECT_TRUE(connection.ReadOnly());
  EXPECT_THROW(TSQLiteConnection(nullptr).Open(), Exception);
}

TEST_F(SQLiteConnectionTest, PrepareTellsASingleReadOnlyStatement) {
  TSQLiteConnection connection(nullptr);
  connection.SetDatabaseName(MakeDatabase("p.db", "CREATE TABLE t (v INTEGER);"));
  struct Case {
    const char* Sql;
    bool ReadOnly;
    bool More;
  };
  const std::vector<Case> cases = {
      {"SELECT v FROM t", true, false},
      {"SELECT v FROM t;", true, false},
      {"SELECT v FROM t; -- the end\n ;; /* done */ ", true, false},
      {"SELECT v FROM t; DELETE FROM t", true, true},
      {"SELECT 1; SELECT 2", true, true},
      {"SELECT 1; garbage", true, true},
      {"INSERT INTO t VALUES (1)", false, false},
      {"DELETE FROM t; SELECT 1", false, true},
  };
  for (const Case& c : cases) {
    const TSQLiteStatement statement = connection.Prepare(c.Sql);
    EXPECT_EQ(statement.ReadOnly(), c.ReadOnly) << c.Sql;
    EXPECT_EQ(statement.MoreStatements(), c.More) << c.Sql;
  }
  EXPECT_THAT(MessageOf([&] { connection.Prepare("SELECT nope FROM t"); }),
              HasSubstr("no such column: nope"));
  // Asked for reading only, a statement that would change the connection does not prepare.
  EXPECT_THAT(MessageOf([&] { connection.Prepare("ATTACH 'x.db' AS x", true); }),
              HasSubstr("read-only"));
}

}  // namespace
}  // namespace merivo
