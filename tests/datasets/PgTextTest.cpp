#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datasets/PgConnectionString.h"
#include "datasets/PgStatementText.h"

namespace merivo {
namespace {

TEST(PgStatementText, NamedParametersBecomeNumberedOnesOutsideLiteralsAndComments) {
  struct Case {
    std::string Sql;
    std::string Text;
    std::vector<std::string> Names;
  };
  const std::vector<Case> cases = {
      {"SELECT :a, :b, :A", "SELECT $1, $2, $1", {"a", "b"}},
      {"SELECT x::int, :n::text", "SELECT x::int, $1::text", {"n"}},
      {"SELECT ':a', 'it''s :b', E'\\' :c', :d", "SELECT ':a', 'it''s :b', E'\\' :c', $1", {"d"}},
      {"SELECT \":a\"\":b\" FROM t", "SELECT \":a\"\":b\" FROM t", {}},
      {"SELECT $$ :a $$, $q$ :b $$ $q$, $1", "SELECT $$ :a $$, $q$ :b $$ $q$, $1", {}},
      {"SELECT 1 -- :a\n, /* :b /* :c */ :d */ :e",
       "SELECT 1 -- :a\n, /* :b /* :c */ :d */ $1",
       {"e"}},
      {"SELECT a[1:2], :_x1", "SELECT a[1:2], $1", {"_x1"}},
  };
  for (const Case& c : cases) {
    const TPgStatementText text = PgStatementText(c.Sql);
    EXPECT_EQ(text.Text, c.Text) << c.Sql;
    EXPECT_EQ(text.ParamNames, c.Names) << c.Sql;
    EXPECT_FALSE(text.MoreStatements) << c.Sql;
  }
  for (const char* more : {"SELECT 1; SELECT 2", "SELECT ';'; x", "SELECT 1;;/**/ DELETE"}) {
    EXPECT_TRUE(PgStatementText(more).MoreStatements) << more;
  }
  EXPECT_FALSE(PgStatementText("SELECT ';' ; -- done\n ; /* x */ ").MoreStatements);
}

TEST(PgConnectionString, PasswordsAreMaskedInMessagesAndLeftOutOfForms) {
  struct Case {
    std::string Given;
    std::string Masked;
    std::string Stored;
  };
  const std::vector<Case> cases = {
      {"postgresql://ann:s3cr%40t@db.example:5433/shop?sslmode=require",
       "postgresql://ann:***@db.example:5433/shop?sslmode=require",
       "postgresql://ann@db.example:5433/shop?sslmode=require"},
      {"postgres://ann@/shop?host=/run/pg&password=pw&port=5433",
       "postgres://ann@/shop?host=/run/pg&password=***&port=5433",
       "postgres://ann@/shop?host=/run/pg&port=5433"},
      {"postgresql:///shop?password=pw&host=/run/pg",
       "postgresql:///shop?password=***&host=/run/pg", "postgresql:///shop?host=/run/pg"},
      {"host=/run/pg password='a b\\'c' dbname=shop", "host=/run/pg password=*** dbname=shop",
       "host=/run/pg  dbname=shop"},
      {"postgresql://ann@/shop", "postgresql://ann@/shop", "postgresql://ann@/shop"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PgMaskedPassword(c.Given), c.Masked) << c.Given;
    EXPECT_EQ(PgWithoutPassword(c.Given), c.Stored) << c.Given;
  }
  EXPECT_EQ(PgPassword(cases[0].Given), "s3cr%40t");
}

}  // namespace
}  // namespace merivo
