/*
 * Turns the command line of merivo render into a TRenderOptions and passes it to RunRender. Define
 * binds options to members, so parsing writes straight into them, and it has to come before Run,
 * which dereferences the command pointer kept there. Run completes the shared report options first
 * and then returns the exit status of the render. Exceptions from either step go through to the
 * caller.
 */
#include <merivo/cli/RenderCommand.h>

#include <merivo/cli/Render.h>
#include <merivo/cli/UsageLine.h>

namespace merivo::cli {

namespace {

// A raw string, so quotes, line breaks and the backslash at the end of an example line reach the
// help as typed; the columns are aligned by hand.
const char* const kRenderFooter =
    R"(Tags (marks "<#" and ">" unless --prefix and --postfix change them):
  <#NAME>                 a custom value from --set, --values or --data
  <#DATASET.FIELD>        a field of the current record of a --dataset, or of an object
                          or array of --data
  <#NAME:#,##0.00>  <#DATASET.FIELD:dd.mm.yyyy>
                          the same through a number or a date pattern
  <#image:NAME>           a picture: NAME (a value or DATASET.FIELD) gives a PNG, JPEG or
                          GIF file from the template's folder, the current one or an
                          --image-dir, or a BLOB; also as a picture's alternative text
  <#qr:NAME>              a QR code of the value, 2.5 cm wide; also as a picture's
                          alternative text
  <#link:NAME>            a hyperlink to the value (http, https or mailto); a template's
                          hyperlink whose address is <#NAME> gets the value as its address
  <#html:NAME>  <#md:NAME>
                          the value read as HTML or Markdown: paragraphs, bold, italic,
                          lists, headings, links, tables
  <#table:DATASET>        a table of the dataset's rows, or the template table it heads
  <#each:DATASET> ... <#end:DATASET>
                          what stands between them once per record: running text,
                          paragraphs, or table rows; nested to any depth
  <DataPool><DS:NAME>SELECT ...</DS></DataPool>
                          queries whose first record fills <#NAME.FIELD>
  %IF n%THEN yes%ELSE no%ENDIF
                          the then-part when n is above 0, else the else-part
  %N1S  %N1+  %N1         running numbers: start at 1, count up, repeat
A --set value wins over the same name in --values, which wins over --data, which wins
over a --form's values; of two --set of one name the later wins. Without --db, SQL runs
on the objects and arrays of --data as tables (columns _row, and _parent in a nested
one's table).

Example:
  merivo render invoice.docx -o invoice.pdf --db shop.db --set InvoiceNo=1001 \
    --dataset "CUSTOMER=SELECT * FROM customers WHERE id = 1"
  merivo render - -o - --format pdf --set InvoiceNo=1001 < invoice.docx > invoice.pdf

Problems the run meets (a condition that does not parse, a dataset that is not
bound, ...) are warnings on standard error; 'merivo inspect' shows what a template needs.

Exit status: 0 done; 1 failure (OUT not created or changed); 2 wrong usage;
3 with --strict when tags were left unfilled or the run met problems (OUT written).)";

}  // namespace

void TRenderCommand::Define(CLI::App& render) {
  FCommand = &render;
  TRenderOptions& o = FOptions;
  render.footer(kRenderFooter);
  SetUsageLine(render, "merivo render TEMPLATE -o OUT [OPTIONS]");
  // Not marked as required for the parser, because a form may name the template. When neither
  // does, RunRender raises the EUsageError after the form has been read.
  render.add_option("TEMPLATE", o.TemplateFile,
                    "the Word template (.docx; .doc, .rtf and .odt through LibreOffice); - reads "
                    "it from standard input; required unless --form names one");
  render
      .add_option("-o,--output", o.OutputFile,
                  "save the report: .docx or .doc (Word), .pdf or .odt (through LibreOffice); "
                  "- writes it to standard output (not a terminal) in the --format")
      ->type_name("FILE");
  // The check is case-sensitive: pdf passes, PDF is refused while parsing. Left empty, the format
  // counts as docx for standard output; beside a file name it has to match the extension, so pdf
  // with -o a.docx is a usage error.
  render
      .add_option("--format", o.Format,
                  "the format of the report where no file name gives one (-o -): docx (the "
                  "default), doc, pdf or odt")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"docx", "doc", "pdf", "odt"}));
  // Some of these options are held in FArgs as raw text and reach FOptions only through Finish.
  FArgs.Define(render, o);
  render.add_flag("--force", o.Force, "replace OUT without asking");
  render.add_flag("--print", o.PrintReport, "print the report");
  render.add_flag("--show", o.ShowReport, "open the report in the viewer");
  // RunRender returns once the form is written, before any output is made; together with --data it
  // is a usage error.
  render
      .add_option("--save-form", o.SaveFormFile,
                  "write the definition given by the options to a form file and exit")
      ->type_name("FILE");
}

int TRenderCommand::Run() {
  // Has to precede RunRender, which sees only FOptions and not the text still held in FArgs.
  FArgs.Finish(*FCommand, FOptions);
  return RunRender(FOptions);
}

}  // namespace merivo::cli
