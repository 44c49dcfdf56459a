#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <merivo/framework/Export.h>

// A report from a Word template for hosts that want a report and not a component tree:
//
//   merivo::Report report("letter.docx");
//   report.Set("Name", "Ann");
//   report.Data(R"({"Items": [{"Name": "Tea", "Qty": 2}]})");
//   report.Database("shop.db");
//   report.Dataset("ITEMS", "SELECT * FROM items WHERE invoice = :InvoiceNo");
//   report.Option("unfilled", "blank");
//   merivo::Result result = report.Save("letter.pdf");
//
// Save makes the report as `merivo render` does, with the same options and messages:
// the component TMerivo with its datasets inside, the word processor over .docx files
// and the databases, every connection read-only. A Report is a value: it holds the
// definition only, and each Save makes the report anew from it; the template, the
// database and the word processor are held only while Save runs. Several Reports may be
// saved at once, each on a thread of its own.
namespace merivo {

// What went wrong, with the message the command gives for it (a missing template, a
// query that fails, an option that cannot be used, a report that cannot be saved).
class MERIVO_EXPORT Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a saved report left behind.
struct Result {
  // The tags that no step filled, as written in the template, in the order met.
  std::vector<std::string> Unfilled;
  // The warnings the command would print: the problems the run met ("condition does
  // not parse in body: \"a >> 3\""), the databases' warnings and the word
  // processor's.
  std::vector<std::string> Problems;
};

class MERIVO_EXPORT Report {
 public:
  // The report of the template; Error when it is missing or no file.
  explicit Report(std::string templateFile);

  // A custom value: <#name> is filled with value; of two of one name the later wins.
  // Error for a blank name or one holding "=".
  void Set(const std::string& name, const std::string& value);
  // JSON data, read as --data reads a file: the top level's plain members are custom
  // values, its objects and arrays datasets (with their inner ones as details), and
  // without a database SQL runs on their tables. It takes the place of earlier data and
  // of a data file. Text that is no such data fails Save ("JSON data: line L, column C:
  // ..."); what reading leaves out is one of the result's problems.
  void Data(const std::string& jsonText);
  // The database of the datasets and of the template's data pool: a SQLite file, or a
  // PostgreSQL connection string (postgresql://... or host=... dbname=...), opened
  // read-only when the report is saved.
  void Database(const std::string& database);
  // Binds the rows of sql, run on the database, under name (the later for one name
  // wins); its parameters :NAME take the custom value NAME, :MASTER.FIELD the current
  // record of the dataset MASTER.
  void Dataset(const std::string& name, const std::string& sql);
  // A render option of the command by its long name, without the dashes ("locale",
  // "unfilled", "steps", "image-dir", "form", "values", "pool-max-cells"...), with its
  // value as on the command line; a flag ("no-auto-tables") takes "true" or "false".
  // Repeatable options add up, the others take the later value. Error naming an unknown
  // option or a value that cannot be used.
  void Option(const std::string& name, const std::string& value);

  // Makes the report and saves it as outputFile, replacing what is there: .docx or .doc,
  // or .pdf or .odt through LibreOffice, by the extension. Error when the report cannot
  // be made or saved; then outputFile is as it was.
  Result Save(const std::string& outputFile) const;

 private:
  std::string FTemplate;
  // The options in the order given, as arguments of the command ("--set=NAME=VALUE").
  std::vector<std::string> FArguments;
  // The text of the JSON data; empty without.
  std::string FData;
};

}  // namespace merivo
