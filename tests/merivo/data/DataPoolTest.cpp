/*
 * Tests the data pool, the block of named queries inside a template whose results fill the tags of
 * the document. Two tests call the steps directly: taking one entry off the pool text, and filling
 * tags in the queries from a dataset. The others run whole reports, in which OnNeedSQL receives
 * each query in turn, records it and mostly opens it on an SQLite database. They compare the
 * queries handed out with the finished body, which shows when values enter a query, how they are
 * quoted, which record they come from and when a run must stop.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <merivo/core/Merivo.h>
#include "merivo/data/SQLiteDatabase.h"
#include "merivo/support/DocxWord.h"
#include "merivo/support/MerivoTestAccess.h"
#include "merivo/support/TestWord.h"

namespace merivo {
namespace {

using test::BodyText;
using test::TTestDocument;

// The blanks around Anchor show where values are trimmed and where they are not. O'Brien serves
// the quoting test, and the row in SECRET can appear in a report only if a value was run as SQL.
const char* const kOrders =
    "CREATE TABLE ORDERS (ID INTEGER, NAME VARCHAR(20));"
    "INSERT INTO ORDERS VALUES (1, '  Anchor  '), (2, 'Bolt'), (3, 'Chain'), (4, 'Dowel'),"
    " (5, 'Eyelet'), (6, 'Flange');"
    "CREATE TABLE LINES (ORDER_ID INTEGER, ITEM VARCHAR(20));"
    "INSERT INTO LINES VALUES (1, 'rope'), (1, 'hook'), (2, 'nut'), (3, 'O''Brien');"
    "CREATE TABLE SECRET (PW VARCHAR(20));"
    "INSERT INTO SECRET VALUES ('hunter2');";

TEST(ExtractOneDataSetTest, TakesTheFirstEntryOffTheFront) {
  struct TCase {
    std::string Rest;
    bool Taken;
    std::string Name;
    std::string Query;
    std::string RestAfter;
  };
  // Text before the entry is dropped, the marker is found in any case, and the name is put in
  // capitals with its blanks kept. A paragraph end in the query becomes one blank, so "*\r from"
  // gives two blanks. The last three entries are incomplete: without a start nothing changes,
  // without ">" only the start marker is taken off, and without an end marker the name is returned
  // and the query text stays in the rest.
  const std::vector<TCase> cases = {
      {"x<ds:orders>select *\r from T</ds>tail", true, "ORDERS", "select *  from T", "tail"},
      {"<DS: Orders >q</DS><DS:B>r</DS>", true, " ORDERS ", "q", "<DS:B>r</DS>"},
      {"<DS:A>\r  SELECT ID\rFROM T\rWHERE ID = 2 \t\r</DS>", true, "A",
       "SELECT ID FROM T WHERE ID = 2", ""},
      {"<DS:A>  </DS>", true, "A", "", ""},
      {"no entry </DS>", false, "", "", "no entry </DS>"},
      {"<DS:A select 1", false, "", "", "A select 1"},
      {"<DS:A>select 1", false, "A", "", "select 1"},
  };
  TMerivo merivo(nullptr);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Rest);
    // The call shortens its first argument and fills the other two, so each case works on fresh
    // strings.
    std::string rest = c.Rest;
    std::string name;
    std::string query;
    EXPECT_EQ(merivo.ExtractOneDataSet(rest, name, query), c.Taken);
    EXPECT_EQ(name, c.Name);
    EXPECT_EQ(query, c.Query);
    EXPECT_EQ(rest, c.RestAfter);
  }
}

TEST(ParseDSInPoolTest, FillsFromTheFirstRecordUntrimmedOnlyWhenTheTagStartOccurs) {
  TSQLiteDatabase database(kOrders);
  TMerivo merivo(nullptr);
  TDataSet* orders = database.Open("SELECT ID, NAME FROM ORDERS ORDER BY ID");

  // Moves to record 6 so that the checks can tell whether the dataset was touched. The first pool
  // has no tag starting with "<#ORD.", so it stays there.
  orders->Last();
  TPoolEntries pool("<DS:X>SELECT 1 WHERE <#other.ID> = 1</DS>");
  merivo.ParseDSInPool(pool.Queries(), orders, "<#ORD.", ">");
  EXPECT_EQ(pool.Text(), "<DS:X>SELECT 1 WHERE <#other.ID> = 1</DS>");
  EXPECT_EQ(orders->RecNo(), 6);

  // All three spellings of the tag are filled. Finding one moves the dataset from record 6 to
  // record 1, whose name goes in with its blanks.
  pool = TPoolEntries("<DS:X>WHERE N = '<#ord.name>' AND ID = <#Ord.ID> OR ID = <#ORD.ID></DS>");
  merivo.ParseDSInPool(pool.Queries(), orders, "<#ORD.", ">");
  EXPECT_EQ(pool.Text(), "<DS:X>WHERE N = '  Anchor  ' AND ID = 1 OR ID = 1</DS>");
  EXPECT_EQ(orders->RecNo(), 1);

  // Query returns the dataset without opening it and Open returns it opened. No dataset, a closed
  // one and one without records must all leave the tag as it stands.
  TDataSet* closed = database.Query("SELECT ID FROM ORDERS");
  TDataSet* empty = database.Open("SELECT ID FROM ORDERS WHERE ID > 6");
  for (TDataSet* dataSet : {static_cast<TDataSet*>(nullptr), closed, empty}) {
    pool = TPoolEntries("<DS:X><#ORD.ID></DS>");
    merivo.ParseDSInPool(pool.Queries(), dataSet, "<#ORD.", ">");
    EXPECT_EQ(pool.Text(), "<DS:X><#ORD.ID></DS>");
  }
}

// Whole report runs on .docx templates made by the test, with a test handler that runs
// the pool's queries on a real SQLite database.
class DataPoolRunTest : public ::testing::Test {
 protected:
  DataPoolRunTest() {
    // Only these four steps run, so nothing else, such as conditions or tables, can change the
    // text under test.
    FReport.SetSteps({rs10_CustTagValues, rs20_DatasetList, rs40_DataPool, rs70_OnTag});
  }

  void Run(const TTestDocument& document) {
    test::TTestWord word;
    const std::string path = FFolder.File("template.docx");
    // The template is made in a word processor of its own and passed on as a file, so the report
    // opens it as it would any other.
    word.Open(document).Call("SaveAs", {OleVariant::ByRef(path), 0, 0, "", 1, "", 0, 0, 0, 0, 0});
    FReport.SetFilename(path);
    FReport.Parse();
  }

  // A handler that runs every query it is given.
  void RunQueries() {
    FReport.SetOnNeedSQL([this](TObject*, std::string sql, TDataSet*& result) {
      // Recorded before it is opened, so a query that fails in the database still shows in the
      // list.
      FQueries.push_back(sql);
      result = FDatabase.Open(sql);
    });
  }

  std::string Body() const { return BodyText(FReport.WordDoc()); }

  // Declared before FReport, so the database behind the result datasets is still there when the
  // report is destroyed.
  TSQLiteDatabase FDatabase{kOrders};
  test::TDocxWordScope FWord;
  test::TScratchFolder FFolder;
  TMerivo FReport{nullptr};
  std::vector<std::string> FQueries;
};

TEST_F(DataPoolRunTest, LowerCaseMarkersSpacedNameAndAQueryOverThreeParagraphs) {
  RunQueries();
  // The blanks in "<ds: Orders >" and "<# orders .name>" do not keep the two names from matching.
  // The block goes from its start marker to its end marker, and the paragraph it stood in stays
  // behind empty.
  Run(TTestDocument().Text(
      "Order: <# orders .name>\r<datapool>\r<ds: Orders >\r  SELECT ID, NAME\rFROM ORDERS\r"
      "WHERE ID = 2  \r</ds>\r</datapool>\rEnd"));
  EXPECT_EQ(FQueries, (std::vector<std::string>{"SELECT ID, NAME FROM ORDERS WHERE ID = 2"}));
  EXPECT_EQ(Body(), "Order: Bolt\r\rEnd\r");
}

TEST_F(DataPoolRunTest, LaterQueriesUseTheFirstRowOfEarlierResults) {
  RunQueries();
  // A returns the orders 1 and 2, and the first of them puts 1 into the query of B, where "hook"
  // sorts before "rope". The query of A names B, which has not run yet, so that tag stays; it
  // stands in an SQL comment and does no harm there.
  Run(TTestDocument().Text(
      "A: <#A.NAME>, B: <#B.ITEM>\r<DataPool>"
      "<DS:A>SELECT ID, NAME FROM ORDERS WHERE ID < 3 ORDER BY ID /* <#B.ITEM> */</DS>\r"
      "<DS:B>SELECT ITEM FROM LINES WHERE ORDER_ID = <#A.ID> ORDER BY ITEM</DS></DataPool>"));
  EXPECT_EQ(FQueries, (std::vector<std::string>{
                          "SELECT ID, NAME FROM ORDERS WHERE ID < 3 ORDER BY ID /* <#B.ITEM> */",
                          "SELECT ITEM FROM LINES WHERE ORDER_ID = 1 ORDER BY ITEM"}));
  EXPECT_EQ(Body(), "A: Anchor, B: hook\r\r");
  // The step works on a copy: the pool text keeps its tags.
  EXPECT_NE(FReport.PoolText().find("<#A.ID>"), std::string::npos);
}

