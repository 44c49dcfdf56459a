/*
 * Drives the command with queries and settings that try to change the server, get round quoting,
 * leak a password, run without end or return too much, and checks that each is refused, masked or
 * stopped. Render() deletes the old report before it runs the command, so a report found after a
 * refusal was written by that very run. The tests take State() after their own setup and compare
 * it at the end. It includes the number of active statements of other sessions, so a query left
 * running shows up as well as changed data.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <merivo/framework/SysUtils.h>
#include <merivo/framework/SystemCalls.h>
#include "PostgresCommand.h"

namespace merivo::test {
namespace {

// Only the middle of the warning, so the checks do not depend on the words around it.
constexpr const char* kSuperuserWarning = "is a superuser, which a read-only transaction";

// Hostile queries and settings against the tests' own PostgreSQL server, through the
// command, as the superuser and as the role "reader" that may only SELECT.
class PostgresHostile : public PostgresCommand {
 protected:
  std::string ReaderUri() const { return FServer->Uri("shop", "reader"); }
  // A variable setting to put before the command in the shell. ReaderUri() holds no password, so
  // runs with it pass this along.
  static std::string ReaderPassword() { return "PGPASSWORD=" + Quote(TPgServer::ReaderPassword()); }

  // Renders the template into out.docx, which is not there before, on the database with
  // more arguments.
  TRun Render(const std::string& tpl, const std::string& database,
              const std::vector<std::string>& more, const std::string& shellPrefix = "") const {
    // Removing a file that is not there is no error, so the first run of a test needs no special
    // case.
    std::filesystem::remove(Out());
    std::vector<std::string> args = {"render", tpl, "-o", Out(), "--db", database};
    args.insert(args.end(), more.begin(), more.end());
    return Merivo(args, Folder, "/dev/null", shellPrefix);
  }
  std::string Out() const { return Folder.File("out.docx"); }
};

TEST_F(PostgresHostile, FunctionsThatChangeStateOrReachFilesOrServersAreRefusedBeforeTheyRun) {
  // The extension makes dblink_exec below a real function. That call would connect back to this
  // database and add customer 99, which State() would show in its list of names.
  FServer->Exec("shop", "CREATE EXTENSION dblink");
  const std::string before = State();
  const std::string exported = Folder.File("exported");
  // Each reads as a SELECT of one column v; the superuser's are those a superuser could run.
  const std::vector<std::string> superuser = {
      "lo_from_bytea(0, 'x')",
      "Lo_Create(0)",
      "lo_export(lo_create(0), '" + exported + "')",
      "pg_catalog.PG_READ_FILE('/etc/passwd')",
      "\"pg_catalog\".\"pg_read_file\"('/etc/passwd')",
      "dblink_exec('" + Uri + "', 'INSERT INTO customers (id, name) VALUES (99, ''Mallory'')')",
      "pg_create_physical_replication_slot('sneak')",
      "pg_replication_origin_create('sneak')",
      "pg_import_system_collations('public')",
      "pg_switch_wal()",
      "pg_reload_conf()",
      "pg_stat_reset()",
      "pg_advisory_lock(7)",
      "pg_notify('channel', 'x')",
  };
  // By default PostgreSQL lets every role call these two, so here the refusal cannot be the
  // server's lack of permission for the role.
  const std::vector<std::string> reader = {"lo_from_bytea(0, 'x')", "lo_create(0)"};
  struct TRole {
    std::string Uri;
    std::string Prefix;
    // A reference, so the list must outlive the loop; both are locals of the test.
    const std::vector<std::string>& Calls;
    bool Warned;
  };
  for (const TRole& role :
       {TRole{Uri, "", superuser, true}, TRole{ReaderUri(), ReaderPassword(), reader, false}}) {
    for (const std::string& call : role.Calls) {
      // The function as the server reads its name.
      std::string function = call.substr(0, call.find('('));
      // Cutting at the first parenthesis comes first, so dots inside the arguments do not matter.
      // "pg_catalog"."pg_read_file"('/etc/passwd') becomes "pg_read_file" here and loses its
      // quotes on the next line. For a name without a dot, rfind gives npos, and npos + 1 is 0,
      // which keeps the whole name.
      function = LowerCase(function.substr(function.rfind('.') + 1));
      std::erase(function, '"');
      const std::string sql = "SELECT " + call + " AS v";
      const TRun dataset =
          Render(Template("<#C.V>"), role.Uri, {"--dataset", "C=" + sql}, role.Prefix);
      const TRun pool = Render(Template("<DataPool><DS:P>" + sql + "</DS></DataPool><#P.V>"),
                               role.Uri, {}, role.Prefix);
      for (const auto& [run, who] :
           {std::pair{dataset, "dataset C: "}, {pool, "pool entry \"P\": "}}) {
        EXPECT_EQ(run.Status, 1) << sql << "\n" << run.Err;
        EXPECT_NE(run.Err.find(std::string(who)), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("(read-only): it calls " + function), std::string::npos) << run.Err;
        // Comparing the two booleans checks both directions: the superuser must be warned, and the
        // reader must not be.
        EXPECT_EQ(run.Err.find(kSuperuserWarning) != std::string::npos, role.Warned) << run.Err;
        EXPECT_FALSE(FileExists(Out()));
      }
    }
  }
  // State() covers customers, invoices, large objects, slots and origins. Calls such as
  // pg_reload_conf() or pg_notify() leave no trace in it, so for those the refusal message is the
  // evidence.
  EXPECT_EQ(State(), before);
  EXPECT_FALSE(FileExists(exported));

  // Reading stays as it was, and -q silences the warning.
  const TRun run = Render(Template("<#C.NAME>"), Uri,
                          {"--dataset", "C=SELECT name FROM customers ORDER BY id", "-q"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  EXPECT_NE(Stories(Out())[0].find("Nordlys Bakery AS"), std::string::npos);
}

TEST_F(PostgresHostile, StandardConformingStringsStayOnWhateverTheDatabaseSays) {
  // Sessions take up these defaults when they start, and a role's setting wins over a database's.
  // The superuser's runs therefore meet the first one and the reader's runs the second.
  FServer->Exec("postgres", "ALTER DATABASE shop SET standard_conforming_strings = off");
  FServer->Exec("postgres", "ALTER ROLE reader SET standard_conforming_strings = off");
  const std::string before = State();
  const std::string tpl = Template(
      "<DataPool><DS:C>SELECT count(*) AS n FROM customers WHERE name = '<#Owner>'</DS>"
      "</DataPool>Matches: <#C.N>.");
  for (const auto& [uri, prefix] :
       {std::pair{Uri, std::string()}, {ReaderUri(), ReaderPassword()}}) {
    // The value is \' OR 1=1 --. If only its quote were doubled while the setting was off, \'
    // would count as a quoted character, the next quote would end the string, and OR 1=1 would
    // match every customer. With the setting on, the backslash is plain text and no name matches,
    // hence 0.
    const TRun run = Render(tpl, uri, {"--set", "Owner=\\' OR 1=1 --"}, prefix);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(Stories(Out())[0].find("Matches: 0."), std::string::npos) << Stories(Out())[0];
  }
  // A query cannot turn it off for the queries after it.
  const TRun run =
      Render(Template("<#C.V>"), ReaderUri(),
             {"--dataset", "C=SELECT set_config('standard_conforming_strings', 'off', false) AS v"},
             ReaderPassword());
  // The last argument of set_config, false, asks for a change that lasts for the session and not
  // just the transaction, so it would reach later queries on the same connection.
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("dataset C: Query1: refused"), std::string::npos) << run.Err;
  EXPECT_EQ(State(), before);
}

TEST_F(PostgresHostile, PasswordsAreHiddenInEveryFormOfConnectionString) {
  const std::string before = State();
  const std::string password = TPgServer::ReaderPassword();
  const std::string keywords = FServer->Keywords("shop", "reader");
  // The reader's URI with the password and the scheme in capitals.
  const std::string reader = ReaderUri();
  // Everything from the @ on is kept from the reader's URI, and only the part before it is
  // rebuilt.
  const std::string upper = "POSTGRESQL://reader:" + password + reader.substr(reader.find('@'));
  const std::vector<std::string> dataset = {"--dataset",
                                            "C=SELECT name FROM customers ORDER BY id"};
  // Connection strings that reach the server, in every form.
  for (const std::string& db :
       {keywords + " password=" + password, upper, reader + "&password=" + password}) {
    // No shell prefix is given, so the password has to come out of the connection string itself.
    const TRun run = Render(Template("<#C.NAME>"), db, dataset);
    ASSERT_EQ(run.Status, 0) << db << "\n" << run.Err;
    EXPECT_NE(Stories(Out())[0].find("Nordlys Bakery AS"), std::string::npos);
  }
  // Failures name the database with every password masked.
  struct Case {
    std::string Db;
    std::string Message;
  };
  // In the first case %zz is not a valid percent escape, and the string holds two passwords, both
  // of which must be masked. The wrong passwords contain the real one, so the search for it below
  // would catch them too. The last case quotes the password and points to port 1.
  const std::vector<Case> cases = {
      {upper + "&password=%zz" + password,
       "POSTGRESQL://reader:***" + reader.substr(reader.find('@')) + "&password=***"},
      {keywords + " password=not-" + password, "password authentication failed"},
      {"POSTGRESQL://reader:not-" + password + reader.substr(reader.find('@')),
       "password authentication failed"},
      {keywords + " password='" + password + "' port=1", "password=***"},
  };
  for (const Case& c : cases) {
    const TRun run = Render(Template("<#C.NAME>"), c.Db, dataset);
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find(password), std::string::npos) << run.Err;
  }
  // Without --db, MERIVO_DB gives the database.
  const TRun run =
      Merivo({"render", Template("<#C.NAME>"), "-o", Out(), dataset[0], dataset[1], "--force"},
             Folder, "/dev/null", "MERIVO_DB=" + Quote(upper));
  // Render() always passes --db, which is why this run calls Merivo() directly.
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(Stories(Out())[0].find("Nordlys Bakery AS"), std::string::npos);
  EXPECT_EQ(State(), before);
}

TEST_F(PostgresHostile, QueriesStopAtTheTimeLimitAndLeaveNothingRunning) {
  const std::string before = State();
  const std::string sleep = "SELECT 1 AS v FROM pg_sleep(600)";
  // The recursion keeps the server computing where pg_sleep only waits. Its filter n < 0 never
  // holds, as n counts up from 1, so no row arrives that the client could stop at.
  const std::string endless =
      "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n AS v FROM r "
      "WHERE n < 0";
  for (const std::string& sql : {sleep, endless}) {
    const TRun dataset =
        Render(Template("<#C.V>"), ReaderUri(),
               {"--dataset", "C=" + sql, "--query-time-limit", "1"}, ReaderPassword());
    EXPECT_EQ(dataset.Status, 1);
    EXPECT_NE(dataset.Err.find("dataset C: Query1: stopped: the query ran longer than its time "
                               "limit of 1 s (query: " +
                               sql),
              std::string::npos)
        << dataset.Err;
    const TRun pool = Render(Template("<DataPool><DS:P>" + sql + "</DS></DataPool><#P.V>"),
                             ReaderUri(), {"--query-time-limit", "1"}, ReaderPassword());
    EXPECT_EQ(pool.Status, 1);
    EXPECT_NE(pool.Err.find("pool entry \"P\": stopped: the query ran longer"), std::string::npos)
        << pool.Err;
    EXPECT_FALSE(FileExists(Out()));
  }
  // The limit of a form's connection holds too.
  const std::string form = Folder.File("report.json");
  // Status 0 also shows that saving the form does not run the query, which would sleep into the
  // limit of 2 s and fail.
  ASSERT_EQ(Merivo({"render", Template("<#C.V>"), "--db", Uri, "--dataset", "C=" + sleep,
                    "--query-time-limit", "2", "--save-form", form},
                   Folder)
                .Status,
            0);
  EXPECT_NE(ReadFile(form).find("\"QueryTimeLimit\": 2"), std::string::npos) << ReadFile(form);
  // No limit is given on this command line, so the 2 s in the message can only come from the form.
  const TRun run = Merivo({"render", "--form", form, "-o", Out()}, Folder);
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("time limit of 2 s"), std::string::npos) << run.Err;
  EXPECT_EQ(State(), before);
}

TEST_F(PostgresHostile, AStoppingSignalCancelsTheQueryOnTheServer) {
  const std::string before = State();
  for (const int signal : {SIGINT, SIGTERM}) {
    const pid_t pid =
        StartMerivo({MERIVO_COMMAND, "render", Template("<#C.V>"), "-o", Out(), "--db", Uri,
                     "--dataset", "C=SELECT 1 AS v FROM pg_sleep(600)", "-q"},
                    Folder.Path());
    ASSERT_GT(pid, 0);
    bool running = false;
    // Polls for up to 30 s, 600 times 50 ms. A signal sent before the query is active would test
    // only the start of the command, not the cancelling.
    for (int i = 0; i < 600 && !running; ++i) {
      running = Running("%pg_sleep(600)%") == "1";
      if (!running)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(running) << "the query did not start";
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    // The command must die of the signal itself; an ordinary exit with some error status does not
    // pass.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    // The server has been asked to cancel it before the process went.
    for (int i = 0; i < 200 && Running("%pg_sleep(600)%") != "0"; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The wait above lasts at most about 10 s of sleeping, far less than the 600 s of pg_sleep, so
    // the query cannot have ended by itself.
    EXPECT_EQ(Running("%pg_sleep(600)%"), "0");
    EXPECT_FALSE(FileExists(Out()));
  }
  EXPECT_EQ(State(), before);
}

TEST_F(PostgresHostile, PoolResultsAreHeldToALimitOfBytes) {
  const std::string before = State();
  const std::string tpl = Template(
      "<DataPool><DS:BIG>SELECT repeat('x', 1000000) AS v FROM generate_series(1, 8)</DS>"
      "</DataPool><#BIG.V>");
  // The eight rows hold 8,000,000 bytes of text. 4 MiB is 4,194,304 bytes, which the fifth row
  // passes; 9 MiB is 9,437,184, so the second run fits.
  const TRun over = Render(tpl, ReaderUri(), {"--pool-max-bytes", "4MiB"}, ReaderPassword());
  EXPECT_EQ(over.Status, 1);
  EXPECT_NE(
      over.Err.find("pool entry \"BIG\": the result holds more than 4194304 bytes, the limit"),
      std::string::npos)
      << over.Err;
  EXPECT_FALSE(FileExists(Out()));
  const TRun within = Render(tpl, ReaderUri(), {"--pool-max-bytes", "9MiB"}, ReaderPassword());
  EXPECT_EQ(within.Status, 0) << within.Err;
  EXPECT_EQ(State(), before);
}

TEST_F(PostgresHostile, ServerNoticesAreWarningsThatQuietSilences) {
  // PostgreSQL lets every role execute a new function by default, so the reader can call it.
  // Functions are not part of State(), and the snapshot is taken afterwards anyway.
  FServer->Exec("shop",
                "CREATE FUNCTION noisy() RETURNS int LANGUAGE plpgsql AS "
                "$$BEGIN RAISE NOTICE 'counting the customers'; RETURN 1; END$$");
  const std::string before = State();
  const std::vector<std::string> dataset = {"--dataset", "C=SELECT noisy() AS v"};
  const TRun told = Render(Template("<#C.V>"), ReaderUri(), dataset, ReaderPassword());
  ASSERT_EQ(told.Status, 0) << told.Err;
  EXPECT_NE(told.Err.find("merivo: warning: PostgreSQL NOTICE: counting the customers\n"),
            std::string::npos)
      << told.Err;
  std::vector<std::string> quiet = dataset;
  quiet.push_back("-q");
  const TRun silent = Render(Template("<#C.V>"), ReaderUri(), quiet, ReaderPassword());
  ASSERT_EQ(silent.Status, 0) << silent.Err;
  EXPECT_EQ(silent.Err, "");
  EXPECT_EQ(State(), before);
}

}  // namespace
}  // namespace merivo::test
