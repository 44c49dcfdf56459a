/*
 * Declares the options of the batch command and turns what was typed into the settings RunBatch
 * takes. Define only tells CLI11 which members to fill, so the object must still be there when the
 * command line is parsed. Run comes after parsing: it completes the shared report options and
 * converts --each and --shard, which are kept as plain text until then.
 */
#include <merivo/cli/BatchCommand.h>

#include <merivo/cli/BatchRun.h>
#include <merivo/cli/UsageLine.h>

namespace merivo::cli {

namespace {

// A raw string keeps the quotes and backslashes of the example as they are typed. A closing
// parenthesis directly before a double quote would end the text early.
const char* const kBatchFooter =
    R"(Each record of the --each query makes one report, in which the record is the dataset
NAME of that one record (<#NAME.FIELD> as any field tag). The --dataset queries may use
the record's fields as parameters :FIELD. PATTERN names each output with the record's
fields (<#NAME.FIELD>); characters of the data that would change the path become "_".
An output an earlier run left is replaced unless --skip-existing is given. A record
whose output is one of the batch's inputs, a symbolic link or no regular file fails.
With --data and no --db, the query runs on the data's tables, and a record with a
table's _row (SELECT * has it) stands for its element: that dataset is at the element in
the report, so its nested arrays are the element's own.

Example:
  merivo batch invoice.docx --db shop.db --each "INV=SELECT * FROM invoices" \
    --dataset "ITEMS=SELECT * FROM items WHERE invoice_id = :ID" -o "out/invoice-<#INV.ID>.pdf"

Exit status: 0 every record made or skipped; 1 a record failed (the others are made) or
the batch could not start; 2 wrong usage; 3 with --strict when a report left tags unfilled
or met problems (the manifest lists them).)";

}  // namespace

void TBatchCommand::Define(CLI::App& command) {
  // Kept because Run gets no arguments, yet FArgs.Finish needs the command.
  FCommand = &command;
  command.footer(kBatchFooter);
  SetUsageLine(command, "merivo batch TEMPLATE --each NAME=SQL -o PATTERN [OPTIONS]");
  // Not marked as required for CLI11, because --form can name the template instead.
  command.add_option("TEMPLATE", FOptions.TemplateFile,
                     "the Word template (.docx; .doc, .rtf and .odt through LibreOffice); - reads "
                     "it from standard input; required unless --form names one");
  command.add_option("--each", FEach, "the driving query: one report per record, bound as NAME")
      ->type_name("NAME=SQL");
  command
      .add_option("-o,--output", FSettings.OutputPattern,
                  "the output of each record, with <#NAME.FIELD> tags; the extension decides "
                  "the format: .docx or .doc (Word), .pdf or .odt (through LibreOffice)")
      ->type_name("PATTERN");
  command
      .add_option("-j,--jobs", FSettings.Workers,
                  "reports made at once (default: the number of processors)")
      ->type_name("N")
      ->check(kAboveZero);
  // Stored as text, so that ParseShard alone decides what a valid shard is.
  command
      .add_option("--shard", FShard,
                  "make only shard K of N: the records at positions p (from 0) with "
                  "p mod N = K - 1")
      ->type_name("K/N");
  command.add_flag("--skip-existing", FSettings.SkipExisting,
                   "skip a record whose output is a complete report (make only what an earlier "
                   "run left out or cut off)");
  command
      .add_option("--manifest", FSettings.ManifestFile,
                  "write one JSON line per record as it finishes: index, record, output, "
                  "status, unfilled, error, problems")
      ->type_name("FILE");
  FArgs.Define(command, FOptions);
}

int TBatchCommand::Run() {
  FArgs.Finish(*FCommand, FOptions);
  if (!FEach.empty()) {
    const auto [name, sql] = SplitAssignment("--each", FEach);
    // Only the name is trimmed; the SQL goes on as it was split off.
    FSettings.RecordName = Trim(name);
    FSettings.RecordSQL = sql;
  }
  // Without --shard the settings keep the shard they were created with.
  if (!FShard.empty()) {
    try {
      FSettings.Shard = batch::ParseShard(FShard);
    } catch (const batch::EBatchUsage& e) {
      // ParseShard throws the batch library's own exception type; it is passed on with the same
      // text as the usage error of the command line.
      throw EUsageError(e.what());
    }
  }
  return RunBatch(FOptions, FSettings);
}

}  // namespace merivo::cli
