// JSON data through the command: --data gives values, datasets and details, and SQL over
// the data where there is no database; bad files fail naming the file and the line.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "DocxTestSupport.h"
#include "merivo/support/SavedTemplate.h"

namespace merivo::test {
namespace {

using wordproc::test::Listing;

// The customers are chosen for their nesting: Bea has two orders, the first with two lines, Cy has
// none and Dee has one. The last item lists its keys in another order, which must not move its
// columns. The expected texts of most tests here are worked out from these values, so a change
// shows in many places.
const char* const kShop = R"({
  "Company": "Ωμέγα 商店", "InvoiceNo": 1001, "Rate": 2.50, "Open": true, "Note": null,
  "Since": "2026-11-01",
  "customer": {"name": "Ann Åström", "vip": false, "since": "2020-02-29",
               "address": {"city": "Tromsø"}},
  "items": [
    {"description": "Pen", "qty": 2, "price": 1234.5},
    {"description": "インク", "qty": 1, "price": 4},
    {"description": "Nib", "price": 0.25, "qty": 10}
  ],
  "tags": ["new", 7, true],
  "customers": [
    {"name": "Bea", "orders": [
      {"no": 1, "lines": [{"item": "pen", "qty": 2}, {"item": "ink", "qty": 1}]},
      {"no": 2, "lines": [{"item": "nib", "qty": 5}]}]},
    {"name": "Cy", "orders": []},
    {"name": "Dee", "orders": [{"no": 3, "lines": [{"item": "cap", "qty": 4}]}]}
  ]
})";

// Each test gets its own folder with shop.json already in it. The helpers use fixed names, so a
// test has one template and one output at a time.
class DataCommand : public ::testing::Test {
 protected:
  // Binary mode matters because some tests write a byte order mark or broken UTF-8 and check
  // columns counted in the content.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string fileName = Folder.File(name);
    std::ofstream(fileName, std::ios::binary) << bytes;
    return fileName;
  }
  std::string Template(const TTestDocument& document) const {
    const std::string fileName = Folder.File("template.docx");
    SaveTemplate(document, fileName);
    return fileName;
  }
  // merivo render of the template into out.docx with these options.
  TRun Render(const std::string& templateFile, std::vector<std::string> more,
              const std::string& input = "/dev/null") const {
    // --force lets one test render several times to the same output; the options of the test come
    // after it. Standard input is empty unless a file is named for it.
    std::vector<std::string> args = {"render", templateFile, "-o", Out(), "--force"};
    args.insert(args.end(), more.begin(), more.end());
    return Merivo(args, Folder, input);
  }
  std::string Out() const { return Folder.File("out.docx"); }

  TScratchFolder Folder;
  // Declared after Folder because its initializer calls Write, which uses Folder; members are
  // initialized in the order of their declaration.
  std::string Data = Write("shop.json", kShop);
};

