// The example invoice made through merivo::Report: the custom values of the values file
// beside the template (invoice.values for invoice.docx), the datasets CUSTOMER and
// ITEMS of a SQLite database, the template's data pool answered on it, and the report
// saved in the format its extension names (.docx, .pdf, ...).
//   facade_example DATABASE TEMPLATE OUTPUT
// Exit status 0 when the report is saved, 1 on failure, 2 on wrong usage, 3 when the
// report is saved but tags were left that nothing filled.
#include <merivo/merivo.h>

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s DATABASE TEMPLATE OUTPUT\n", argv[0]);
    return 2;
  }
  try {
    merivo::Report report(argv[2]);  // merivo::Error when the template is missing
    report.Option("values", std::filesystem::path(argv[2]).replace_extension(".values"));
    report.Set("InvoiceNo", "1001");  // a value of the host's own wins over the file's
    report.Database(argv[1]);         // opened read-only
    report.Dataset("CUSTOMER", "SELECT * FROM customers WHERE id = 1");
    report.Dataset("ITEMS",
                   "SELECT description, qty, price, qty * price AS amount FROM items"
                   " WHERE invoice_id = 1001 ORDER BY position");
    const merivo::Result result = report.Save(argv[3]);
    for (const std::string& problem : result.Problems)
      std::fprintf(stderr, "facade_example: warning: %s\n", problem.c_str());
    for (const std::string& tag : result.Unfilled)
      std::fprintf(stderr, "facade_example: no value for the tag %s\n", tag.c_str());
    return result.Unfilled.empty() ? 0 : 3;
  } catch (const merivo::Error& e) {
    std::fprintf(stderr, "facade_example: %s\n", e.what());
    return 1;
  }
}
