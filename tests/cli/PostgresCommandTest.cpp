/*
 * Runs the merivo command on a PostgreSQL database and checks that an invoice reads as it does
 * from SQLite, that statements which write are refused, and that failed connections do not print
 * the password. The fixture makes the shop database and its Uri before each test, or skips the
 * test when there is no server. Each test judges the command by its exit status, its standard
 * error and the text or absence of the report. The refusal test takes State() first and compares
 * it at the end, so what it adds in between must be something State() does not count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <merivo/framework/SystemCalls.h>
#include "PostgresCommand.h"

namespace merivo::test {
namespace {

TEST_F(PostgresCommand, ExampleInvoiceReadsTheSameAsFromSQLite) {
  const std::string database = MakeShopDatabase(Folder);
  struct Case {
    std::string Invoice;
    std::string Total;
    std::string Unpaid;
  };
  // Invoice 999 has no items: its total is the sum over no rows.
  const std::vector<Case> cases = {
      {"1001", "Total\a\a\a3,295.75\a\a", "Invoice\aIssued\aAmount\a\a999\a2026-10-31\a980.50\a\a"},
      {"999", "Total\a\a\a0.00\a\a", "Invoice\aIssued\aAmount\a\a1001\a2026-12-22\a3,295.75\a\a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Invoice);
    const std::string items =
        "SELECT description, qty, price, qty * price AS amount FROM items "
        "WHERE invoice_id = " +
        c.Invoice + " ORDER BY position";
    // Both runs get the same arguments but for the output and the database, so a difference
    // between the two reports can only come from the database read.
    const auto args = [&](const std::string& out, const std::string& db) {
      std::vector<std::string> list = InvoiceArgs(out, db, items);
      list.insert(list.end(), {"--set", "InvoiceNo=" + c.Invoice});
      return list;
    };
    const std::string fromSQLite = Folder.File("sqlite" + c.Invoice + ".docx");
    const std::string fromPostgres = Folder.File("postgres" + c.Invoice + ".docx");
    const TRun sqlite = Merivo(args(fromSQLite, database), Folder);
    ASSERT_EQ(sqlite.Status, 0) << sqlite.Err;
    const TRun postgres = Merivo(args(fromPostgres, Uri), Folder);
    ASSERT_EQ(postgres.Status, 0) << postgres.Err;
    // Equal reports could still be wrong in the same way, so the totals are also held against
    // fixed text below.
    const std::vector<std::string> stories = Stories(fromPostgres);
    EXPECT_EQ(stories, Stories(fromSQLite));
    for (const std::string& expected : {c.Total, c.Unpaid})
      EXPECT_NE(stories[0].find(expected), std::string::npos) << expected << "\nin\n" << stories[0];
    EXPECT_NE(postgres.Err.find("0 unfilled, 0 problems"), std::string::npos) << postgres.Err;
  }
}

TEST_F(PostgresCommand, WritesAreRefusedInDatasetsAndInThePool) {
  const std::string before = State();
  // State() does not look at sequences, so making this one after the snapshot leaves the two
  // comparable. A new sequence reads last_value 1 with is_called false; a single nextval that got
  // through would turn that into 1 true, which the last check would catch.
  FServer->Exec("shop", "CREATE SEQUENCE ticket");
  struct Case {
    std::vector<std::string> Args;
    std::string Message;
  };
  const std::string tpl = Template("<#C.ID>");
  const std::vector<Case> cases = {
      {{"--dataset", "C=DELETE FROM customers RETURNING id"}, "dataset C: "},
      {{"--dataset",
        "C=WITH gone AS (DELETE FROM invoices RETURNING id) SELECT count(*) FROM gone"},
       "dataset C: "},
      {{"--dataset", "C=SELECT nextval('ticket') AS id"}, "dataset C: "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"render", tpl, "-o", Folder.File("out.docx"), "--db", Uri};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TRun run = Merivo(args, Folder);
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("read-only"), std::string::npos) << run.Err;
  }
  // The literals are copied into std::string so that + can join them to the tags. The last entry
  // puts its DELETE behind a harmless first statement.
  for (const std::string entry :
       {"DELETE FROM customers RETURNING id",
        "WITH gone AS (DELETE FROM invoices RETURNING id) SELECT count(*) FROM gone",
        "SELECT nextval('ticket')", "SELECT 1; DELETE FROM customers"}) {
    const TRun run =
        Merivo({"render", Template("<DataPool><DS:SNEAK>" + entry + "</DS></DataPool>"), "-o",
                Folder.File("out.docx"), "--db", Uri},
               Folder);
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_NE(run.Err.find("pool entry \"SNEAK\": refused"), std::string::npos) << run.Err;
    EXPECT_FALSE(FileExists(Folder.File("out.docx")));
  }
  EXPECT_EQ(State(), before);
  EXPECT_EQ(FServer->Exec("shop", "SELECT last_value || ' ' || is_called FROM ticket"), "1 false");
}

TEST_F(PostgresCommand, ConnectionFailuresNameTheMaskedUriAndNeverThePassword) {
  const std::string password = TPgServer::ReaderPassword();
  const std::string out = Folder.File("out.docx");
  const std::string tpl = Template("<#C.NAME>");
  const std::vector<std::string> dataset = {"--dataset", "C=SELECT name FROM customers"};
  struct Case {
    std::string Uri;
    std::string Message;
  };
  // The first case fails before any login, as its host is the test's own folder, where no server
  // listens. The second puts not- in front of the real password, so the searches for the password
  // below would also find the wrong one if it were echoed.
  const std::vector<Case> cases = {
      {"postgresql://reader:" + password + "@/shop?host=" + Folder.Path() + "&port=1",
       "Cannot connect to postgresql://reader:***@/shop?host=" + Folder.Path()},
      {FServer->Uri("shop", "reader:not-" + password), "password authentication failed"},
      {FServer->Uri("nosuchdb"), "database \"nosuchdb\" does not exist"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"render", tpl, "-o", out, "--db", c.Uri};
    args.insert(args.end(), dataset.begin(), dataset.end());
    const TRun run = Merivo(args, Folder);
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find(password), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out.find(password), std::string::npos) << run.Out;
    EXPECT_FALSE(FileExists(out));
  }

  // The form file keeps the connection without the password; PGPASSWORD supplies it.
  const std::string form = Folder.File("report.json");
  std::vector<std::string> save = {
      "render", tpl, "--db", FServer->Uri("shop", "reader:" + password), "--save-form", form};
  save.insert(save.end(), dataset.begin(), dataset.end());
  ASSERT_EQ(Merivo(save, Folder).Status, 0);
  const std::string saved = ReadFile(form);
  EXPECT_NE(saved.find("postgresql://reader@/shop"), std::string::npos) << saved;
  EXPECT_EQ(saved.find(password), std::string::npos) << saved;
  // Without PGPASSWORD the form must fail, which shows that it does not carry the password; the
  // next run differs only in that variable.
  EXPECT_EQ(Merivo({"render", "--form", form, "-o", out}, Folder).Status, 1);
  const TRun run = Merivo({"render", "--form", form, "-o", out}, Folder, "/dev/null",
                          "PGPASSWORD=" + Quote(password));
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(Stories(out)[0].find("Nordlys Bakery AS"), std::string::npos);
}

}  // namespace
}  // namespace merivo::test
