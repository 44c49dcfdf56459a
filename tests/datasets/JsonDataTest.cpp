// JSON data as custom values, datasets of one and many records and details that follow
// their masters, and as the tables of a SQLite database in memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <merivo/datasets/JsonDataSet.h>
#include <merivo/datasets/SQLiteQuery.h>
#include <merivo/framework/FormFiles.h>

namespace merivo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Three levels of datasets with irregular records: Cy has no orders, Dee's name is spelled NAME
// and only she has vip, and her line has a price but no qty. The 2.50 shows whether a number keeps
// its written form, and tags mixes texts with a number.
const char* const kShop = R"({
  "shop": "Ada's", "open": true, "since": 1999, "rate": 2.50, "note": null,
  "owner": {"name": "Ann", "address": {"city": "Graz"}},
  "customers": [
    {"name": "Bea", "orders": [
      {"no": 1, "lines": [{"item": "pen", "qty": 2}, {"item": "ink", "qty": 1}]},
      {"no": 2, "lines": [{"item": "nib", "qty": 5}]}]},
    {"name": "Cy", "orders": []},
    {"NAME": "Dee", "vip": true, "orders": [{"no": 3, "lines": [{"item": "cap", "price": 1.5}]}]}
  ],
  "tags": ["a", 2, "c"]
})";

// Nothing is read from disk: "shop.json" is only the name that messages and warnings begin with.
std::shared_ptr<const TJsonData> Read(const std::string& text) {
  return TJsonData::Read(text, "shop.json");
}

// Gives success a text of its own, so that accepted and refused input can be checked by the same
// comparison.
std::string MessageOf(const std::string& text) {
  try {
    Read(text);
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no exception)";
}

// Load has to come first in a test, as DataSet searches the sets that Load makes.
class JsonDataTest : public ::testing::Test {
 protected:
  // Finds a dataset by its name without regard to case. An unknown name throws, so the test ends
  // with that name in its message instead of going on without a dataset.
  TJsonDataSet& DataSet(const std::string& name) {
    for (TJsonDataSet* dataSet : FSets->Items()) {
      if (SameText(dataSet->DisplayName(), name))
        return *dataSet;
    }
    throw Exception("no dataset " + name);
  }
  void Load(const std::string& text) {
    FData = Read(text);
    FSets = std::make_unique<TJsonDataSets>(FData, &FForm);
  }

  // The field's text in every record, joined with blanks.
  static std::string Column(TDataSet& dataSet, const std::string& field) {
    // Walks to the end and leaves the dataset there, so a test that wants a certain record
    // afterwards has to move to it again. Null fields count as empty text: two nulls give "",
    // while a null after "x" gives "x" and a blank.
    std::string text;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
      text += (text.empty() ? "" : " ") + dataSet.FieldByName(field)->AsString();
    return text;
  }

  // Members are destroyed in reverse order, so the datasets go before the data and the form they
  // were made with.
  TDataModule FForm{nullptr};
  std::shared_ptr<const TJsonData> FData;
  std::unique_ptr<TJsonDataSets> FSets;
};

