// The component used from C++: a form with a SQLite connection, a query bound in
// DataSetList, the template's data pool answered on the same connection, Parse and
// SaveDoc.
//   report_example DATABASE TEMPLATE OUTPUT
#include <cstdio>

#include "datasets/PoolQueryHandler.h"
#include "datasets/SQLiteConnection.h"
#include "datasets/SQLiteQuery.h"
#include "framework/FormFiles.h"
#include "merivo/core/Merivo.h"
#include "wordproc/docx/DocxFiles.h"

using namespace merivo;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s DATABASE TEMPLATE OUTPUT\n", argv[0]);
    return 2;
  }
  try {
    wordproc::RegisterDocxWordApplication();  // "Word.Application" with .docx files

    TDataModule form(nullptr);
    auto* database = new TSQLiteConnection(&form);
    database->SetDatabaseName(argv[1]);
    database->SetReadOnly(true);
    auto* customer = new TSQLiteQuery(&form);
    customer->SetConnection(database);
    customer->SQL().Add("SELECT * FROM customers WHERE id = 1");
    customer->Open();

    auto* report = new TMerivo(&form);
    report->SetFilename(argv[2]);
    report->CustTagValues().Add("InvoiceNo=1001");
    auto* item = static_cast<TWRDSItem*>(report->DataSetList().Add());
    item->SetDsName("CUSTOMER");
    item->Dataset = customer;
    // The pool's queries run on the connection: one reading statement each.
    report->SetOnNeedSQL(TPoolQueryHandler(database));
    report->Parse();
    report->SaveDoc(argv[3]);
    report->Reset();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "report_example: %s\n", e.what());
    return 1;
  }
}
