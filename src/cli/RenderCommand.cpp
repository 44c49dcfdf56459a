#include "cli/RenderCommand.h"

#include "cli/Render.h"
#include "framework/SysUtils.h"

namespace merivo::cli {

namespace {

const char* const kRenderFooter =
    R"(Tags (marks "<#" and ">" unless --prefix and --postfix change them):
  <#NAME>                 a custom value from --set or --values
  <#DATASET.FIELD>        a field of the current record of a --dataset
  <#table:DATASET>        a table of the dataset's rows, or the template table it heads
  <DataPool><DS:NAME>SELECT ...</DS></DataPool>
                          queries whose first record fills <#NAME.FIELD>
  %IF n%THEN yes%ELSE no%ENDIF
                          the then-part when n is above 0, else the else-part
  %N1S  %N1+  %N1         running numbers: start at 1, count up, repeat
A --set value wins over the same name in --values, which wins over a --form's values;
of two --set of one name the later wins.

Example:
  merivo render invoice.docx -o invoice.pdf --db shop.db --set InvoiceNo=1001 \
    --dataset "CUSTOMER=SELECT * FROM customers WHERE id = 1"

Problems the run meets (a condition that is no whole number, a dataset that is not
bound, ...) are warnings on standard error; 'merivo inspect' shows what a template needs.

Exit status: 0 done; 1 failure (OUT not created or changed); 2 wrong usage;
3 with --strict when tags were left unfilled or the run met problems (OUT written).)";

}  // namespace

void TRenderCommand::Define(CLI::App& render) {
  FCommand = &render;
  TRenderOptions& o = FOptions;
  render.footer(kRenderFooter);
  render.add_option("TEMPLATE", o.TemplateFile,
                    "the Word template (.docx; .doc, .rtf and .odt through LibreOffice)");
  render
      .add_option("-o,--output", o.OutputFile,
                  "save the report: .docx or .doc (Word), .pdf or .odt (through LibreOffice)")
      ->type_name("FILE");
  render
      .add_option("--db", o.DatabaseFile,
                  "SQLite database file or PostgreSQL URI (postgresql://...) for --dataset and "
                  "for the template's data pool (opened read-only)")
      ->type_name("DB");
  render
      .add_option("--dataset", FRaw.Datasets,
                  "bind the rows of SQL under NAME (repeatable, order kept)")
      ->type_name("NAME=SQL");
  render.add_option("--set", FRaw.Values, "a custom value (repeatable; the later one wins)")
      ->type_name("NAME=VALUE");
  render
      .add_option("--values", o.ValuesFile,
                  "custom values: NAME=VALUE lines (# starts a comment line), or a .json "
                  "object of names and values; - reads standard input")
      ->type_name("FILE");
  render.add_option("--prefix", FRaw.Prefix, "the mark that opens a tag (default \"<#\")")
      ->type_name("TEXT");
  render.add_option("--postfix", FRaw.Postfix, "the mark that closes a tag (default \">\")")
      ->type_name("TEXT");
  render
      .add_option(
          "--steps", FRaw.Steps,
          "comma-separated, of: values,datasets,tables,pool,conditions,numbers,tags (default all)")
      ->type_name("LIST");
  render
      .add_option("--pool-max-cells", o.PoolMaxCells,
                  "the most cells (rows times columns) a data pool query may return; one that "
                  "returns more fails the run (default 10000000)")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  render.add_flag("--no-auto-tables", o.NoAutoTables, "leave free-standing table markers as text");
  render.add_flag("--plain-captions", o.PlainCaptions, "caption rows of pasted tables not bold");
  render
      .add_option("--unfilled", FRaw.Unfilled,
                  "what becomes of tags no step filled: keep (exactly as written, the default) "
                  "or blank")
      ->check(CLI::IsMember({"keep", "blank"}));
  render.add_flag("--strict", o.Strict,
                  "exit with status 3 when any tag was left unfilled or the run met a problem");
  render.add_flag("--force", o.Force, "replace OUT without asking");
  render.add_flag("--print", o.PrintReport, "print the report");
  render.add_flag("--show", o.ShowReport, "open the report in the viewer");
  render
      .add_option("--form", o.FormFile,
                  "load the report definition (connection, datasets, TMerivo) from a form file; "
                  "options given on the command line override it")
      ->type_name("FILE");
  render
      .add_option("--save-form", o.SaveFormFile,
                  "write the definition given by the options to a form file and exit")
      ->type_name("FILE");
  render.add_flag("-q,--quiet", o.Quiet, "no progress, warnings or summary on standard error");
}

int TRenderCommand::Run() {
  TRenderOptions& o = FOptions;
  for (const std::string& text : FRaw.Datasets)
    o.Datasets.push_back(SplitAssignment("--dataset", text));
  for (const std::string& text : FRaw.Values) {
    const auto [name, value] = SplitAssignment("--set", text);
    o.Values.push_back(Trim(name) + "=" + value);
  }
  if (FCommand->count("--prefix"))
    o.Prefix = FRaw.Prefix;
  if (FCommand->count("--postfix"))
    o.Postfix = FRaw.Postfix;
  if (FCommand->count("--steps"))
    o.Steps = FRaw.Steps;
  o.Unfilled = FRaw.Unfilled == "blank" ? TUnfilled::Blank : TUnfilled::Keep;
  return RunRender(o);
}

}  // namespace merivo::cli