TEST_F(JsonDataTest, TopLevelGivesValuesAndDatasets) {
  Load(kShop);
  // Only plain values of the top level become lines. Numbers keep the digits of the file, 2.50 and
  // not 2.5, and null becomes an empty text.
  EXPECT_THAT(FData->ValueLines(),
              ElementsAre("shop=Ada's", "open=True", "since=1999", "rate=2.50", "note="));
  // The values keep their JSON types, for the parameters of queries.
  std::vector<TFieldValue> typed;
  for (const TJsonValue& value : FData->Values())
    typed.push_back(value.Value);
  EXPECT_THAT(typed, ElementsAre(TFieldValue(std::string("Ada's")), TFieldValue(true),
                                 TFieldValue(int64_t{1999}), TFieldValue(2.5),
                                 TFieldValue(std::monostate())));
  // The message is only put together when the check fails, and then there is a first warning to
  // show.
  EXPECT_TRUE(FData->Warnings().empty()) << FData->Warnings()[0];
  std::vector<std::string> names;
  for (const TJsonNode& node : FData->Nodes())
    names.push_back(node.Name());
  // Parents come before their children and otherwise in the order of the file; orders and lines
  // appear once although several records hold them.
  EXPECT_THAT(names, ElementsAre("owner", "address", "customers", "orders", "lines", "tags"));

  // An object is a dataset of one record, found here in another case than the file writes it.
  EXPECT_EQ(DataSet("OWNER").RecordCount(), 1);
  EXPECT_EQ(DataSet("owner").FieldByName("NAME")->AsString(), "Ann");
  EXPECT_EQ(DataSet("address").FieldByName("city")->AsString(), "Graz");

  // Fields are the union in the order first seen, keys without regard to case.
  TJsonDataSet& customers = DataSet("customers");
  // Dee's NAME joins the field name, and the nested orders are a dataset of their own and no
  // field, which leaves two.
  ASSERT_EQ(customers.FieldCount(), 2);
  EXPECT_EQ(customers.Fields(0)->FieldName(), "name");
  EXPECT_EQ(customers.Fields(1)->FieldName(), "vip");
  EXPECT_EQ(Column(customers, "name"), "Bea Cy Dee");
  // Needed because Column has left the dataset at its end; the first record is Bea's, which has no
  // vip.
  customers.First();
  EXPECT_TRUE(customers.FieldByName("vip")->IsNull());

  // An array of plain values has no keys, so its one field is called value. With texts beside the
  // 2 the field is a string.
  EXPECT_EQ(Column(DataSet("tags"), "VALUE"), "a 2 c");
  EXPECT_EQ(DataSet("tags").FieldByName("value")->DataType(), TFieldType::ftString);
}

TEST_F(JsonDataTest, FieldTypesFollowTheValues) {
  Load(R"({"rows": [
    {"i": 1, "r": 1, "t": "x", "b": true,  "m": 1,    "n": null, "d": "2026-11-01"},
    {"i": 2, "r": 2.5, "t": "y", "b": false, "m": "one", "n": null, "d": "2026-11-02"}]})");
  TJsonDataSet& rows = DataSet("rows");
  struct Case {
    const char* Field;
    TFieldType Type;
    const char* Text;
  };
  // A field has one type for all records: whole numbers and fractions together make a float, a
  // number beside a text makes a string, and a field with nothing but nulls is a string too. Dates
  // stay strings.
  for (const Case& c :
       {Case{"i", TFieldType::ftInteger, "1 2"}, Case{"r", TFieldType::ftFloat, "1 2.5"},
        Case{"t", TFieldType::ftString, "x y"}, Case{"b", TFieldType::ftBoolean, "True False"},
        Case{"m", TFieldType::ftString, "1 one"}, Case{"n", TFieldType::ftString, ""},
        Case{"d", TFieldType::ftString, "2026-11-01 2026-11-02"}}) {
    SCOPED_TRACE(c.Field);
    EXPECT_EQ(rows.FieldByName(c.Field)->DataType(), c.Type);
    EXPECT_EQ(Column(rows, c.Field), c.Text);
  }
  rows.First();
  // The 1 was widened along with its column: the value is the floating-point 1.0 and no longer an
  // integer.
  EXPECT_EQ(rows.FieldByName("r")->Value(), TFieldValue(1.0));
  // The string is turned into a date only when asked for: 46327 is the number of days from 30
  // December 1899 to 1 November 2026.
  EXPECT_EQ(rows.FieldByName("d")->AsDateTime().Value, 46327.0);
}

