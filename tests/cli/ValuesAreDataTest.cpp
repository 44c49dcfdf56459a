/*
 * Runs the merivo command on small templates whose values themselves look like tags, blocks or
 * numbering marks, and checks that the finished document shows them as plain text. The fixture
 * makes a small database and keeps its bytes; Render saves a template, runs the command over it
 * and checks that database and folder are otherwise unchanged. The tests then judge the exit
 * status, the error output and the first story of the report. Properties and batches need another
 * template or other arguments than Render gives, so those tests call Merivo themselves with the
 * fixture's paths.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "DocxTestSupport.h"
#include "merivo/support/SavedTemplate.h"
#include "support/TestImages.h"

namespace merivo::test {
namespace {

using wordproc::test::Listing;
using wordproc::test::Parts;

// A value holds a construct of every kind; what it holds must stay its text.
const char* const kScript =
    "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, note TEXT);"
    "INSERT INTO customers VALUES (1, 'Eve %IF 0%THEN', '<#table:COST>');"
    "INSERT INTO customers VALUES (2, 'Bob', 'a > b');"
    "CREATE TABLE cost (item TEXT);"
    "INSERT INTO cost VALUES ('one');";

// googletest builds the fixture anew for each test, so no test sees the folder, database or report
// of another.
class ValuesAreData : public ::testing::Test {
 protected:
  void SetUp() override {
    sqlite3* db = nullptr;
    sqlite3_open(Database.c_str(), &db);
    const int rc = sqlite3_exec(db, kScript, nullptr, nullptr, nullptr);
    // Closed before the result is judged, so the handle is released on failure too and the file is
    // complete when its bytes are read.
    sqlite3_close(db);
    if (rc != SQLITE_OK)
      throw std::runtime_error("the test database could not be made");
    // The reference for the byte by byte comparisons after a run; it has to be taken before any
    // command sees the database.
    DatabaseBytes = ReadFile(Database);
  }

  // Renders the template with the options into out.docx; the run must leave the database
  // and the folder as they were, but for the report.
  TRun Render(const TTestDocument& document, const std::vector<std::string>& options) {
    // Saved before the folder is listed, so that t.docx counts among the files that were already
    // there.
    SaveTemplate(document, Template);
    // A second Render in the same test finds the report of the first. Left in place it would stand
    // twice in the expected listing, and a run that wrote nothing could pass with the old report.
    std::remove(Out.c_str());
    std::vector<std::string> listing = Listing(Folder.Path());
    // The report is expected and not just tolerated: a run that writes none fails the listing
    // check just as one that leaves a stray file. The list is sorted again since the comparison
    // goes by position.
    listing.push_back("out.docx");
    std::sort(listing.begin(), listing.end());
    std::vector<std::string> args = {"render", Template, "-o", Out, "--db", Database};
    args.insert(args.end(), options.begin(), options.end());
    const TRun run = Merivo(args, Folder);
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
    // void.
    EXPECT_EQ(ReadFile(Database), DatabaseBytes);
    EXPECT_EQ(Listing(Folder.Path()), listing);
    return run;
  }

  // Stays the first member: the paths below are initialised from it, in the order of declaration.
  TScratchFolder Folder;
  const std::string Database = Folder.File("data.db");
  const std::string Template = Folder.File("t.docx");
  const std::string Out = Folder.File("out.docx");
  std::string DatabaseBytes;
};

// One template with its options and the text expected in the first story. Name only labels a
// failure. The options are given without --strict, which the loop adds.
struct TDataCase {
  const char* Name;
  TTestDocument Document;
  std::vector<std::string> Options;
  // A paragraph ends in \r, and the one-cell table row gives \x07\x07. A literal with \x07 has to
  // be split before a text such as "after", since the hex escape would otherwise take in the
  // letters a and f.
  std::string Body;
};

// Each value acted as a construct before: a block's markers, a table marker, a picture, a
// running number, the postfix of an earlier tag, a tag of another value, from each step
// that fills values. With --strict the run finds nothing wrong.
TEST_F(ValuesAreData, WhatAValueHoldsIsItsText) {
  const std::string json = Folder.File("values.json");
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before the command reads it.
  std::ofstream(json) << R"({"Name": "<#Other>", "Other": "x"})";
  // Name opens a block and the second record of ITEMS closes one, so read as markers the two would
  // enclose the text between them.
  const std::string data = Folder.File("data.json");
  std::ofstream(data)
      << R"({"Name": "Eve %IF 0%THEN", "ITEMS": [{"N": "<#Name>"}, {"N": "%ENDIF"}]})";
  // The templates are built so that a value taken for a construct would change the text. In the
  // first case the value's %IF 0%THEN stands before "Legal notice" and the template's own %ENDIF
  // after it, so the notice would fall into a block; expected is that only %IF 1% is worked out,
  // which leaves "paid". In the second the dataset COST exists, so the marker in the note would
  // have a table to show.
  const std::vector<TDataCase> cases = {
      {"markers of a block",
       TTestDocument().Text("Customer: <#Name>\rLegal notice\r%IF 1%THENpaid%ENDIF"),
       {"--set", "Name=Eve %IF 0%THEN"},
       "Customer: Eve %IF 0%THEN\rLegal notice\rpaid\r"},
      {"a table marker from a field",
       TTestDocument().Text("Note: <#C.NOTE>"),
       {"--dataset", "C=SELECT note FROM customers WHERE id = 1", "--dataset",
        "COST=SELECT item FROM cost"},
       "Note: <#table:COST>\r"},
      {"a running number",
       TTestDocument().Text("%N1S. <#Item>"),
       {"--set", "Item=%N1+."},
       "1. %N1+.\r"},
      {"what HTML makes of a value",
       TTestDocument().Text("<#html:Note>\rLegal notice\r%IF 1%THENpaid%ENDIF"),
       {"--set", "Note=<p>Eve %IF 0%THEN &lt;#X&gt;</p>"},
       "Eve %IF 0%THEN <#X>\rLegal notice\rpaid\r"},
      {"what a link shows",
       TTestDocument().Text("<#link:Site>\rLegal notice\r%IF 1%THENpaid%ENDIF"),
       {"--set", "Site=https://example.com/?q=%IF 0%THEN"},
       "https://example.com/?q=%IF 0%THEN\rLegal notice\rpaid\r"},
      {"what Markdown makes of a value",
       TTestDocument().Text("Note: <#md:Md> end\r%IF 1%THENpaid%ENDIF"),
       {"--set", "Md=**%IF 0%THEN** <#Name> %N1+."},
       "Note: %IF 0%THEN <#Name> %N1+. end\rpaid\r"},
      {"JSON data and the records it repeats",
       TTestDocument().Text(
           "<#Name>\r<#each:ITEMS><#ITEMS.N>; <#end:ITEMS>\rLegal notice\r%IF 1%THENpaid%ENDIF"),
       {"--data", data},
       "Eve %IF 0%THEN\r<#Name>; %ENDIF; \rLegal notice\rpaid\r"},
      // Nor does a value finish what the template begins before it.
      {"the name in a tag",
       TTestDocument().Text("Customer: <#C.<#F>>, %<#G> x"),
       {"--set", "F=NAME", "--set", "G=N1+", "--dataset", "C=SELECT name FROM customers"},
       "Customer: <#C.NAME>, %N1+ x\r"},
      {"a tag of another value, from a values file",
       TTestDocument().Text("<#Name> <#Other>"),
       {"--values", json},
       "<#Other> x\r"},
      {"a tag of a later value",
       TTestDocument().Text("<#A> <#B>"),
       {"--set", "A=<#B>", "--set", "B=b"},
       "<#B> b\r"},
      {"a pool result",
       TTestDocument().Text("<DataPool><DS:P>SELECT name AS V FROM customers WHERE id = 1</DS>"
                            "</DataPool><#P.V> kept %ENDIF"),
       {"--steps", "pool,conditions"},
       "Eve %IF 0%THEN kept %ENDIF\r"},
      {"a template cell",
       TTestDocument().Table({{"<#table:C>"}, {"NAME"}}).Text("after %ENDIF %N1S <#C.NOTE>"),
       {"--dataset", "C=SELECT name, note FROM customers WHERE id = 1"},
       "Eve %IF 0%THEN\x07\x07"
       "after %ENDIF 1 <#table:COST>\r"},
  };
  for (const TDataCase& c : cases) {
    std::vector<std::string> options = c.Options;
    options.push_back("--strict");
    const TRun run = Render(c.Document, options);
    EXPECT_EQ(run.Status, 0) << c.Name << "\n" << run.Err;
    // Warnings are looked for by their word as well, so the check does not rest on the exit status
    // alone.
    EXPECT_EQ(run.Err.find("warning"), std::string::npos) << c.Name << "\n" << run.Err;
    EXPECT_EQ(Stories(Out)[0], c.Body) << c.Name;
    EXPECT_EQ(Parts(ReadFile(Out)).count("word/media/merivo1.png"), 0u) << c.Name;
  }
}

TEST_F(ValuesAreData, AValueNamingAPictureStaysText) {
  // The picture really is in the folder, so the caption's <#image:Img> does not stay text merely
  // for want of a file.
  WriteBytes(Folder.File("logo.png"), MakePng(4, 4));
  const TRun run = Render(TTestDocument().Text("<#Caption> <#image:Img>"),
                          {"--set", "Caption=<#image:Img>", "--set", "Img=logo.png", "--strict"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  // The template's own tag shows the picture, the value's stays text.
  EXPECT_EQ(Stories(Out)[0], "<#image:Img> \r");
  // A picture adds no text to the story, which is why the body above ends in a blank; only the
  // part in the package shows that it was put in.
  EXPECT_EQ(Parts(ReadFile(Out)).count("word/media/merivo1.png"), 1u);
}

// <#Nope is never closed in the template. If the filled text were read again, the > of "a > b"
// would close it and "<#Nope tail a >" would become a tag.
TEST_F(ValuesAreData, APostfixInAValueClosesNoEarlierTag) {
  const TTestDocument document = TTestDocument().Text("A <#Nope tail <#Amp> end");
  TRun run = Render(document, {"--set", "Amp=a > b"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Stories(Out)[0], "A <#Nope tail a > b end\r");
  // Blanking meets the prefix without its postfix and takes it away, nothing more.
  run = Render(document, {"--set", "Amp=a > b", "--unfilled", "blank"});
  // Only the two characters <# are gone; the name, the tail and the value's own > stay.
  EXPECT_EQ(Stories(Out)[0], "A Nope tail a > b end\r");
  // A prefix without its postfix is not counted as an unfilled tag.
  EXPECT_NE(run.Err.find(", 0 unfilled,"), std::string::npos) << run.Err;
}

TEST_F(ValuesAreData, TagsInValuesAreNeitherUnfilledNorBlanked) {
  const TTestDocument document = TTestDocument().Text("<#A> <#C>");
  TRun run = Render(document, {"--set", "A=<#B> %N1+", "--strict"});
  // The status comes from <#C>, which no option fills; the <#B> inside the value must not add to
  // it, as the counts below show: one tag filled (A), one unfilled (C).
  EXPECT_EQ(run.Status, 3) << run.Err;
  EXPECT_EQ(Stories(Out)[0], "<#B> %N1+ <#C>\r");
  EXPECT_NE(run.Err.find("merivo: unfilled tag <#C>\n"), std::string::npos) << run.Err;
  EXPECT_EQ(run.Err.find("<#B>"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find(": 1 tag filled, 0 tables, 0 rows, 1 unfilled, 0 problems"),
            std::string::npos)
      << run.Err;

  run = Render(document, {"--set", "A=<#B> %N1+", "--unfilled", "blank"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  // The blank before \r is the template's own, between its two tags; <#C> left nothing behind it.
  EXPECT_EQ(Stories(Out)[0], "<#B> %N1+ \r");
  EXPECT_NE(run.Err.find("merivo: unfilled tag <#C>\n"), std::string::npos) << run.Err;
  EXPECT_EQ(run.Err.find("<#B>"), std::string::npos) << run.Err;
}

// In the document's properties, which the tag step does not meet, a value's tags are
// neither unfilled nor blanked either.
TEST_F(ValuesAreData, PropertiesKeepTheTagsOfValues) {
  // Built as XML by hand because the title needs tags as well, hence the escaped angle brackets.
  // Binary mode matters, as a docx is a zip archive that newline translation would damage.
  std::ofstream(Template, std::ios::binary) << wordproc::test::MakeDocx(wordproc::test::TitledParts(
      "<w:p><w:r><w:t>&lt;#A&gt;</w:t></w:r></w:p>", "&lt;#A&gt; &lt;#X&gt;"));
  for (const char* mode : {"keep", "blank"}) {
    // The report is named after the mode, keep.docx and blank.docx, so the second run does not
    // meet the file of the first.
    const std::string out = Folder.File(std::string(mode) + ".docx");
    const TRun run =
        Merivo({"render", Template, "-o", out, "--set", "A=<#B>", "--unfilled", mode}, Folder);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Err.find("merivo: unfilled tag <#X>\n"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("unfilled tag <#B>"), std::string::npos) << run.Err;
    // A is filled with <#B> in both modes. The template's own <#X> stays under keep; under blank
    // it goes and leaves the blank that stood before it.
    EXPECT_NE(Parts(ReadFile(out))["docProps/core.xml"].find(
                  std::string(mode) == "keep" ? "<dc:title>&lt;#B&gt; &lt;#X&gt;</dc:title>"
                                              : "<dc:title>&lt;#B&gt; </dc:title>"),
              std::string::npos)
        << mode;
  }
}

// The record's ID names its file and its name goes into the body, so a construct in Eve's name
// must spoil neither her own document nor Bob's.
TEST_F(ValuesAreData, ABatchKeepsTheNamesOfItsRecordsAsText) {
  SaveTemplate(TTestDocument().Text("Customer: <#C.NAME>\rLegal notice\r%IF 1%THENpaid%ENDIF"),
               Template);
  const std::string manifest = Folder.File("manifest.jsonl");
  const TRun run = Merivo({"batch", Template, "--db", Database, "--each",
                           "C=SELECT id, name FROM customers ORDER BY id", "-o",
                           Folder.File("out/<#C.ID>.docx"), "--manifest", manifest, "--strict"},
                          Folder);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Err.find("2 made, 0 skipped, 0 failed, 0 unfilled, 0 problems"), std::string::npos)
      << run.Err;
  EXPECT_EQ(Stories(Folder.File("out/1.docx"))[0],
            "Customer: Eve %IF 0%THEN\rLegal notice\rpaid\r");
  EXPECT_EQ(Stories(Folder.File("out/2.docx"))[0], "Customer: Bob\rLegal notice\rpaid\r");
  EXPECT_EQ(ReadFile(Database), DatabaseBytes);
  // The listing shows the folder out and not the files in it. The parentheses around the vector
  // keep the macro from splitting the list at its commas.
  EXPECT_EQ(Listing(Folder.Path()),
            (std::vector<std::string>{"data.db", "manifest.jsonl", "out", "t.docx"}));
}

}  // namespace
}  // namespace merivo::test
