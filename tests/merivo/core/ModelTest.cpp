/*
 * Checks the report component as an object, with no document opened: its defaults, the naming and
 * binding of its datasets, the copying done by its setters, and a round trip through a form file.
 * Components made with a form as owner are freed by that form, which is why the tests do not
 * delete them. The round trip also relies on registries of classes and handlers, which it fills
 * first and clears again at the end.
 */
#include <gtest/gtest.h>

#include <merivo/core/Merivo.h>
#include <merivo/datasets/DataSetClasses.h>
#include <merivo/datasets/MemDataSet.h>
#include <merivo/framework/FormFiles.h>
#include <merivo/framework/SystemCalls.h>
#include "merivo/support/DocxWord.h"

namespace merivo {
namespace {

// Appends an item and returns it as its real type, since Add gives only the base type. The list
// owns the item, so the reference is good only while the item stays in it.
TWRDSItem& AddItem(TMerivo& report) {
  return *static_cast<TWRDSItem*>(report.DataSetList().Add());
}

TEST(ModelTest, NewComponentHasItsDefaults) {
  TMerivo report(nullptr);
  EXPECT_EQ(report.Steps().Bits(), 127);
  EXPECT_EQ(report.Marks().Prefix, "<#");
  EXPECT_EQ(report.Marks().Postfix, ">");
  EXPECT_TRUE(report.TableCaptionsBold());
  EXPECT_FALSE(report.SavePrompt());
  EXPECT_TRUE(report.AutoTables());
  EXPECT_TRUE(report.SafePoolValues());
  EXPECT_EQ(report.Locale(), "");
  EXPECT_TRUE(report.Filename().empty());
  EXPECT_EQ(report.CustTagValues().Count(), 0);
  EXPECT_EQ(report.DataSetList().Count(), 0);
  EXPECT_FALSE(report.OnTag());
  EXPECT_FALSE(report.OnNeedSQL());
  EXPECT_FALSE(report.WordStarted());
  EXPECT_FALSE(report.WordShown());
  EXPECT_TRUE(report.TmpFileName().empty());
  EXPECT_EQ(report.ClipboardDelay(), 500u);
  EXPECT_EQ(report.DataSetList().GetOwner(), &report);
}

// An item is named after the number of items once it is in the list. Removing the first of three
// leaves DS2 and DS3; the next one added is again the third and also becomes DS3, so names do not
// identify an item.
TEST(ModelTest, ItemsAreNamedByTheirCountAndNotMadeUnique) {
  TMerivo report(nullptr);
  for (int i = 0; i < 3; ++i)
    AddItem(report);
  EXPECT_EQ(report.DataSetList().GetDsItem(2)->DSName(), "DS3");
  report.DataSetList().Delete(0);
  EXPECT_EQ(AddItem(report).DSName(), "DS3");
  EXPECT_EQ(report.DataSetList().GetDsItem(1)->DSName(), "DS3");
  EXPECT_EQ(report.DataSetList().GetDsItem(1)->DisplayName(), "DS3");
}

// Only a name made up entirely of blanks is refused. Blanks around other text stay part of the
// name, and a refused name leaves the old one in place.
TEST(ModelTest, SetDsNameUpperCasesAndRefusesBlanks) {
  TMerivo report(nullptr);
  TWRDSItem& item = AddItem(report);
  item.SetDsName(" orders ");
  EXPECT_EQ(item.DSName(), " ORDERS ");
  try {
    item.SetDsName(" \t\r\n");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "DsName value can not be empty!");
  }
  EXPECT_EQ(item.DSName(), " ORDERS ");