// Outside a repetition a dataset's tag gives its first record, here "Pen". An object such as
// customer can be used like a dataset of one record, and the address inside it is found under its
// own name.
TEST_F(DataCommand, ValuesDatasetsAndTablesComeFromTheFile) {
  const std::string tpl = Template(
      TTestDocument()
          .Text("<#Company> <#InvoiceNo> <#Rate> <#Rate:0.000> <#Open> [<#Note>] "
                "<#Since:d mmmm yyyy>")
          .Text("<#CUSTOMER.NAME> <#customer.VIP> <#CUSTOMER.SINCE:d mmm yyyy> <#ADDRESS.CITY> "
                "<#ITEMS.DESCRIPTION> <#ITEMS.PRICE:0.000>")
          .Table({{"Item", "Qty", "Price", ""},
                  {"<#table:ITEMS>", "", "", ""},
                  {"DESCRIPTION", "QTY", "PRICE:#,##0.00", "*pcs"},
                  {"Total", "", "", ""}})
          .Text("<#table:TAGS>")
          .Text("<#CUSTOMERS.NAME> <#ORDERS.NO> <#LINES.ITEM>"));
  // --strict makes a tag left unfilled a failure, so the null Note must count as filled, with
  // empty text.
  const TRun run = Render(tpl, {"--data", Data, "--strict"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // Rate keeps its spelling 2.50 without a format and becomes 2.500 with one. In the table "*pcs"
  // is fixed text, repeated in each row. The bare values of tags get a column named VALUE, and as
  // that table has no row of field names it shows a heading.
  EXPECT_EQ(Stories(Out())[0],
            "Ωμέγα 商店 1001 2.50 2.500 True [] 1 November 2026\r"
            "Ann Åström False 29 Feb 2020 Tromsø Pen 1234.500\r"
            "Item\aQty\aPrice\a\a\a"
            "Pen\a2\a1,234.50\apcs\a\a"
            "インク\a1\a4.00\apcs\a\a"
            "Nib\a10\a0.25\apcs\a\a"
            "Total\a\a\a\a\a"
            "VALUE\a\anew\a\a7\a\aTrue\a\a\r"
            "Bea 1 pen\r");
}

// Inside a repetition of customers the orders are the customer's, and inside one of orders
// the lines the order's; after them every dataset stands where it stood.
TEST_F(DataCommand, RepetitionsGoThroughThreeNestedLevels) {
  // The three loops are nested in one paragraph, so blanks and brackets in the result show exactly
  // how often each level ran. Below them, the plain tags check where the datasets stand
  // afterwards.
  const std::string tpl = Template(
      TTestDocument()
          .Text("<#each:CUSTOMERS><#CUSTOMERS.NAME>: <#each:ORDERS>#<#ORDERS.NO> (<#each:LINES>"
                "<#LINES.ITEM> x<#LINES.QTY> <#end:LINES>)<#end:ORDERS>|<#end:CUSTOMERS>")
          .Text("<#CUSTOMERS.NAME> <#ORDERS.NO> <#LINES.ITEM>")
          .Text("<#each:CUSTOMERS>")
          .Table({{"<#CUSTOMERS.NAME>", "Lines"}, {"<#table:ORDERS>", ""}, {"NO", "*"}})
          .Text("<#end:CUSTOMERS>"));
  const TRun run = Render(tpl, {"--data", Data, "--strict"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // Cy has no orders, so nothing stands between "Cy: " and the bar, and her table keeps one empty
  // row in place of the records. The line "Bea 1 pen" shows all three datasets back at their first
  // record.
  EXPECT_EQ(Stories(Out())[0],
            "Bea: #1 (pen x2 ink x1 )#2 (nib x5 )|Cy: |Dee: #3 (cap x4 )|\r"
            "Bea 1 pen\r"
            "Bea\aLines\a\a1\a*\a\a2\a*\a\a"
            "Cy\aLines\a\a\a\a\a"
            "Dee\aLines\a\a3\a*\a\a\r");
}

// The data's arrays are tables of a database in memory, for the data pool and --dataset.
TEST_F(DataCommand, SqlRunsOnTheTablesOfTheDataOrOnTheDatabaseGiven) {
  const std::string tpl = Template(
      TTestDocument()
          .Text("<DataPool><DS:T>SELECT SUM(qty * price) AS S, COUNT(*) AS N FROM items</DS>"
                "</DataPool>")
          .Text("<#T.S:0.00> <#T.N> <#table:BUSY>"));
  // Each table of the data has a _row number, and a nested table's _parent holds the _row of the
  // record it belongs to, so the joins follow the nesting.
  const std::string busy =
      "BUSY=SELECT c.name, SUM(l.qty) AS qty FROM customers c JOIN orders o ON o._parent = c._row "
      "JOIN lines l ON l._parent = o._row GROUP BY c._row ORDER BY c._row";
  TRun run = Render(tpl, {"--data", Data, "--dataset", busy});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The sum is 2 * 1234.5 + 1 * 4 + 10 * 0.25 = 2475.5. Bea has 2 + 1 + 5 = 8 and Dee 4; the inner
  // joins drop Cy, who has no orders. The empty first paragraph is what the data pool leaves
  // behind.
  EXPECT_EQ(Stories(Out())[0], "\r2475.50 3 \rname\aqty\a\aBea\a8\a\aDee\a4\a\a\r");

  // The same read-only rules as for any database.
  run = Render(tpl, {"--data", Data, "--dataset", "BUSY=DELETE FROM items RETURNING *"});
  // RETURNING makes the DELETE return rows, so it cannot be refused for returning none; what has
  // to stop it is the rule against writing.
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("merivo: dataset BUSY: "), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("read-only"), std::string::npos) << run.Err;

  // With a database, SQL runs there; the data still gives its values and datasets.
  const std::string database = Folder.File("other.db");
  // The tables carry the same names as the data's but other contents, so the result tells which of
  // the two the SQL ran on: 3 * 1.5 = 4.5 from one row, and Zed.
  sqlite3* db = nullptr;
  sqlite3_open(database.c_str(), &db);
  sqlite3_exec(db,
               "CREATE TABLE items (qty INTEGER, price REAL); INSERT INTO items VALUES (3, 1.5);"
               "CREATE TABLE customers (name TEXT); INSERT INTO customers VALUES ('Zed');",
               nullptr, nullptr, nullptr);
  // Closed before the command opens the same file in its own process.
  sqlite3_close(db);
  run = Render(tpl,
               {"--data", Data, "--db", database, "--dataset", "BUSY=SELECT name FROM customers"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Stories(Out())[0], "\r4.50 1 \rname\a\aZed\a\a\r");
}

// A form's dataset gives way to the data's of that name, which gives way to a --dataset;
// SQL runs on the form's database.
TEST_F(DataCommand, DataReplacesTheFormsDatasetsAndADatasetReplacesTheData) {
  const std::string tpl = Template(TTestDocument().Text("<#ITEMS.DESCRIPTION> <#OWNER.X>"));
  const std::string form = Folder.File("form.json");
  // The form holds two datasets, and only ITEMS has a namesake in the data. OWNER must therefore
  // still come from the form in both runs below. Its query reads no table, so an in-memory
  // database is enough.
  ASSERT_EQ(
      Merivo({"render", tpl, "--db", ":memory:", "--dataset", "ITEMS=SELECT 'form' AS description",
              "--dataset", "OWNER=SELECT 'db' AS x", "--save-form", form},
             Folder)
          .Status,
      0);
  TRun run = Render(tpl, {"--form", form, "--data", Data});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Stories(Out())[0], "Pen db\r");
  run = Render(tpl,
               {"--form", form, "--data", Data, "--dataset", "ITEMS=SELECT 'set' AS description"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Stories(Out())[0], "set db\r");
}

// The example invoice from its JSON file is the report from the example's database, but
// for the amounts of the pool's currency column, which JSON numbers cannot declare.
TEST_F(DataCommand, ExampleInvoiceFromJsonIsTheOneFromTheDatabase) {
  // The report from the database is the model for the one from JSON. All stories are compared, not
  // only the body, so headers and the like would show a difference too.
  const std::string fromDatabase = Folder.File("database.docx");
  TRun run = Merivo(InvoiceArgs(fromDatabase, MakeShopDatabase(Folder),
                                "SELECT description, qty, price, qty * price AS amount FROM items "
                                "WHERE invoice_id = 1001 ORDER BY position"),
                    Folder);
  ASSERT_EQ(run.Status, 0) << run.Err;
  run = Render(
      std::string(MERIVO_SOURCE_DIR) + "/examples/invoice/invoice.docx",
      {"--data", std::string(MERIVO_SOURCE_DIR) + "/examples/invoice/invoice.json", "--strict"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  std::vector<std::string> expected = Stories(fromDatabase);
  // The cell mark in the search makes sure that the number found ends its cell. The assertion
  // protects the replace below, which would throw on a missing position.
  const size_t amount = expected[0].find("980.50\a");
  ASSERT_NE(amount, std::string::npos) << expected[0];
  expected[0].replace(amount, 6, "980.5");
  EXPECT_EQ(Stories(Out()), expected);
}

// The same name is used twice, differing only in letter case, and tags ignore case, so the later
// value wins: <#A> gives 2. The key "x.y" is dropped without touching "x", which gives 3.
TEST_F(DataCommand, StandardInputHoldsTheDataAndWarningsNameTheLine) {
  const std::string tpl = Template(TTestDocument().Text("<#A> <#ROWS.N> <#ROWS.X>"));
  // The three bytes at the start are a UTF-8 byte order mark, which must be skipped. The line
  // breaks are placed so that each warning has a line number of its own.
  const std::string data = Write("odd.json",
                                 "\xEF\xBB\xBF{\"a\": 1,\n"
                                 " \"A\": 2,\n"
                                 " \"rows\": [{\"n\": 1, \"x.y\": 2, \"x\": 3}]}");
  // Neither warning stops the run: the status stays 0 and the report is written.
  const TRun run = Render(tpl, {"--data", "-"}, data);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Stories(Out())[0], "2 1 3\r");
  EXPECT_NE(run.Err.find("merivo: warning: standard input: line 2: the key \"A\" is given twice "
                         "in one object; the later value counts\n"),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find("merivo: warning: standard input: line 3: the key \"x.y\" is left out: "
                         "no tag can name a key that holds a full stop\n"),
            std::string::npos)
      << run.Err;
}

// Runs that must fail are collected in one folder, and the listing at the end checks what all of
// them together left behind.
TEST_F(DataCommand, BadDataFailsNamingTheFileAndTheLineAndWritesNothing) {
  const std::string tpl = Template(TTestDocument().Text("<#A>"));
  struct Case {
    std::string Bytes;
    std::string Message;
  };
  // Columns count from 1, so the brace that should be a bracket in the first case is the 12th
  // character. In the second, column 4 is the quote that stands where \xC3 needs another byte. In
  // the fourth, six characters come before the brackets, so column 1006 is the 1000th bracket, one
  // level too deep as the outer object counts as well.
  for (const Case& c : std::vector<Case>{
           {"{\"a\": [1, 2}\n",
            "line 1, column 12: syntax error while parsing array - unexpected "
            "'}'; expected ']'"},
           {"{\"a\":\n\"b\xC3\"}", "line 2, column 4: invalid UTF-8"},
           {"[{\"a\": 1}]", "line 1, column 1: the top level is not an object"},
           {"{\"a\": " + std::string(5000, '[') + std::string(5000, ']') + "}",
            "line 1, column 1006: nested too deep"},
       }) {
    SCOPED_TRACE(c.Message);
    const std::string data = Write("bad.json", c.Bytes);
    const TRun run = Render(tpl, {"--data", data});
    EXPECT_EQ(run.Status, 1);
    // The whole error output is compared, so a second message or a stray warning would fail as
    // well.
    EXPECT_EQ(run.Err, "merivo: " + data + ": " + c.Message + "\n");
    EXPECT_FALSE(std::filesystem::exists(Out()));
  }
  TRun run = Render(tpl, {"--data", Folder.File("missing.json")});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "merivo: cannot read the data file " + Folder.File("missing.json") +
                         ": it does not exist\n");
  // A FIFO is never waited on.
  const std::string fifo = Folder.File("fifo.json");
  // Nothing ever writes to this FIFO, so opening it in the ordinary way would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  run = Render(tpl, {"--data", fifo});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "merivo: cannot read the data file " + fifo +
                         ": it is a FIFO (named pipe), not a file (give - to read standard "
                         "input)\n");
  // Taken away so that the listing at the end holds only the names it expects.
  std::filesystem::remove(fifo);

  // A file larger than the memory the process may have.
  const std::string huge = Folder.File("huge.json");
  // Growing the file sets its length to 2 GiB without writing that much; the added part reads as
  // zero bytes.
  std::filesystem::resize_file(Write("huge.json", "{"), 2ull << 30);
#ifndef __SANITIZE_ADDRESS__  // which reserves more address space than the limit leaves
  // The last argument is put before the command in the shell. The limit is in units of 1024 bytes,
  // about 390 MiB of address space, far less than the file needs.
  run = Merivo({"render", tpl, "-o", Out(), "--data", huge}, Folder, "/dev/null",
               "ulimit -v 400000; ");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "merivo: " + huge + ": out of memory while reading it\n");
#endif

  // Standard input can be read only once, so the two options cannot share it. This is an error in
  // the arguments, hence status 2 and not 1.
  run = Render(tpl, {"--data", "-", "--values", "-"});
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Err.find("standard input can give the values (--values -) or the data (--data "
                         "-), not both"),
            std::string::npos)
      << run.Err;
  // The data file is an input of the run, which no output replaces.
  const std::string named = Write("data.docx", kShop);
  // The name ends in .docx so that it passes as an output name, and --force would normally allow
  // replacing the file. The check for inputs has to refuse it all the same.
  run = Merivo({"render", tpl, "-o", named, "--force", "--data", named}, Folder);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "merivo: cannot write " + named + ": it is the data file " + named +
                         ", an input of the run\n");
  EXPECT_EQ(ReadFile(named), kShop);
  // A form is not saved together with --data. The listing below also shows that no form.json was
  // written.
  EXPECT_EQ(Merivo({"render", tpl, "--data", Data, "--save-form", Folder.File("form.json")}, Folder)
                .Status,
            2);
  // An exact list, so an output or a temporary file left by one of the failed runs would show up
  // here.
  EXPECT_EQ(Listing(Folder.Path()), (std::vector<std::string>{"bad.json", "data.docx", "huge.json",
                                                              "shop.json", "template.docx"}));
}