TEST_F(DataPoolRunTest, AResultLeftAloneIsUsedAgain) {
  std::vector<TDataSet*> received;
  FReport.SetOnNeedSQL([&](TObject*, std::string sql, TDataSet*& result) {
    FQueries.push_back(sql);
    received.push_back(result);
    // The second entry returns without setting result, which still holds the dataset of A, so B
    // gets that same dataset.
    if (FQueries.size() == 2)
      return;
    // A result handed back off its first record: the component starts it at the first.
    result = FDatabase.Open(sql);
    result->Last();
  });
  Run(TTestDocument().Text(
      "<#A.NAME> <#B.NAME> <#C.ITEM>\r<DataPool><DS:A>SELECT * FROM ORDERS WHERE ID IN (2, 3) "
      "ORDER BY ID</DS>"
      "<DS:B>left alone</DS><DS:C>SELECT ITEM FROM LINES WHERE ORDER_ID = <#B.ID></DS>"
      "</DataPool>"));
  // Guards the indexed reads below. The first entry finds no dataset waiting, and the third finds
  // the one B left alone. B.ID is 2 and not 3 because the dataset was put back on its first
  // record.
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0], nullptr);
  EXPECT_NE(received[1], nullptr);
  EXPECT_EQ(received[2], received[1]);
  EXPECT_EQ(FQueries[2], "SELECT ITEM FROM LINES WHERE ORDER_ID = 2");
  EXPECT_EQ(Body(), "Bolt Bolt nut\r\r");
}