  TMerivo other(nullptr);
  TWRDSItem& source = AddItem(other);
  source.SetDsName("kunden");
  // Assigning by index copies into the item already in the list, so the reference taken above
  // still names it.
  report.DataSetList().SetDsItem(0, source);
  EXPECT_EQ(item.DSName(), "KUNDEN");
}

// Deleting a dataset must clear every item bound to it, here the first and the third, or they
// would keep a dangling pointer. The items themselves stay, and so does the binding to the other
// dataset.
TEST(ModelTest, RemovedDatasetLeavesOnlyItsBindings) {
  TDataModule form(nullptr);
  auto* orders = new TMemDataSet(&form);
  auto* customers = new TMemDataSet(&form);
  auto* report = new TMerivo(&form);
  AddItem(*report).Dataset = orders;
  AddItem(*report).Dataset = customers;
  AddItem(*report).Dataset = orders;
  delete orders;
  EXPECT_EQ(report->DataSetList().GetDsItem(0)->Dataset, nullptr);
  EXPECT_EQ(report->DataSetList().GetDsItem(1)->Dataset, customers);
  EXPECT_EQ(report->DataSetList().GetDsItem(2)->Dataset, nullptr);
}

TEST(ModelTest, SettersCopyAndIgnoreNoObject) {
  TMerivo report(nullptr);
  TMerivo source(nullptr);
  source.Marks().Prefix = "[";
  source.Marks().Postfix = "]";
  source.CustTagValues().Add("A=1");
  AddItem(source).SetDsName("orders");

  report.SetMarks(&source.Marks());
  report.SetCustTagValues(&source.CustTagValues());
  report.SetDSList(&source.DataSetList());
  // Changing the source after the calls tells a copy from a shared object: the report must still
  // show the old values.
  source.Marks().Prefix = "{";
  source.CustTagValues().Add("B=2");
  source.DataSetList().GetDsItem(0)->SetDsName("changed");

  EXPECT_EQ(report.Marks().Prefix, "[");
  EXPECT_EQ(report.Marks().Postfix, "]");
  EXPECT_EQ(report.CustTagValues().Text(), "A=1\n");
  ASSERT_EQ(report.DataSetList().Count(), 1);
  EXPECT_EQ(report.DataSetList().GetDsItem(0)->DSName(), "ORDERS");

  // A null pointer means no change here; it does not clear what was set before.
  report.SetMarks(nullptr);
  report.SetCustTagValues(nullptr);
  report.SetDSList(nullptr);
  EXPECT_EQ(report.Marks().Prefix, "[");
  EXPECT_EQ(report.CustTagValues().Count(), 1);
  EXPECT_EQ(report.DataSetList().Count(), 1);
}

// Sets the properties to values other than their defaults, writes the form, reads it into a new
// one and compares. A property left out of the file would come back with its default and fail, so
// a new published property belongs in both halves of this test.
TEST(ModelTest, EveryPublishedPropertySurvivesAFormFile) {
  // Reading makes components from the class names in the file, so the classes must be registered
  // before that.
  RegisterDataSetClasses();
  RegisterClass({"TMerivo", [](TComponent* owner) { return new TMerivo(owner); }});
  std::vector<std::string> calls;
  // The handlers write to the local vector calls, so they must not stay registered after this test
  // ends.
  Handlers().Register<void(TObject*, std::string&)>(
      "ReportTag", [&calls](TObject*, std::string& tag) { calls.push_back("tag " + tag); });
  Handlers().Register<void(TObject*, std::string, TDataSet*&)>(
      "ReportSQL",
      [&calls](TObject*, std::string sql, TDataSet*&) { calls.push_back("sql " + sql); });

  test::TScratchFolder folder;
  const std::string fileName = folder.File("report.json");
  {
    // The first form ends with this block, so everything compared below can come only from the
    // file.
    TDataModule form(nullptr);
    form.SetName("Invoice");
    auto* orders = new TMemDataSet(&form);
    orders->SetName("Orders");
    auto* customers = new TMemDataSet(&form);
    customers->SetName("Customers");
    auto* report = new TMerivo(&form);
    report->SetName("Report");
    report->SetTableCaptionsBold(false);
    report->SetFilename("/templates/invoice.docx");
    report->SetSavePrompt(true);
    report->Marks().Prefix = "[[";
    report->Marks().Postfix = "]]";
    report->SetSteps(TWRSteps{rs10_CustTagValues, rs40_DataPool, rs70_OnTag});
    report->CustTagValues().Add("City=Oslo");
    report->CustTagValues().Add("Name=Ada Lovelace");
    // Handlers are taken from the registry by name, and the report that is read back must reach
    // the same functions again.
    report->SetOnTag(Handlers().Find<void(TObject*, std::string&)>("ReportTag"));
    report->SetOnNeedSQL(Handlers().Find<void(TObject*, std::string, TDataSet*&)>("ReportSQL"));
    AddItem(*report).SetDsName("orders");
    report->DataSetList().GetDsItem(0)->Dataset = orders;
    AddItem(*report).SetDsName("cust");
    report->DataSetList().GetDsItem(1)->Dataset = customers;
    report->SetAutoTables(false);
    report->SetSafePoolValues(false);
    report->SetLocale("nb-NO");
    WriteComponentFile(fileName, form);
  }

  TDataModule form(nullptr);
  ReadComponentFile(fileName, form);
  auto* report = dynamic_cast<TMerivo*>(form.FindComponent("Report"));
  ASSERT_NE(report, nullptr);
  EXPECT_FALSE(report->TableCaptionsBold());
  EXPECT_EQ(report->Filename(), "/templates/invoice.docx");
  EXPECT_TRUE(report->SavePrompt());
  EXPECT_EQ(report->Marks().Prefix, "[[");
  EXPECT_EQ(report->Marks().Postfix, "]]");
  EXPECT_EQ(report->Steps(), (TWRSteps{rs10_CustTagValues, rs40_DataPool, rs70_OnTag}));
  EXPECT_EQ(report->CustTagValues().Text(), "City=Oslo\nName=Ada Lovelace\n");
  EXPECT_FALSE(report->AutoTables());
  EXPECT_FALSE(report->SafePoolValues());
  EXPECT_EQ(report->Locale(), "nb-NO");
  // The Norwegian month name shows that reading also applied the locale to the format settings and
  // did not merely store its text.
  EXPECT_EQ(report->FormatSettings().LongMonthNames[0], "januar");
  ASSERT_EQ(report->DataSetList().Count(), 2);
  EXPECT_EQ(report->DataSetList().GetDsItem(0)->DSName(), "ORDERS");
  // The binding must lead to the dataset of the new form; the one it was written with is already
  // gone.
  EXPECT_EQ(report->DataSetList().GetDsItem(0)->Dataset, form.FindComponent("Orders"));
  EXPECT_EQ(report->DataSetList().GetDsItem(1)->DSName(), "CUST");
  EXPECT_EQ(report->DataSetList().GetDsItem(1)->Dataset, form.FindComponent("Customers"));

  std::string tag = "X";
  TDataSet* result = nullptr;
  // Calling both handlers proves that they are really connected, which a check for not being empty
  // would not.
  report->OnTag()(report, tag);
  report->OnNeedSQL()(report, "SELECT 1", result);
  EXPECT_EQ(calls, (std::vector<std::string>{"tag X", "sql SELECT 1"}));
  Handlers().Unregister("ReportTag");
  Handlers().Unregister("ReportSQL");
  UnregisterClass("TMerivo");
}

}  // namespace
}  // namespace merivo
