// The component used from C++, as the command uses it: the example invoice filled from
// a SQLite database with the custom values of the values file beside the template
// (invoice.values for invoice.docx), the datasets CUSTOMER and ITEMS, the template's
// data pool answered on the same connection, and a handler for the tags left over.
//   report_example DATABASE TEMPLATE OUTPUT
// Exit status 0 when the report is saved, 1 on failure, 2 on wrong usage, 3 when the
// report is saved but tags were left that nothing filled.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <merivo/core/Merivo.h>
#include <merivo/datasets/PoolQueryHandler.h>
#include <merivo/datasets/SQLiteConnection.h>
#include <merivo/datasets/SQLiteQuery.h>
#include <merivo/framework/FormFiles.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/framework/SystemCalls.h>
#include <merivo/wordproc/docx/DocxFiles.h>

using namespace merivo;

namespace {

// Adds the NAME=VALUE lines of a values file; blank lines and lines starting with "#"
// are skipped.
void AddValuesFile(TStrings& values, const std::string& fileName) {
  std::ifstream in(fileName);
  if (!in)
    throw Exception("cannot read the values file " + fileName);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (!Trim(line).empty() && line[0] != '#')
      values.Add(line);
  }
}

// Opens a query of sql on the database and binds it in the report under name.
void BindDataset(TComponent& form, TSQLiteConnection& database, TMerivo& report,
                 const std::string& name, const std::string& sql) {
  auto* query = new TSQLiteQuery(&form);
  query->SetConnection(&database);
  query->SQL().Add(sql);
  query->Open();
  auto* item = static_cast<TWRDSItem*>(report.DataSetList().Add());
  item->SetDsName(name);
  item->Dataset = query;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s DATABASE TEMPLATE OUTPUT\n", argv[0]);
    return 2;
  }
  const std::string templateFile = argv[2];
  try {
    wordproc::RegisterDocxWordApplication();  // "Word.Application" with .docx files

    // The form owns the connection, the queries and the component.
    TDataModule form(nullptr);
    auto* database = new TSQLiteConnection(&form);
    database->SetDatabaseName(argv[1]);
    database->SetReadOnly(true);
    database->Open();

    auto* report = new TMerivo(&form);
    report->SetFilename(templateFile);
    AddValuesFile(report->CustTagValues(), ChangeFileExt(templateFile, ".values"));
    BindDataset(form, *database, *report, "CUSTOMER", "SELECT * FROM customers WHERE id = 1");
    BindDataset(form, *database, *report, "ITEMS",
                "SELECT description, qty, price, qty * price AS amount FROM items"
                " WHERE invoice_id = 1001 ORDER BY position");

    // The template's data pool: each query runs on the connection as one statement
    // that only reads, and its first record fills the tags of its name.
    report->SetOnNeedSQL(TPoolQueryHandler(database));

    // Tags that no step filled come last, one by one, with their name in tagValue;
    // what the handler leaves there replaces the whole tag (left as it is, the bare
    // name would stay without its marks). This host has no values of its own, so it
    // blanks such a tag and names it.
    std::vector<std::string> unfilled;
    report->SetOnTag([&unfilled](TObject*, std::string& tagValue) {
      unfilled.push_back(tagValue);
      tagValue.clear();
    });

    report->Parse();
    report->SaveDoc(argv[3]);
    report->Reset();
    for (const std::string& tag : unfilled)
      std::fprintf(stderr, "report_example: no value for the tag %s\n", tag.c_str());
    return unfilled.empty() ? 0 : 3;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "report_example: %s\n", e.what());
    return 1;
  }
}
