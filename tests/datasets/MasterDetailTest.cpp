// Details follow their master's current record, on SQLite and on PostgreSQL: the
// parameters :MASTER.FIELD are bound, never pasted, the statement prepared once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <merivo/datasets/PgConnection.h>
#include <merivo/datasets/PgQuery.h>
#include <merivo/datasets/SQLiteQuery.h>
#include "TestDatabase.h"
#include "support/PgServer.h"

namespace merivo {
namespace {

const char* const kScript = R"(
  CREATE TABLE cust (id INTEGER PRIMARY KEY, name VARCHAR(20));
  INSERT INTO cust VALUES (1, 'Ann'), (2, 'O''Brien'), (3, 'Cy');
  CREATE TABLE ord (id INTEGER PRIMARY KEY, cust INTEGER, owner VARCHAR(20));
  INSERT INTO ord VALUES (10, 1, 'Ann'), (11, 1, 'Ann'), (20, 2, 'O''Brien');
  CREATE TABLE line (ord INTEGER, item VARCHAR(20));
  INSERT INTO line VALUES (10, 'pen'), (11, 'ink'), (11, 'nib'), (20, 'cap');
)";

enum class TDatabaseKind { SQLite, Postgres };

class MasterDetailTest : public DatabaseTest, public ::testing::WithParamInterface<TDatabaseKind> {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    if (GetParam() == TDatabaseKind::SQLite) {
      auto* connection = new TSQLiteConnection(&FForm);
      connection->SetDatabaseName(MakeDatabase("shop.db", kScript));
      FConnection = connection;
    } else {
      FServer = test::TPgServer::Get();
      if (!FServer)
        GTEST_SKIP() << test::TPgServer::MissingReason();
      FServer->CreateDatabase("master_detail", kScript);
      auto* connection = new TPgConnection(&FForm);
      connection->SetConnectionString(FServer->Uri("master_detail"));
      FConnection = connection;
    }
    FConnection->SetReadOnly(true);
  }

  TCustomQuery& Query(const std::string& sql) {
    TCustomQuery* query = FConnection->NewQuery(&FForm);
    query->SetConnection(FConnection);
    query->SQL().SetText(sql);
    return *query;
  }

  // The first field of every record, joined with blanks.
  static std::string Column(TDataSet& dataSet) {
    std::string text;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
      text += (text.empty() ? "" : " ") + dataSet.Fields(0)->AsString();
    return text;
  }

  TCustomConnection* FConnection = nullptr;
  test::TPgServer* FServer = nullptr;
};

TEST_P(MasterDetailTest, DetailsFollowTheCurrentRecordOfTheirMaster) {
  TCustomQuery& cust = Query("SELECT id, name FROM cust ORDER BY id");
  TCustomQuery& ord = Query(
      "SELECT id, ':CUST.ID' AS kept FROM ord WHERE cust = :CUST.ID AND owner = :cust.name "
      "ORDER BY id");
  TCustomQuery& line = Query("SELECT item FROM line WHERE ord = :ORD.ID ORDER BY item");
  ord.SetMaster("CUST", &cust);
  line.SetMaster("ORD", &ord);
  // Opened before their master, details show nothing, then follow it once it opens.
  line.Open();
  ord.Open();
  EXPECT_EQ(ord.RecordCount(), 0);
  cust.Open();
  EXPECT_EQ(ord.FieldByName("kept")->AsString(), ":CUST.ID");
  EXPECT_EQ(line.FieldByName("item")->AsString(), "pen");

  std::vector<std::string> seen;
  for (cust.First(); !cust.Eof(); cust.Next()) {
    // Walking the orders leaves the last one current, whose lines follow.
    const std::string orders = Column(ord);
    seen.push_back(orders + " / " + Column(line));
  }
  // O'Brien's orders come through the name with its quote, bound as a value.
  EXPECT_EQ(seen, (std::vector<std::string>{"10 11 / ink nib", "20 / cap", " / "}));

  // While the master's controls are disabled its details stay; enabling them catches up.
  cust.First();
  cust.DisableControls();
  cust.Next();
  EXPECT_EQ(Column(ord), "10 11");
  cust.EnableControls();
  EXPECT_EQ(Column(ord), "20");

  cust.Close();
  EXPECT_EQ(ord.RecordCount(), 0);
  EXPECT_TRUE(ord.Prepared());
  if (FServer) {
    // One statement for each of the three queries however often they ran, and this one.
    TCustomQuery& statements = Query("SELECT count(*) FROM pg_prepared_statements");
    statements.Open();
    EXPECT_EQ(statements.Fields(0)->AsString(), "4");
  }
}

INSTANTIATE_TEST_SUITE_P(Databases, MasterDetailTest,
                         ::testing::Values(TDatabaseKind::SQLite, TDatabaseKind::Postgres),
                         [](const auto& info) {
                           return info.param == TDatabaseKind::SQLite ? "SQLite" : "Postgres";
                         });

}  // namespace
}  // namespace merivo