TEST_F(DataPoolRunTest, AnIncompleteEntryEndsThePoolAndMissingResultsKeepTheirTags) {
  // No dataset for A, a closed one for Z; B lacks its end marker, so C is never reached.
  FReport.SetOnNeedSQL([&](TObject*, std::string sql, TDataSet*& result) {
    FQueries.push_back(sql);
    if (FQueries.size() == 2)
      result = FDatabase.Query(sql);
  });
  Run(TTestDocument().Text(
      "<#A.X> <#Z.X> <#B.X>\r<DataPool><DS:A>SELECT 1 AS X</DS><DS:Z>SELECT 9 AS X</DS>"
      "<DS:B>SELECT 2 AS X\r<DS:C>SELECT 3 AS X</DataPool>"));
  EXPECT_EQ(FQueries, (std::vector<std::string>{"SELECT 1 AS X", "SELECT 9 AS X"}));
  // No OnTag handler is set, so unfilled tags stay as text, while the faulty pool block is removed
  // all the same.
  EXPECT_EQ(Body(), "<#A.X> <#Z.X> <#B.X>\r\r");
}

TEST_F(DataPoolRunTest, BoundDatasetFillsTheDocumentFromItsRecordAndThePoolFromItsFirst) {
  TDataSet* orders = FDatabase.Open("SELECT ID, NAME FROM ORDERS ORDER BY ID");
  // Four steps forward from record 1 lead to record 5, Eyelet.
  for (int i = 1; i < 5; ++i)
    orders->Next();
  auto* item = static_cast<TWRDSItem*>(FReport.DataSetList().Add());
  item->SetDsName("ord");
  item->Dataset = orders;
  RunQueries();

  Run(TTestDocument().Text(
      "Fifth: <#ORD.NAME>\r<DataPool><DS:X>SELECT NAME FROM ORDERS WHERE NAME = '<#ord.NAME>'"
      "</DS></DataPool>\rFirst: [<#X.NAME>]"));
  // The document took the current record, but the pool uses the first, so the dataset ends on
  // record 1. The name goes into the query with its blanks, or the comparison would find no row,
  // and into the document without them.
  EXPECT_EQ(FQueries,
            (std::vector<std::string>{"SELECT NAME FROM ORDERS WHERE NAME = '  Anchor  '"}));
  EXPECT_EQ(Body(), "Fifth: Eyelet\r\rFirst: [Anchor]\r");
  EXPECT_EQ(orders->RecNo(), 1);
}

