#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <merivo/datasets/PgConnectionString.h>
#include <merivo/datasets/PgRefusedFunctions.h>
#include <merivo/datasets/PgStatementText.h>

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
      // Both places at once, a scheme in capitals, a parameter name percent-encoded.
      {"POSTGRESQL://ann:one@/shop?password=two&pass%77ord=three&sslpassword=four",
       "POSTGRESQL://ann:***@/shop?password=***&pass%77ord=***&sslpassword=***",
       "POSTGRESQL://ann@/shop"},
      {"host=h sslpassword=k password=p", "host=h sslpassword=*** password=***", "host=h  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PgMaskedPassword(c.Given), c.Masked) << c.Given;
    EXPECT_EQ(PgWithoutPassword(c.Given), c.Stored) << c.Given;
  }
  EXPECT_EQ(PgSecrets(cases[0].Given), (std::vector<std::string>{"s3cr%40t", "s3cr@t"}));
  EXPECT_EQ(PgSecrets(cases[3].Given), (std::vector<std::string>{"'a b\\'c'", "a b'c"}));
}

TEST(PgConnectionString, KeywordFormsAndUrisOfAnyCaseAreTakenForPostgreSQL) {
  for (const char* given : {"postgresql://ann@/shop", "Postgres://x", "POSTGRESQL:///shop",
                            "host=/run/pg password=pw", " dbname = shop", "service=reports"}) {
    EXPECT_TRUE(IsPgConnectionString(given)) << given;
  }
  for (const char* given : {"shop.db", "out/host=1.db", "postgresql.db", "hosts=x", "a b=c"}) {
    EXPECT_FALSE(IsPgConnectionString(given)) << given;
  }
  EXPECT_EQ(PgLibpqForm("POSTGRESQL://Ann@/Shop"), "postgresql://Ann@/Shop");
  EXPECT_EQ(PgLibpqForm("host=H"), "host=H");
}

TEST(PgStatementText, NamesAreReadAsTheServerReadsThem) {
  struct Case {
    std::string Sql;
    std::vector<std::string> Names;
  };
  const std::vector<Case> cases = {
      {"SELECT Lo_Create(0) FROM t", {"select", "lo_create", "from", "t"}},
      {"SELECT \"PG_CATALOG\".\"lo_Import\"('x')", {"select", "PG_CATALOG", "lo_Import"}},
      {"SELECT pg_catalog . /* */ pg_read_file('/etc/passwd')",
       {"select", "pg_catalog", "pg_read_file"}},
      {"SELECT 1lo_unlink(1), 2e5, x1", {"select", "lo_unlink", "e5", "x1"}},
      {"SELECT U&\"lo\\005fcreate\"(0)", {"select", "u", "lo_create"}},
      {"SELECT U&\"lo!005fput!+00005F\" UESCAPE '!'", {"select", "u", "lo_put_", "uescape"}},
      {"SELECT 'lo_create', $$lo_open$$, \"a\"\"b\" -- lo_put\n", {"select", "a\"b"}},
      {"SELECT :lo_get", {"select"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PgStatementText(c.Sql).Names, c.Names) << c.Sql;
}

TEST(PgRefusedFunction, FunctionsThatChangeStateOrReachFilesOrServersAreNamed) {
  for (const char* name : {"lo_from_bytea",
                           "LO_EXPORT",
                           "loread",
                           "pg_read_binary_file",
                           "pg_ls_waldir",
                           "pg_stat_file",
                           "dblink_exec",
                           "pg_create_logical_replication_slot",
                           "pg_replication_origin_create",
                           "pg_import_system_collations",
                           "pg_switch_wal",
                           "pg_reload_conf",
                           "pg_rotate_logfile_old",
                           "pg_promote",
                           "pg_stat_reset_shared",
                           "pg_terminate_backend",
                           "pg_cancel_backend",
                           "pg_notify",
                           "pg_logical_emit_message",
                           "pg_advisory_xact_lock",
                           "pg_try_advisory_lock",
                           "set_config",
                           "query_to_xml"}) {
    EXPECT_EQ(PgRefusedFunction({"select", name}), name);
  }
  EXPECT_EQ(PgRefusedFunction({"select", "lower", "lo_price", "pg_stat_activity", "now", "t"}), "");
}

}  // namespace
}  // namespace merivo