TEST_F(JsonDataTest, DetailsFollowTheCurrentRecordOfTheirMasterThroughThreeLevels) {
  Load(kShop);
  TJsonDataSet& customers = DataSet("customers");
  TJsonDataSet& orders = DataSet("orders");
  TJsonDataSet& lines = DataSet("lines");
  // Outside a walk of the master, a detail holds its master's current (first) record's.
  EXPECT_EQ(Column(orders, "no"), "1 2");
  // Walking the orders above has left them at their last record, number 2, so the lines are that
  // order's and not those of the first.
  EXPECT_EQ(Column(lines, "item"), "nib");

  std::vector<std::string> seen;
  // Nothing but the Next of the master moves the details along. Cy has no orders, so the inner
  // loop does not run and only the name and colon remain.
  for (customers.First(); !customers.Eof(); customers.Next()) {
    std::string text = customers.FieldByName("name")->AsString() + ":";
    for (orders.First(); !orders.Eof(); orders.Next())
      text += " " + orders.FieldByName("no")->AsString() + "(" + Column(lines, "item") + ")";
    seen.push_back(text);
  }
  EXPECT_THAT(seen, ElementsAre("Bea: 1(pen ink) 2(nib)", "Cy:", "Dee: 3(cap)"));
  // The union of every order's lines: a field only one line has is null in the others.
  EXPECT_EQ(lines.FieldCount(), 3);

  // While the master's controls are disabled its details stay; enabling them catches up,
  // and the fields are the same objects all the while.
  TField* item = lines.FieldByName("item");
  customers.First();
  customers.DisableControls();
  customers.Last();
  // The master already stands on Dee, but the orders are still Bea's.
  EXPECT_EQ(Column(orders, "no"), "1 2");
  customers.EnableControls();
  EXPECT_EQ(Column(orders, "no"), "3");
  // The orders were walked to their last, number 3, whose only line is the cap.
  EXPECT_EQ(item->AsString(), "cap");
  EXPECT_EQ(lines.FieldByName("price")->AsFloat(), 1.5);

  // A master without a current record leaves its details empty.
  customers.Close();
  EXPECT_EQ(orders.RecordCount(), 0);
  EXPECT_EQ(lines.RecordCount(), 0);
  customers.Open();
  // Reopened, the customers stand on Bea and the orders on number 1, which has the pen and the
  // ink; this time nothing has walked the orders on to number 2.
  EXPECT_EQ(Column(lines, "item"), "pen ink");
}

TEST_F(JsonDataTest, PlacingARowMovesItsMastersToTheRecordsItBelongsTo) {
  Load(kShop);
  // Rows are counted from 0 through the whole file and not within one order: pen, ink, nib, cap.
  // So 3 is the cap.
  const TJsonNode& lines = DataSet("lines").Node();
  // The second line of the last order, "cap"'s neighbour in the file, is Dee's only one.
  ASSERT_TRUE(FSets->Place(lines.RowId(3)));
  EXPECT_EQ(DataSet("customers").FieldByName("name")->AsString(), "Dee");
  EXPECT_EQ(DataSet("orders").FieldByName("no")->AsString(), "3");
  EXPECT_EQ(DataSet("lines").FieldByName("item")->AsString(), "cap");
  // Works from the top down as well: placing a master's row brings its details to that record.
  ASSERT_TRUE(FSets->Place(DataSet("customers").Node().RowId(0)));
  EXPECT_EQ(Column(DataSet("orders"), "no"), "1 2");
  // Place is given nothing but an id, so an id has to stand for one row among all datasets. An id
  // of no row gives false instead of an exception.
  EXPECT_FALSE(FSets->Place(0));
  EXPECT_FALSE(FSets->Place(100000));
}

TEST_F(JsonDataTest, KeysNoTagCanNameAndKeysGivenTwiceAreWarnings) {
  Load(R"({
    "a.b": 1, "": 2, "x=y": 3, "<#t": 4, "ok": 1, "OK": 2, "line\nend": 5,
    "rows": [{"n": 1, "n": 2, "d.e": 0, "sub": [{"v": 1}], "sub": [{"v": 2}], "s": 1, "s": {"q": 9}},
             {"n": 3, "sub": [{"v": 4}], "grid": [[1, 2], [3]]}],
    "rows": [{"n": 5, "sub": [{"v": 6}, {"v": 7}]}]
  })");
  // Of "ok" and "OK" the later one counts, in its spelling as well as its value.
  EXPECT_THAT(FData->ValueLines(), ElementsAre("OK=2"));
  EXPECT_EQ(Column(DataSet("rows"), "n"), "5");
  EXPECT_EQ(DataSet("rows").FindField("d.e"), nullptr);
  // The values 1, 2 and 4 belong to records of the first "rows" and go with it.
  EXPECT_EQ(Column(DataSet("sub"), "v"), "6 7");
  // The dataset is still known from the first "rows", but the records that count hold no "s", so
  // it is empty.
  EXPECT_EQ(DataSet("s").RecordCount(), 0);
  // Warnings come in the order of the file, also for the part that a later key replaces. The two
  // arrays inside grid give one warning between them.
  EXPECT_THAT(
      FData->Warnings(),
      ElementsAre(
          "shop.json: line 2: the key \"a.b\" is left out: no tag can name a key that holds a "
          "full stop",
          "shop.json: line 2: an empty key is left out: no tag can name it",
          "shop.json: line 2: the key \"x=y\" is left out: no tag can name a key that holds \"=\"",
          "shop.json: line 2: the key \"<#t\" is left out: no tag can name a key that holds the "
          "tag mark \"<#\"",
          "shop.json: line 2: the key \"OK\" is given twice in one object; the later value counts",
          "shop.json: line 2: the key \"line\nend\" is left out: no tag can name a key that "
          "holds a control character",
          "shop.json: line 3: the key \"n\" is given twice in one object; the later value counts",
          "shop.json: line 3: the key \"d.e\" is left out: no tag can name a key that holds a full "
          "stop",
          "shop.json: line 3: the key \"sub\" is given twice in one object; the later value counts",
          "shop.json: line 3: the key \"s\" is given twice in one object; the later value counts",
          "shop.json: line 4: an array inside an array is left out (in grid)",
          "shop.json: line 5: the key \"rows\" is given twice in one object; the later value "
          "counts"));
}

