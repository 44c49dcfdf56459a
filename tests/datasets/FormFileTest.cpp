/*
 * Writes a form with a connection, a query and a dataset in memory to a file, reads it into an
 * empty form and checks that properties, links and field definitions came through. The component
 * classes have to be registered before the file is read, which the fixture does. The query is then
 * opened, so the restored link is used and not only compared.
 */
#include <gtest/gtest.h>

#include <string>

#include <merivo/datasets/DataSetClasses.h>
#include <merivo/datasets/MemDataSet.h>
#include <merivo/datasets/SQLiteQuery.h>
#include "TestDatabase.h"

namespace merivo {
namespace {

class DataSetFormFile : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    RegisterDataSetClasses();
  }
};

TEST_F(DataSetFormFile, ConnectionQueryAndFieldDefinitionsSurviveARoundTrip) {
  const std::string database = MakeDatabase("shop.db",
                                            "CREATE TABLE customer (name VARCHAR(20)); "
                                            "INSERT INTO customer VALUES ('Ann'), ('Bob');");
  {
    // The first form lives in its own block, so it is gone before the second is read and nothing
    // can be shared between the two.
    TDataModule form(nullptr);
    form.SetName("Report");
    auto* connection = new TSQLiteConnection(&form);
    connection->SetName("Db");
    connection->SetDatabaseName(database);
    connection->SetReadOnly(true);
    auto* query = new TSQLiteQuery(&form);
    query->SetName("Customers");
    query->SetConnection(connection);
    query->SQL().SetText("SELECT name\nFROM customer\nORDER BY name");
    auto* memory = new TMemDataSet(&form);
    memory->SetName("Totals");
    memory->AddFieldDef("Amount", TFieldType::ftCurrency, "Total amount", 14);
    memory->AddFieldDef("When", TFieldType::ftDateTime);
    WriteComponentFile(PathOf("report.json"), form);
  }

  TDataModule form(nullptr);
  ReadComponentFile(PathOf("report.json"), form);
  // A component that is missing and one of the wrong class both give null here, so the assertions
  // below cover either.
  auto* connection = dynamic_cast<TSQLiteConnection*>(form.FindComponent("Db"));
  auto* query = dynamic_cast<TSQLiteQuery*>(form.FindComponent("Customers"));
  auto* memory = dynamic_cast<TMemDataSet*>(form.FindComponent("Totals"));
  ASSERT_NE(connection, nullptr);
  ASSERT_NE(query, nullptr);
  ASSERT_NE(memory, nullptr);

  EXPECT_EQ(connection->DatabaseName(), database);
  EXPECT_TRUE(connection->ReadOnly());
  // The link must lead to the connection of the new form, not merely to one with equal settings.
  EXPECT_EQ(query->Connection(), connection);
  // The text was set without a final line break; the list of lines ends every line with one when
  // read back.
  EXPECT_EQ(query->SQL().Text(), "SELECT name\nFROM customer\nORDER BY name\n");
  query->Open();
  EXPECT_EQ(query->RecordCount(), 2);
  EXPECT_EQ(query->Fields(0)->AsString(), "Ann");

  ASSERT_EQ(memory->FieldDefs().Count(), 2);
  const TFieldDef& amount = *memory->FieldDefs().Items(0);
  EXPECT_EQ(amount.Name(), "Amount");
  EXPECT_EQ(amount.DataType(), TFieldType::ftCurrency);
  EXPECT_EQ(amount.DisplayLabel(), "Total amount");
  EXPECT_EQ(amount.DisplayWidth(), 14);
  EXPECT_EQ(memory->FieldDefs().Items(1)->DataType(), TFieldType::ftDateTime);
}

}  // namespace
}  // namespace merivo
