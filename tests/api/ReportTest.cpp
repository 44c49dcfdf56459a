// The facade merivo::Report makes the reports the command makes, from real templates and
// a real SQLite database, with the command's options and messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <merivo/merivo.h>
#include "cli/CommandRun.h"
#include "merivo/support/SavedTemplate.h"

namespace merivo {
namespace {

using test::Merivo;
using test::TRun;

const std::string kSource = MERIVO_SOURCE_DIR;
// Given both to the facade and to the command, so that a difference between their reports cannot
// come from the query.
const char* const kItems =
    "SELECT description, qty, price, qty * price AS amount FROM items"
    " WHERE invoice_id = 1001 ORDER BY position";

// Gives each test a scratch folder of its own for templates, databases and reports, and a way to
// compare error messages as plain strings.
class Facade : public ::testing::Test {
 protected:
  // Returns the path for the Report constructor. A test that needs several templates passes
  // different names, since the default would have them share one file.
  std::string Template(const test::TTestDocument& document,
                       const std::string& name = "template.docx") {
    const std::string fileName = Folder.File(name);
    test::SaveTemplate(document, fileName);
    return fileName;
  }

  // The message of the merivo::Error that f raises, or "" when it raises none.
  template <typename F>
  static std::string ErrorOf(F f) {
    // Only merivo::Error is turned into a string; an exception of another type passes through and
    // fails the test, so a comparison with "" also proves that nothing else was thrown.
    try {
      f();
    } catch (const Error& e) {
      return e.what();
    }
    return "";
  }

