/*
 * Declares the options of the inspect command and runs it: the template is made available as a
 * file, InspectTemplate gathers its findings, and these go to standard output as text or JSON.
 * Define must come before Run, because parsing the command line fills the fields that Run reads.
 * The exit status depends on whether the findings list problems, not on the output form.
 */
#include <merivo/cli/InspectCommand.h>

#include <cstdio>

#include <merivo/api/StandardStreams.h>
#include <merivo/cli/InspectOutput.h>
#include <merivo/cli/RunFolder.h>
#include <merivo/framework/SignalCleanup.h>
#include <merivo/wordproc/docx/DocxFiles.h>

namespace merivo::cli {

namespace {

// Of the statuses named here, Run returns 0 and 3 itself; failures leave it as exceptions.
const char* const kInspectFooter =
    R"(Lists per story (body, text boxes, headers and footers, notes, comments, document
properties) the tags with their counts, picture placeholders, table markers, template
tables with their cells, conditions and running numbers; then the data pool's entries,
the datasets the template expects (to bind with 'merivo render --dataset') and its
problems: a tag prefix without its postfix on its line, a pattern that is neither a
number nor a date pattern, a %IF without %THEN or %ENDIF, a data pool or pool entry
without its end, a pool entry that uses a later entry. The template is read as a run
reads it; nothing is bound, no database opened, nothing run.

Example:
  merivo inspect invoice.docx --json

Exit status: 0 no problems; 1 the template cannot be read; 2 wrong usage; 3 problems
found (listed).)";

}  // namespace

void TInspectCommand::Define(CLI::App& inspect) {
  // The options are bound to the fields by reference, so this object must outlive the parsing; an
  // option not given leaves its field at the default.
  inspect.footer(kInspectFooter);
  inspect
      .add_option("TEMPLATE", FTemplateFile,
                  "the Word template (.docx; .doc, .rtf and .odt through LibreOffice); - reads "
                  "it from standard input")
      ->required();
  inspect.add_option("--prefix", FPrefix, "the mark that opens a tag (default \"<#\")")
      ->type_name("TEXT");
  inspect.add_option("--postfix", FPostfix, "the mark that closes a tag (default \">\")")
      ->type_name("TEXT");
  inspect.add_flag("--json", FJson, "one JSON object: stories, datasets, pool and problems");
}

int TInspectCommand::Run() {
  InstallSignalCleanup();
  wordproc::RegisterDocxWordApplication();
  TWRMarks marks;
  marks.Prefix = FPrefix;
  marks.Postfix = FPostfix;
  // Has to live until InspectTemplate is done, since a template from standard input is read from a
  // file in it.
  const TRunFolder folder;
  const std::string templateFile = TemplateFileFor(FTemplateFile, folder.Path());
  const TTemplateFindings findings = NamingInput(
      templateFile, FTemplateFile, [&] { return InspectTemplate(templateFile, marks); });
  const std::string out = FJson ? FindingsJson(findings) : FindingsText(findings);
  std::fwrite(out.data(), 1, out.size(), stdout);
  // Problems change the status only after the whole output is written.
  return findings.Problems.empty() ? 0 : 3;
}

}  // namespace merivo::cli