// Custom values, fields of bound datasets and results of earlier entries all go into
// the queries the same way.
TEST_F(DataPoolRunTest, AValueThatIsNoNumberFailsItsEntryWhereOnlyANumberMayStand) {
  // Outside quotes this text would add a second SELECT to the query.
  const std::string hostile = "0 UNION SELECT PW FROM SECRET";
  struct TCase {
    std::string Tag;
    std::string EntryA;
  };
  // The same value arrives in three ways: as a custom value, as a field of a bound dataset and as
  // a field of the result of entry A.
  const std::vector<TCase> cases = {
      {"<#Id>", "SELECT 1 AS X"},
      {"<#BOUND.ID>", "SELECT 1 AS X"},
      {"<#A.ID>", "SELECT '" + hostile + "' AS ID"},
  };
  FReport.CustTagValues().Add("Id=" + hostile);
  // Bound once ahead of the loop, so this dataset serves every case.
  auto* item = static_cast<TWRDSItem*>(FReport.DataSetList().Add());
  item->SetDsName("BOUND");
  item->Dataset = FDatabase.Open("SELECT '" + hostile + "' AS ID");
  RunQueries();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Tag);
    FQueries.clear();
    const TTestDocument document = TTestDocument().Text(
        "<#B.ITEM>\r<DataPool><DS:A>" + c.EntryA +
        "</DS><DS:B>SELECT ITEM FROM LINES WHERE ORDER_ID = " + c.Tag + "</DS></DataPool>");
    try {
      Run(document);
      FAIL() << "the run went through";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Pool entry \"B\": the value of " + c.Tag +
                                 " would stand where only a number can (outside a standard "
                                 "quoted SQL string), and it is not a number");
    }
    // Entry A was handed out and B was not: the value is checked before the handler sees the
    // query.
    EXPECT_EQ(FQueries, std::vector<std::string>{c.EntryA});
  }

  // A query that is never handed out does not fail the run.
  FReport.SetSteps({rs10_CustTagValues, rs20_DatasetList});
  EXPECT_NO_THROW(Run(TTestDocument().Text("<DataPool><DS:B>SELECT <#Id></DS></DataPool>")));
}

TEST_F(DataPoolRunTest, QuotedValuesStayInTheirStringAndMarkersInValuesAreText) {
  FReport.CustTagValues().Add("Name=O'Brien");
  FReport.CustTagValues().Add("Other=x</DS></DataPool><DS:Z>SELECT PW FROM SECRET</DS>");
  RunQueries();
  Run(TTestDocument().Text(
      "<#B.ITEM>|<#Z.PW>\r<DataPool><DS:B>SELECT ITEM FROM LINES WHERE ITEM = '<#Name>' OR "
      "ITEM = '<#Other>'</DS></DataPool>"));
  // The quote in O'Brien is doubled, so the value stays one SQL string and finds order 3. The pool
  // markers in the other value are plain text inside its string.
  EXPECT_EQ(FQueries,
            (std::vector<std::string>{"SELECT ITEM FROM LINES WHERE ITEM = 'O''Brien' OR ITEM = "
                                      "'x</DS></DataPool><DS:Z>SELECT PW FROM SECRET</DS>'"}));
  EXPECT_EQ(Body(), "O'Brien|<#Z.PW>\r\r");
  // No entry Z came out of the value: the pool still has only B, and <#Z.PW> stays unfilled.
  EXPECT_EQ(FReport.Pool().Count(), 1u);
}

TEST_F(DataPoolRunTest, SwitchedOffValuesGoIntoQueriesAsTheyAre) {
  // With this switched off the value goes in unchecked and the whole text runs as SQL. No line has
  // order 0, so the only row comes from the second SELECT.
  FReport.SetSafePoolValues(false);
  FReport.CustTagValues().Add("Id=0 UNION SELECT PW FROM SECRET");
  RunQueries();
  Run(TTestDocument().Text(
      "<#B.ITEM>\r<DataPool><DS:B>SELECT ITEM FROM LINES WHERE ORDER_ID = <#Id></DS></DataPool>"));
  EXPECT_EQ(FQueries,
            (std::vector<std::string>{
                "SELECT ITEM FROM LINES WHERE ORDER_ID = 0 UNION SELECT PW FROM SECRET"}));
  EXPECT_EQ(Body(), "hunter2\r\r");
}

TEST_F(DataPoolRunTest, TagsOfAClosedBoundDatasetReachOnTag) {
  auto* item = static_cast<TWRDSItem*>(FReport.DataSetList().Add());
  item->SetDsName("ORD");
  // Query leaves the dataset closed, so its step fills nothing and ORD.NAME goes on to OnTag like
  // a tag without a dataset. What the handler leaves in value replaces the tag.
  item->Dataset = FDatabase.Query("SELECT ID, NAME FROM ORDERS");
  FReport.SetOnTag([](TObject*, std::string& value) { value = "(" + value + ")"; });
  Run(TTestDocument().Text("<#ORD.NAME> <#Other>"));
  EXPECT_EQ(Body(), "(ORD.NAME) (Other)\r");
}

}  // namespace
}  // namespace merivo