  test::TScratchFolder Folder;
};

TEST_F(Facade, MakesTheReportTheCommandMakes) {
  const std::string database = test::MakeShopDatabase(Folder);
  Report report(kSource + "/examples/invoice/invoice.docx");
  report.Database(database);
  report.Option("values", kSource + "/examples/invoice/invoice.values");
  report.Dataset("CUSTOMER", "SELECT * FROM customers WHERE id = 1");
  report.Dataset("ITEMS", kItems);
  const std::string out = Folder.File("facade.docx");
  const Result result = report.Save(out);
  // A complete definition leaves no tag unfilled and no problem, so the comparison below is
  // between two finished reports.
  EXPECT_TRUE(result.Unfilled.empty());
  EXPECT_TRUE(result.Problems.empty());

  const std::string byCommand = Folder.File("command.docx");
  const TRun run = Merivo(test::InvoiceArgs(byCommand, database, kItems), Folder);
  // Stops here when the command fails, since there would be no second document to compare with.
  ASSERT_EQ(run.Status, 0) << run.Err;
  // Compares the text of the stories, not the bytes of the files.
  EXPECT_EQ(test::Stories(out), test::Stories(byCommand));

  // Each save makes the report anew from the definition, over what is there.
  const Result again = report.Save(out);
  EXPECT_TRUE(again.Unfilled.empty());
  EXPECT_EQ(test::Stories(out), test::Stories(byCommand));
}

TEST_F(Facade, TellsUnfilledTagsAndProblems) {
  // The same unknown tag stands twice to show that occurrences are counted, and the condition x is
  // neither a comparison nor a number nor True or False.
  const std::string tpl = Template(test::TTestDocument()
                                       .Text("Dear <#Name>, <#Nobody> and <#Nobody>")
                                       .Text("%IF x%THENyes%ELSEno%ENDIF"));
  Report report(tpl);
  report.Set("Name", "Ann");
  const std::string out = Folder.File("out.docx");
  Result result = report.Save(out);
  // One entry per occurrence, so the tag that stands twice is listed twice.
  EXPECT_EQ(result.Unfilled, (std::vector<std::string>{"<#Nobody>", "<#Nobody>"}));
  EXPECT_EQ(result.Problems,
            (std::vector<std::string>{
                "condition is not a comparison, a number, True or False in body: \"x\""}));
  // The first 31 characters end inside the second tag: 10 for the greeting with its space, 9 for
  // the first tag, 5 for " and " and 7 of the second.
  EXPECT_EQ(test::Stories(out)[0].substr(0, 31), "Dear Ann, <#Nobody> and <#Nobod");

  // The option is added to a report that has already been saved, and takes effect at the next
  // save.
  report.Option("unfilled", "blank");
  result = report.Save(out);
  // Blanking takes the tags out of the text but still reports them, so a caller learns of the gaps
  // either way.
  EXPECT_EQ(result.Unfilled, (std::vector<std::string>{"<#Nobody>", "<#Nobody>"}));
  // Two spaces remain where the first tag stood, and \r is the end of the paragraph: 10 + 5 + 1 =
  // 16 characters.
  EXPECT_EQ(test::Stories(out)[0].substr(0, 16), "Dear Ann,  and \r");
}

TEST_F(Facade, ReadsJsonDataAsTheCommandReadsIt) {
  // Uses the data in three ways: as a plain value, as a repeated block over ITEMS and as a table
  // that a pool query sums. The tags are written in capitals while the JSON names are not.
  const std::string tpl = Template(test::TTestDocument().Text(
      "<#Name>: <#each:ITEMS><#ITEMS.THING> <#ITEMS.QTY>, <#end:ITEMS><#Total>"
      "<DataPool><DS:T>SELECT SUM(qty) AS N FROM items</DS></DataPool> (<#T.N>)"));
  // Name is given twice on purpose: the later value, Bo, is the one used, and the repetition is
  // the one problem expected below.
  const std::string json =
      R"({"Name": "Ann", "Name": "Bo", "Items": [{"Thing": "Tea", "Qty": 2}, {"Thing": "Jam", "Qty": 1}]})";
  Report report(tpl);
  report.Data(json);
  report.Set("Total", "all");  // a value of the host's own wins over the data's
  const std::string out = Folder.File("out.docx");
  const Result result = report.Save(out);
  EXPECT_EQ(result.Unfilled, std::vector<std::string>());
  ASSERT_EQ(result.Problems.size(), 1u);
  EXPECT_NE(result.Problems[0].find("JSON data: line 1"), std::string::npos) << result.Problems[0];
  // The 3 is the pool query's sum over the JSON items, 2 + 1, with no database given to the
  // report.
  EXPECT_EQ(test::Stories(out)[0], "Bo: Tea 2, Jam 1, all (3)\r");

  // The same through the command's --data.
  const std::string file = Folder.File("data.json");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the command reads it.
  std::ofstream(file) << json;
  const TRun run = Merivo(
      {"render", tpl, "-o", Folder.File("command.docx"), "--data", file, "--set", "Total=all"},
      Folder);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(test::Stories(Folder.File("command.docx")), test::Stories(out));

  // A data file by the command's option in the place of earlier data, and data that is
  // no JSON.
  Report fromFile(tpl);
  // This broken JSON must not matter: the data option that follows takes its place before anything
  // is saved.
  fromFile.Data("{\"Name\": ");
  fromFile.Option("data", file);
  fromFile.Set("Total", "all");
  fromFile.Save(out);
  EXPECT_EQ(test::Stories(out)[0], "Bo: Tea 2, Jam 1, all (3)\r");
  // Now the other way round: data given by the method replaces the file, and its fault comes out
  // of Save, as the call here is not wrapped in ErrorOf.
  fromFile.Data("{\"Name\": ");
  // Position 0 means that the message begins with this text. A failed check saves once more to
  // print the message in full.
  EXPECT_EQ(ErrorOf([&] { fromFile.Save(out); }).find("JSON data: line 1, column "), 0u)
      << ErrorOf([&] { fromFile.Save(out); });
}

TEST_F(Facade, TakesTheCommandsOptionsByTheirLongNames) {
  const std::string tpl = Template(test::TTestDocument().Text("[[A]] [[B]] <#A>"));
  Report report(tpl);
  // With the tag marks changed, <#A> is ordinary text: it stays in the report and is not counted
  // as unfilled.
  report.Option("prefix", "[[");
  report.Option("postfix", "]]");
  report.Set("A", "first");
  // Set and the set option feed the same values, so the order of the calls decides: second
  // replaces first.
  report.Option("set", "A=second");  // the later value of a name wins
  report.Option("set", "B=b");
  report.Option("steps", "values");
  report.Option("steps", "values,tags");  // an option of one value takes the later one
  report.Option("unfilled", "keep");
  const std::string out = Folder.File("out.docx");
  EXPECT_EQ(report.Save(out).Unfilled, std::vector<std::string>());
  EXPECT_EQ(test::Stories(out)[0], "second b <#A>\r");

  // Options the command gained come with it.
  Report numbers(Template(test::TTestDocument().Text("<#Total:#,##0.00>"), "numbers.docx"));
  // The value is written with a point and the tag's format in the English manner; the locale alone
  // turns 1234.5 into 1.234,50.
  numbers.Set("Total", "1234.5");
  numbers.Option("locale", "de-DE");
  numbers.Save(out);
  EXPECT_EQ(test::Stories(out)[0], "1.234,50\r");

  // A flag takes true or false.
  Report tables(Template(test::TTestDocument().Text("<#table:ITEMS>"), "tables.docx"));
  tables.Database(test::MakeShopDatabase(Folder));
  tables.Dataset("ITEMS", kItems);
  tables.Option("no-auto-tables", "true");
  // Without automatic tables the tag has nothing to fill it, so it is reported like an unknown
  // one.
  EXPECT_EQ(tables.Save(out).Unfilled, std::vector<std::string>{"<#table:ITEMS>"});
  // Turning the flag off again on the same report brings the table back, so the flag is not merely
  // set by being named.
  tables.Option("no-auto-tables", "false");
  EXPECT_EQ(tables.Save(out).Unfilled, std::vector<std::string>());
  EXPECT_EQ(test::Stories(out)[0].find("<#table"), std::string::npos);
}

TEST_F(Facade, RefusesOptionsAndValuesThatCannotBeUsed) {
  Report report(Template(test::TTestDocument().Text("x")));
  // Message is a part of the expected error text, looked up anywhere in it.
  struct Case {
    std::string Name;
    std::string Value;
    std::string Message;
  } cases[] = {
      {"nope", "1", "unknown render option \"nope\""},
      {"--locale", "de", "unknown render option \"--locale\""},
      {"quiet", "true", "unknown render option \"quiet\""},
      {"strict", "true", "unknown render option \"strict\""},
      {"unfilled", "maybe", "--unfilled: maybe not in {keep,blank}"},
      {"pool-max-cells", "0", "--pool-max-cells: must be a number above 0, not 0"},
      {"locale", "xx-YY", "unknown locale \"xx-YY\""},
      {"set", "=x", "--set expects NAME=VALUE, got \"=x\""},
  };
  // Names are taken without dashes, which is why --locale is refused where locale is known. The
  // refusal must come from Option itself, as nothing is saved in this loop.
  for (const Case& c : cases) {
    EXPECT_NE(ErrorOf([&] { report.Option(c.Name, c.Value); }).find(c.Message), std::string::npos)
        << c.Name << ": " << ErrorOf([&] { report.Option(c.Name, c.Value); });
  }
  // The command splits NAME=VALUE at an equals sign, so a name that holds one could not be told
  // from its value; the facade refuses it too.
  EXPECT_EQ(ErrorOf([&] { report.Set("A=B", "x"); }), "--set A=B: a name cannot hold \"=\"");
  // The message shows the name and value joined as the command would have got them, here with
  // nothing before the equals sign.
  EXPECT_EQ(ErrorOf([&] { report.Dataset("", "SELECT 1"); }),
            "--dataset expects NAME=VALUE, got \"=SELECT 1\"");
  // Nothing refused became part of the definition.
  EXPECT_EQ(ErrorOf([&] { report.Save(Folder.File("out.docx")); }), "");
}

TEST_F(Facade, FailsWithTheCommandsMessages) {
  const std::string database = test::MakeShopDatabase(Folder);
  const std::string tpl = Template(test::TTestDocument().Text("<#ITEMS.NAME>"));
  const std::string missing = Folder.File("missing.docx");
  const std::string out = Folder.File("out.docx");
  // A missing template is reported by the constructor, before any option or data is given.
  EXPECT_EQ(ErrorOf([&] { Report report(missing); }), "Template " + missing + " not found!");

  // The same failure through the command and through the facade.
  struct Case {
    // Args and Define must describe the same report, one for the command and one for the facade,
    // or the messages compared below would differ for a reason of their own.
    std::vector<std::string> Args;  // of the command, after the template
    std::function<void(Report&)> Define;
    std::string Output;
  } cases[] = {
      {{"--db", database, "--dataset", "ITEMS=SELECT nothing FROM nowhere"},
       [&](Report& r) {
         r.Database(database);
         r.Dataset("ITEMS", "SELECT nothing FROM nowhere");
       },
       out},
      {{"--dataset", "ITEMS=SELECT 1"}, [](Report& r) { r.Dataset("ITEMS", "SELECT 1"); }, out},
      {{}, [](Report&) {}, Folder.File("no/such/folder/out.docx")},
      {{}, [](Report&) {}, Folder.File("out.txt")},
      {{}, [](Report&) {}, tpl},
  };
  // The cases are a query on a table that does not exist, a dataset without a database, an output
  // folder that does not exist, an extension that is no report format, and an output that is the
  // template itself.
  for (const Case& c : cases) {
    // Even with --force the command must refuse these, the template as its own output among them.
    std::vector<std::string> args = {"render", tpl, "-o", c.Output, "--force"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TRun run = Merivo(args, Folder);
    ASSERT_NE(run.Status, 0) << c.Output;
    // Skips the 8 characters of "merivo: ", the prefix that the command puts before the message
    // and the facade does not.
    const std::string commandMessage = run.Err.substr(run.Err.find("merivo: ") + 8);
    Report report(tpl);
    c.Define(report);
    const std::string message = ErrorOf([&] { report.Save(c.Output); });
    EXPECT_FALSE(message.empty());
    // Only the first line is compared, so that whatever the command prints after the message does
    // not count.
    EXPECT_EQ(commandMessage.substr(0, commandMessage.find('\n')), message);
  }
  // The first two cases were to write this file; a failed save must leave nothing under its name.
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(Facade, ReportsOfSeveralThreadsAtOnceKeepTheirOwnValuesAndTags) {
  // A pool query and blanked tags go through the handlers that answer for the thread's
  // own report.
  const std::string database = test::MakeShopDatabase(Folder);
  // Each thread gets a template with an unknown tag of its own number, so a tag or value that
  // strays into another thread's report shows in the result.
  constexpr int kThreads = 4;
  std::vector<std::string> templates;
  for (int i = 0; i < kThreads; ++i) {
    const std::string n = std::to_string(i);
    templates.push_back(
        Template(test::TTestDocument().Text(
                     "<DataPool><DS:C>SELECT name FROM customers WHERE id = 1</DS></DataPool>"
                     "<#C.NAME>: <#N> <#Gone" +
                     n + ">"),
                 "template" + n + ".docx"));
  }
  // Sized before the threads start: each thread writes only the elements at its own index, so the
  // vectors need no lock and never move.
  std::vector<Result> results(kThreads);
  std::vector<std::string> errors(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is copied into the lambda because the loop goes on changing it; the rest is
    // captured by reference and outlives the threads, which are joined below.
    threads.emplace_back([&, i] {
      // An exception that left a thread's function would end the process, so the error is kept as
      // text and checked after the join.
      errors[i] = ErrorOf([&] {
        Report report(templates[i]);
        report.Database(database);
        report.Set("N", std::to_string(i));
        report.Option("unfilled", "blank");
        // Repeating the save makes it likelier that the threads' work overlaps.
        for (int round = 0; round < 3; ++round)
          results[i] = report.Save(Folder.File("out" + std::to_string(i) + ".docx"));
      });
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  for (int i = 0; i < kThreads; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_EQ(errors[i], "") << i;
    EXPECT_EQ(results[i].Unfilled, std::vector<std::string>{"<#Gone" + n + ">"}) << i;
    const std::string story = test::Stories(Folder.File("out" + n + ".docx"))[0];
    // For thread 2 the story is "Nordlys Bakery AS: 2 " and the paragraph end: the space before
    // the blanked tag stays.
    EXPECT_EQ(story, "Nordlys Bakery AS: " + n + " \r");
  }
}

}  // namespace
}  // namespace merivo
