/*
 * Declares a report's options on a CLI11 command and turns what the parse gave into render
 * options. Define ties some options straight to the fields of TRenderOptions and the others to
 * members of TReportArgs, which hold raw text until Finish splits, checks and copies them. The
 * order is Define, the parse, then Finish on the same command. Finish appends to the lists of
 * datasets and values, so a second call on the same options would enter them twice.
 */
#include <merivo/api/ReportArgs.h>

#include <merivo/datasets/Connection.h>
#include <merivo/framework/FormatSettings.h>
#include <merivo/framework/SysUtils.h>

namespace merivo {

// The extern declaration in the header gives this const external linkage. CLI11 takes an empty
// result as acceptance and any other text as the error message. The text is read as a double, so
// "0.5" passes here, while "0", "-3" and "ten" are refused; whether a fraction fits is left to the
// conversion to the option's own type.
const CLI::Validator kAboveZero(
    [](const std::string& value) -> std::string {
      double number = 0;
      if (CLI::detail::lexical_cast(value, number) && number > 0)
        return "";
      return "must be a number above 0, not " + value;
    },
    "POSITIVE");

// The command keeps references to members of this object and to fields of o, so both must stay
// alive and in place until the parse is over.
void TReportArgs::Define(CLI::App& command, TRenderOptions& o) {
  command
      .add_option("--db", o.DatabaseFile,
                  "SQLite database file (:memory: an empty one in memory), or PostgreSQL "
                  "connection string (postgresql://... or host=... dbname=...), for --dataset and "
                  "for the template's data pool (opened read-only); without it, the environment "
                  "variable MERIVO_DB")
      ->type_name("DB")
      ->envname("MERIVO_DB");
  command
      .add_option("--dataset", FDatasets,
                  "bind the rows of SQL under NAME (repeatable, order kept); parameters :VALUE "
                  "take custom values, :MASTER.FIELD the current record of the dataset MASTER")
      ->type_name("NAME=SQL");
  command.add_option("--set", FValues, "a custom value (repeatable; the later one wins)")
      ->type_name("NAME=VALUE");
  command
      .add_option("--values", o.ValuesFile,
                  "custom values: NAME=VALUE lines (# starts a comment line), or a .json "
                  "object of names and values; - reads standard input")
      ->type_name("FILE");
  command
      .add_option("--data", o.DataFile,
                  "JSON data: one object whose plain members are custom values and whose "
                  "objects and arrays are datasets (arrays inside records their details); "
                  "without a database, SQL runs on its objects and arrays as tables; - reads "
                  "standard input")
      ->type_name("FILE");
  // The marks, the steps, the locale and the time limit are read into members rather than into o,
  // because Finish passes them on only when they were given.
  command.add_option("--prefix", FPrefix, "the mark that opens a tag (default \"<#\")")
      ->type_name("TEXT");
  command.add_option("--postfix", FPostfix, "the mark that closes a tag (default \">\")")
      ->type_name("TEXT");
  command
      .add_option(
          "--steps", FSteps,
          "comma-separated, of: values,datasets,tables,pool,conditions,numbers,tags (default all)")
      ->type_name("LIST");
  command
      .add_option("--locale", FLocale,
                  "write numbers and dates as the locale does (de-DE, fr_FR, en-US): its "
                  "separators, month and day names; 'merivo locales' lists them (default: "
                  "English notation)")
      ->type_name("NAME");
  command
      .add_option("--pool-max-cells", o.PoolMaxCells,
                  "the most cells (rows times columns) a data pool query may return; one that "
                  "returns more fails the run (default 10000000)")
      ->type_name("N")
      ->check(kAboveZero);
  // The transform runs before the check, which sees a plain number: "2KiB" becomes 2048 and
  // passes. The check alone would refuse the unit. With false, KB counts 1024 bytes just as KiB
  // does.
  command
      .add_option("--pool-max-bytes", o.PoolMaxBytes,
                  "the most bytes (of text and blobs, and 8 a cell) a data pool query may "
                  "return, with an optional unit (KiB, MiB, GiB); one that returns more fails "
                  "the run (default 256MiB)")
      ->type_name("SIZE")
      ->transform(CLI::AsSizeValue(false))
      ->check(kAboveZero);
  // 0 is within the range and means no limit, so it cannot also stand for an option that was not
  // given; Finish tells the two apart by the count.
  command
      .add_option("--query-time-limit", FQueryTimeLimit,
                  "the longest, in seconds, each query (--dataset, the form's, the data "
                  "pool's) may run; one that runs longer is stopped and fails the run (0: no "
                  "limit; default 300, or the form's QueryTimeLimit)")
      ->type_name("S")
      ->check(CLI::Range(0, TCustomConnection::kMaxQueryTimeLimit));
  command
      .add_option("--image-dir", o.ImageDirs,
                  "a folder image files may also be read from (repeatable; the template's "
                  "folder and the current one always may)")
      ->type_name("DIR");
  command.add_flag("--no-auto-tables", o.NoAutoTables, "leave free-standing table markers as text");
  command.add_flag("--plain-captions", o.PlainCaptions, "caption rows of pasted tables not bold");
  // The check admits just these two words, so Finish need only compare with "blank".
  command
      .add_option("--unfilled", FUnfilled,
                  "what becomes of tags no step filled: keep (exactly as written, the default) "
                  "or blank")
      ->check(CLI::IsMember({"keep", "blank"}));
  command.add_flag("--strict", o.Strict,
                   "exit with status 3 when any tag was left unfilled or the run met a problem");
  command
      .add_option("--form", o.FormFile,
                  "load the report definition (connection, datasets, TMerivo) from a form file; "
                  "options given on the command line override it")
      ->type_name("FILE");
  command.add_flag("-q,--quiet", o.Quiet, "no progress, warnings or summary on standard error");
}

// CLI11's count throws for an option the command does not declare, so an option counted here may
// not be removed from the command. The parser in Report.cpp removes --quiet and --strict, which
// are not counted.
void TReportArgs::Finish(const CLI::App& command, TRenderOptions& o) const {
  for (const std::string& text : FDatasets)
    o.Datasets.push_back(SplitAssignment("--dataset", text));
  for (const std::string& text : FValues) {
    const auto [name, value] = SplitAssignment("--set", text);
    o.Values.push_back(Trim(name) + "=" + value);
  }
  // Left unset, the optional lets the definition keep its own mark; copying the empty default of
  // FPrefix would replace it with nothing.
  if (command.count("--prefix"))
    o.Prefix = FPrefix;
  if (command.count("--postfix"))
    o.Postfix = FPostfix;
  if (command.count("--steps"))
    o.Steps = FSteps;
  // The locale is checked here, before a run is made from the options, whereas the names in
  // --steps are checked by ParseSteps when the options are applied.
  if (command.count("--locale")) {
    if (!IsKnownLocale(FLocale))
      throw EUsageError("unknown locale \"" + FLocale +
                        "\" ('merivo locales' lists the known ones)");
    o.Locale = FLocale;
  }
  // Without the count, the member's initial 0 would lift the time limit of every connection, even
  // one set in the form.
  if (command.count("--query-time-limit"))
    o.QueryTimeLimit = FQueryTimeLimit;
  o.Unfilled = FUnfilled == "blank" ? TUnfilled::Blank : TUnfilled::Keep;
}

}  // namespace merivo