TEST_F(JsonDataTest, DetailsWhoseKeyIsTakenAreNamedByTheirPath) {
  // The plain name goes to the one that comes first in the file; a later one of the same key is
  // named with its parent before it. So "lines" is the one under shipping, and that of the orders
  // becomes orders.lines.
  Load(R"({"address": {"city": "Linz"},
           "billing": {"address": {"city": "Graz"}},
           "shipping": {"address": {"city": "Wels"}, "lines": [{"n": 1}]},
           "orders": [{"lines": [{"n": 2}]}]})");
  EXPECT_EQ(DataSet("address").FieldByName("city")->AsString(), "Linz");
  EXPECT_EQ(DataSet("billing.address").FieldByName("city")->AsString(), "Graz");
  EXPECT_EQ(DataSet("shipping.address").FieldByName("city")->AsString(), "Wels");
  EXPECT_EQ(Column(DataSet("lines"), "n"), "1");
  EXPECT_EQ(Column(DataSet("orders.lines"), "n"), "2");
}

TEST(JsonDataFaults, BadTextIsRefusedWithItsLineAndColumn) {
  struct Case {
    std::string Text;
    std::string Message;
  };
  // The object around the brackets is a level too, and {"a":  with its blank takes six columns.
  // The bracket at column 1006 is therefore the thousandth and opens level 1001, one more than is
  // read.
  const std::string deep = std::string(1000, '[');
  // The column is where reading had to stop, not where the faulty piece begins: "tru" starts at
  // column 7, but only the brace at column 10 shows that it is no literal. Input that ends too
  // early is reported one past its last character.
  for (const Case& c : std::vector<Case>{
           {"{\"a\": tru}",
            "line 1, column 10: syntax error while parsing value - invalid literal"},
           {"{\n  \"a\": 1,\n}",
            "line 3, column 1: syntax error while parsing object key - unexpected '}'; expected "
            "string literal"},
           {"{\"a\": 1",
            "line 1, column 8: syntax error while parsing object - unexpected end of "
            "input; expected '}'"},
           {"",
            "line 1, column 1: syntax error while parsing value - unexpected end of input; "
            "expected '[', '{', or a literal"},
           {"{} {}",
            "line 1, column 4: syntax error while parsing value - unexpected '{'; "
            "expected end of input"},
           {"{\"n\": 1e999}", "line 1, column 11: number overflow parsing '1e999'"},
           {"{\"\xC3\xA4\": \"\xC3\xA4\",\n\"b\": \"x\xFF\"}", "line 2, column 8: invalid UTF-8"},
           {"{\"k\": \"\xE2\x82\"}", "line 1, column 9: invalid UTF-8"},
           {"  [1, 2]", "line 1, column 3: the top level is not an object"},
           {"\n42", "line 2, column 1: the top level is not an object"},
           {"{\"a\": " + deep + std::string(1000, ']') + "}",
            "line 1, column 1006: nested too deep"},
       }) {
    // Cut short because the deeply nested case is over two thousand characters long.
    SCOPED_TRACE(c.Text.substr(0, 40));
    EXPECT_EQ(MessageOf(c.Text), "shop.json: " + c.Message);
  }
  // A thousand levels are read; the file's memory holds the levels, not the stack.
  EXPECT_EQ(MessageOf("{\"a\": " + std::string(999, '[') + std::string(999, ']') + "}"),
            "(no exception)");
  // Ten million open brackets fail at the same column as a thousand: reading stops at the limit,
  // and the rest of the text has no say.
  EXPECT_EQ(MessageOf("{\"a\": " + std::string(10'000'000, '[')),
            "shop.json: line 1, column 1006: nested too deep");
}