TEST_F(DataCommand, BatchMakesOneReportPerElementWithItsOwnDetails) {
  // The template reads the same record in two ways, through the batch's own dataset C and through
  // CUSTOMERS, so each report shows whether the data's datasets moved along with the batch.
  const std::string tpl =
      Template(TTestDocument()
                   .Text("<#C.NAME> <#CUSTOMERS.NAME> <#ORDERS.NO>")
                   .Table({{"No", "Lines"}, {"<#table:ORDERS>", ""}, {"NO", "*"}})
                   .Text("<#table:LINES>")
                   .Text("<#each:ORDERS><#ORDERS.NO>:<#each:LINES> <#LINES.ITEM><#end:LINES>; "
                         "<#end:ORDERS>"));
  // Nothing here creates the folder "out", so the command has to. With two jobs, reports may be
  // made at the same time, and the checks below would show a record mixed into the wrong one.
  const TRun run = Merivo({"batch", tpl, "--data", Data, "--each", "C=SELECT * FROM customers",
                           "-o", Folder.File("out/<#C.NAME>.docx"), "-j", "2"},
                          Folder);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Listing(Folder.File("out")),
            (std::vector<std::string>{"Bea.docx", "Cy.docx", "Dee.docx"}));
  // The LINES table outside the repetition shows the first order only, pen and ink; the repetition
  // then goes through both orders, each with its own lines.
  EXPECT_EQ(Stories(Folder.File("out/Bea.docx"))[0],
            "Bea Bea 1\rNo\aLines\a\a1\a*\a\a2\a*\a\aitem\aqty\a\apen\a2\a\aink\a1\a\a\r"
            "1: pen ink; 2: nib; \r");
  // With no orders there is no record to fill <#ORDERS.NO>, so the tag stays as written. The lines
  // table and the repetition each leave an empty paragraph.
  EXPECT_EQ(Stories(Folder.File("out/Cy.docx"))[0], "Cy Cy <#ORDERS.NO>\rNo\aLines\a\a\a\a\a\r\r");
  EXPECT_EQ(Stories(Folder.File("out/Dee.docx"))[0],
            "Dee Dee 3\rNo\aLines\a\a3\a*\a\aitem\aqty\a\acap\a4\a\a\r3: cap; \r");

  // A row of a nested table places its masters too: each order's report has its customer.
  const TRun orders =
      Merivo({"batch", tpl, "--data", Data, "--each", "C=SELECT o.*, o.no AS name FROM orders o",
              "-o", Folder.File("orders/<#C.NO>.docx")},
             Folder);
  ASSERT_EQ(orders.Status, 0) << orders.Err;
  // Nine characters cover the first paragraph, its mark and the start of the table. Order 2 is not
  // Bea's first, so the 2 after her name shows that ORDERS stands at the record of the batch.
  EXPECT_EQ(Stories(Folder.File("orders/2.docx"))[0].substr(0, 9), "2 Bea 2\rN");
  EXPECT_NE(Stories(Folder.File("orders/2.docx"))[0].find("nib\a5"), std::string::npos);
  EXPECT_NE(Stories(Folder.File("orders/3.docx"))[0].find("3 Dee 3\r"), std::string::npos);
}

}  // namespace
}  // namespace merivo::test
