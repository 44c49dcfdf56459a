/*
 * Checks which problems a run reports when conditions, table cells, dataset tags or pool entries
 * in a template cannot be worked out. Most tests build a small document, and Render saves it,
 * parses it and compares the report's own list with what the OnProblem handler collected. One
 * report serves several renders within a test, so each run has to start its list afresh. The
 * expected lists are compared in order, which also fixes the order in which problems are found.
 * ProblemQuote, which shortens the quoted text, is tested on its own at the end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <merivo/core/Merivo.h>
#include <merivo/datasets/MemDataSet.h>
#include "merivo/support/DocxWord.h"
#include "merivo/support/SavedTemplate.h"

namespace merivo {

// GoogleTest finds this by argument-dependent lookup, which does not look into the unnamed
// namespace, so it has to stay outside it.
void PrintTo(const TWRProblem& p, std::ostream* os) {
  *os << "{" << p.Problem << " | " << p.Story << " | " << p.Text << "}";
}

namespace {

using ::testing::Contains;

// Reports made from templates the tests write, with the problems as they were reported.
class ProblemsTest : public ::testing::Test {
 protected:
  ProblemsTest() {
    Report.SetOnProblem([this](TObject* sender, const TWRProblem& problem) {
      EXPECT_EQ(sender, &Report);
      Reported.push_back(problem);
    });
  }

  void Render(const test::TTestDocument& document) {
    // Count gives each render a file of its own (template1.docx, template2.docx), so a new
    // template never overwrites the one the report used before.
    const std::string fileName = Folder.File("template" + std::to_string(++Count) + ".docx");
    test::SaveTemplate(document, fileName);
    Report.SetFilename(fileName);
    // Only the handler's list is cleared here. Parse must empty the report's own list itself, or
    // the comparison below fails on the second render.
    Reported.clear();
    Report.Parse();
    EXPECT_EQ(Report.Problems(), Reported);
  }

  // A dataset of one text field NAME with the records given, bound under name (or bound
  // without a dataset when dataSet is null).
  void Bind(const std::string& name, TMemDataSet* dataSet) {
    auto* item = static_cast<TWRDSItem*>(Report.DataSetList().Add());
    item->SetDsName(name);
    item->Dataset = dataSet;
  }
  // With no names the dataset is open but holds no record, which is a different case from having
  // no dataset.
  static void Fill(TMemDataSet& dataSet, const std::vector<std::string>& names) {
    dataSet.AddFieldDef("NAME", TFieldType::ftString);
    for (const std::string& name : names)
      dataSet.AppendRecord({name});
    dataSet.Open();
  }

  test::TDocxWordScope Word;
  test::TScratchFolder Folder;
  TMerivo Report{nullptr};
  std::vector<TWRProblem> Reported;
  int Count = 0;
};

TEST_F(ProblemsTest, ConditionsThatCannotBeWorkedOut) {
  // Only x is reported. The second condition runs over a paragraph end and has blanks around its
  // 2, and still gets a truth value.
  Render(test::TTestDocument().Text("%IF x%THENyes%ELSEno%ENDIF %IF \r 2 %THENtwo%ELSE%ENDIF"));
  EXPECT_EQ(Report.Problems(), (std::vector<TWRProblem>{{kConditionNoTruth, "body", "x"}}));

  // Three conditions open and none ends. The first two have their %THEN but no %ENDIF; the third
  // has "then" without the percent sign, so it lacks even that. Each quote runs from its own
  // marker to the end of the story, with the paragraph end shown as a blank.
  Render(test::TTestDocument().Text("%IF 1%THENa%ELSEb, %IF 0%THENc and %IF 2 then").Text("more"));
  EXPECT_EQ(
      Report.Problems(),
      (std::vector<TWRProblem>{
          {kConditionWithoutEndIf, "body", "%IF 1%THENa%ELSEb, %IF 0%THENc and %IF 2 then more"},
          {kConditionWithoutEndIf, "body", "%IF 0%THENc and %IF 2 then more"},
          {kConditionWithoutThen, "body", "%IF 2 then more"}}));
  // The quote takes nothing away: the text stays as a run leaves it.
  EXPECT_EQ(test::BodyText(Report.WordDoc()), "ab, c and 2 then\rmore\r");

  // A template without faults after a faulty one: the earlier problems must be gone.
  Render(test::TTestDocument().Text("%IF 1%THENyes%ELSEno%ENDIF"));
  EXPECT_TRUE(Report.Problems().empty());
}

TEST_F(ProblemsTest, TemplateCellsThatNameNoField) {
  TMemDataSet items(nullptr);
  Fill(items, {"Anna", "Bo"});
  Bind("ITEMS", &items);
  // The second row holds the template cells. "name" and "NAME:0.00" both find the field NAME, and
  // empty cells and those starting with "*" are not reported. PRICE and Amount are not fields of
  // ITEMS, and the quote keeps the format behind the colon.
  Render(test::TTestDocument().Table(
      {{"<#table:ITEMS>", "", "", "", "", "", ""},
       {"name", "NAME:0.00", "*pcs", "", "*", "PRICE:0.00", "Amount"}}));
  EXPECT_EQ(Report.Problems(), (std::vector<TWRProblem>{{kCellNamesNoField, "body", "PRICE:0.00"},
                                                        {kCellNamesNoField, "body", "Amount"}}));
}

TEST_F(ProblemsTest, FieldTagsAndMarkersOfDatasetsThatAreNotBound) {
  TMemDataSet customer(nullptr);
  Fill(customer, {"Berg"});
  Bind("CUST", &customer);
  Bind("GONE", nullptr);
  // ORDER was never added and GONE was added without a dataset; both count as not bound. A missing
  // field of a bound dataset (CUST.CITY), a tag without a dataset name (Plain) and a table marker
  // for a bound dataset are not reported. <#P.Q.X> adds nothing either, since its entry is already
  // reported as skipped.
  Render(test::TTestDocument()
             .Text("<#CUST.NAME> <#CUST.CITY> <#Plain> <#ORDER.NO> <#GONE.X>")
             .Text("<DataPool><DS:P.Q>SELECT 1</DS></DataPool><#P.Q.X> <#table:CUST>")
             .TextBox("<#table:NONE>"));
  EXPECT_EQ(Report.Problems(),
            (std::vector<TWRProblem>{{kPoolEntrySkipped, "body", "<DS:P.Q>SELECT 1"},
                                     {kDatasetNotBound, "text box 1", "<#table:NONE>"},
                                     {kDatasetNotBound, "body", "<#ORDER.NO>"},
                                     {kDatasetNotBound, "body", "<#GONE.X>"}}));
}

TEST_F(ProblemsTest, PoolEntriesWithoutARecordWhoseFieldsAreUsed) {
  TMemDataSet empty(nullptr);
  Fill(empty, {});
  TMemDataSet full(nullptr);
  Fill(full, {"x"});
  // "SELECT 2" gets the dataset without records, and any query starting with "SELECT 3" the one
  // with a record. The prefix is compared because entry C has a tag behind that text. Other
  // queries get no dataset.
  Report.SetOnNeedSQL([&](TObject*, std::string sql, TDataSet*& result) {
    result = sql == "SELECT 2" ? &empty : sql.rfind("SELECT 3", 0) == 0 ? &full : nullptr;
  });
  // D and E fail just as A and B do, but nothing uses their fields, so they stay unreported. B
  // counts as used because the query of C holds <#B.NAME>.
  const std::string pool =
      "<DataPool><DS:A>SELECT 1</DS><DS:B>SELECT 2</DS><DS:C>SELECT 3 <#B.NAME></DS>"
      "<DS:D>SELECT 4</DS><DS:E>SELECT 2</DS></DataPool>";
  Render(test::TTestDocument().Text("<#A.NAME> <#C.NAME>").TextBox(pool));
  EXPECT_EQ(Report.Problems(),
            (std::vector<TWRProblem>{{kPoolEntrySkipped, "text box 1", "<DS:A>SELECT 1"},
                                     {kPoolEntryEmpty, "text box 1", "<DS:B>SELECT 2"}}));

  // Without a handler every entry is skipped.
  Report.SetOnNeedSQL(nullptr);
  // Now the document uses D, and the query of C still uses B, so these two are reported while A, C
  // and E are not.
  Render(test::TTestDocument().Text(pool + "<#D.NAME>"));
  EXPECT_EQ(Report.Problems(),
            (std::vector<TWRProblem>{{kPoolEntrySkipped, "body", "<DS:B>SELECT 2"},
                                     {kPoolEntrySkipped, "body", "<DS:D>SELECT 4"}}));
}

TEST_F(ProblemsTest, AProblemNamesTheStoryItStandsIn) {
  // This template comes ready from a helper, so Render is not used. No value for Paid is given, so
  // the condition still holds the tag itself and cannot be parsed.
  Report.SetFilename(test::WriteStoriesTemplate(Folder));
  Report.Parse();
  EXPECT_THAT(Report.Problems(),
              Contains(TWRProblem{kConditionDoesNotParse, "footer 1 (primary)", "<#Paid>"}));
}

TEST(ProblemQuoteTest, OneLineOfAtMostSixtyCharacters) {
  // Paragraph end, cell mark and tab turn into blanks, and blanks at both ends go. The literal is
  // split because the c after \x07 would be read as another hex digit.
  EXPECT_EQ(ProblemQuote(" a\rb\x07"
                         "c\t"),
            "a b c");
  const std::string long_(70, 'x');
  EXPECT_EQ(ProblemQuote(long_), std::string(60, 'x') + "...");
  // Characters are counted, and none is cut in two.
  std::string letters;
  // Each letter takes two bytes, so 61 of them make 122 bytes, and the 60 that are kept make 120.
  // Counting bytes would have stopped after 30 letters.
  for (int i = 0; i < 61; ++i)
    letters += "\xc3\xa6";  // æ
  EXPECT_EQ(ProblemQuote(letters), letters.substr(0, 120) + "...");
}

}  // namespace
}  // namespace merivo