TEST(JsonDataFaults, FilesThatCannotBeReadAreNamed) {
  try {
    TJsonData::ReadFile("/no/such/shop.json");
    // FAIL returns from the test and does not throw, so the handler below does not catch it.
    FAIL();
  } catch (const Exception& e) {
    EXPECT_THAT(e.Message(), HasSubstr("/no/such/shop.json"));
  }
}

// The data's tables in memory, read by connections on several threads at once.
TEST(JsonTables, EveryDatasetIsATableLinkedToItsMastersRows) {
  const auto data = Read(kShop);
  // _row numbers a table's rows and _parent holds the _row of the master's record, which is how
  // the nesting of the file is joined again.
  const std::string sql =
      "SELECT c.name, o.no, l.item, l.qty FROM customers c JOIN orders o ON o._parent = c._row "
      "JOIN lines l ON l._parent = o._row ORDER BY l._row";
  // Each call builds its own form, connection and query, so threads that call it share only the
  // data and its tables.
  auto query = [&](const std::string& text) {
    TDataModule form(nullptr);
    auto* connection = new TSQLiteConnection(&form);
    connection->SetImage(data->Tables());
    connection->SetReadOnly(true);
    auto* dataSet = connection->NewQuery(&form);
    dataSet->SQL().SetText(text);
    dataSet->Open();
    std::string rows;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
      // Commas go between the fields of a record and a blank between records; the inner choice
      // leaves the blank out before the first field of all.
      for (int f = 0; f < dataSet->FieldCount(); ++f)
        rows += (f ? "," : rows.empty() ? "" : " ") + dataSet->Fields(f)->AsString();
    }
    return rows;
  };
  // Sized before the threads start and not changed afterwards, so every thread can write to its
  // own element without a lock.
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (std::string& result : results)
    threads.emplace_back([&] { result = query(sql); });
  // The results may only be read once all threads have ended.
  for (std::thread& thread : threads)
    thread.join();
  // Cy has no orders and drops out of the join. The cap has no qty, which leaves an empty text
  // after the last comma.
  for (const std::string& result : results)
    EXPECT_EQ(result, "Bea,1,pen,2 Bea,1,ink,1 Bea,2,nib,5 Dee,3,cap,");

  // Bea and Cy have no vip, so their records end in a bare comma.
  EXPECT_EQ(query("SELECT name, vip FROM customers ORDER BY _row"), "Bea, Cy, Dee,True");
  // Objects of one record are tables as well and are joined to their parent in the same way.
  EXPECT_EQ(query("SELECT city FROM address JOIN owner ON address._parent = owner._row"), "Graz");
  EXPECT_EQ(query("SELECT group_concat(value, '') AS v FROM tags"), "a2c");

  // Data without a dataset has tables of none.
  TDataModule form(nullptr);
  auto* empty = new TSQLiteConnection(&form);
  // This pointer to the data ends with the statement, so the query below works with what the
  // connection was given by Tables.
  empty->SetImage(Read("{\"a\": 1}")->Tables());
  TCustomQuery* tables = empty->NewQuery(&form);
  tables->SQL().SetText("SELECT count(*) FROM sqlite_master");
  tables->Open();
  EXPECT_EQ(tables->Fields(0)->AsString(), "0");
  try {
    // RETURNING makes the statement yield rows, so it can go through Open like a query; it is
    // refused because the helper sets its connection to read-only.
    query("DELETE FROM customers RETURNING *");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_THAT(e.Message(), HasSubstr("read-only"));
  }
}

}  // namespace
}  // namespace merivo
