#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "cli/ErrorText.h"
#include "cli/Render.h"
#include "cli/RenderOptions.h"

namespace {

using merivo::cli::EUsageError;
using merivo::cli::TRenderOptions;
using merivo::cli::TUnfilled;

// Declares the options of `merivo render`; values that need checking land in raw.
struct TRawRenderArgs {
  std::vector<std::string> Datasets;
  std::vector<std::string> Values;
  std::string Prefix;
  std::string Postfix;
  std::string Steps;
  std::string Unfilled = "keep";
};

void DefineRender(CLI::App& render, TRenderOptions& o, TRawRenderArgs& raw) {
  render.add_option("TEMPLATE", o.TemplateFile,
                    "the Word template (.docx; .doc, .rtf and .odt through LibreOffice)");
  render
      .add_option("-o,--output", o.OutputFile,
                  "save the report (.docx; .pdf and .odt through LibreOffice)")
      ->type_name("FILE");
  render
      .add_option(
          "--db", o.DatabaseFile,
          "SQLite database for --dataset and for the template's data pool (opened read-only)")
      ->type_name("FILE");
  render
      .add_option("--dataset", raw.Datasets,
                  "bind the rows of SQL under NAME (repeatable, order kept)")
      ->type_name("NAME=SQL");
  render.add_option("--set", raw.Values, "a custom value (repeatable, order kept)")
      ->type_name("NAME=VALUE");
  render
      .add_option("--values", o.ValuesFile,
                  "custom values, one NAME=VALUE line each, taken before the --set ones")
      ->type_name("FILE");
  render.add_option("--prefix", raw.Prefix, "the mark that opens a tag (default \"<#\")")
      ->type_name("TEXT");
  render.add_option("--postfix", raw.Postfix, "the mark that closes a tag (default \">\")")
      ->type_name("TEXT");
  render
      .add_option(
          "--steps", raw.Steps,
          "comma-separated, of: values,datasets,tables,pool,conditions,numbers,tags (default all)")
      ->type_name("LIST");
  render.add_flag("--no-auto-tables", o.NoAutoTables, "leave free-standing table markers as text");
  render.add_flag("--plain-captions", o.PlainCaptions, "caption rows of pasted tables not bold");
  render
      .add_option("--unfilled", raw.Unfilled,
                  "what becomes of tags no step filled: keep (as written, the default) or blank")
      ->check(CLI::IsMember({"keep", "blank"}));
  render.add_flag("--strict", o.Strict, "exit with status 3 when any tag was left unfilled");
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
  render.add_flag("-q,--quiet", o.Quiet, "no progress or summary on standard error");
}

void Complete(const CLI::App& render, TRenderOptions& o, const TRawRenderArgs& raw) {
  for (const std::string& text : raw.Datasets) {
    o.Datasets.push_back(merivo::cli::SplitAssignment("--dataset", text));
  }
  for (const std::string& text : raw.Values) {
    merivo::cli::SplitAssignment("--set", text);
    o.Values.push_back(text);
  }
  if (render.count("--prefix"))
    o.Prefix = raw.Prefix;
  if (render.count("--postfix"))
    o.Postfix = raw.Postfix;
  if (render.count("--steps"))
    o.Steps = raw.Steps;
  o.Unfilled = raw.Unfilled == "blank" ? TUnfilled::Blank : TUnfilled::Keep;
}

// Hands `merivo packages` to the design-time loader installed beside this program.
int RunPackages(const char* self, const std::vector<std::string>& files) {
  const std::string loader =
      (std::filesystem::path(self).parent_path() / "merivo-packages").string();
  std::vector<char*> args{const_cast<char*>(loader.c_str())};
  for (const std::string& file : files)
    args.push_back(const_cast<char*>(file.c_str()));
  args.push_back(nullptr);
  execv(loader.c_str(), args.data());
  std::fprintf(stderr, "merivo: cannot start the package loader %s\n", loader.c_str());
  return 1;
}

int UsageError(const std::string& message, const std::string& command) {
  std::fprintf(stderr, "merivo: %s\nRun 'merivo %s--help' for more information.\n", message.c_str(),
               command.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Merivo fills Word templates with data and saves, prints or shows the report.",
               "merivo"};
  app.set_version_flag("--version", std::string("merivo ") + MERIVO_VERSION);
  app.require_subcommand(1);

  TRenderOptions options;
  TRawRenderArgs raw;
  CLI::App* render = app.add_subcommand("render", "make a report from a template");
  DefineRender(*render, options, raw);

  std::vector<std::string> packageFiles;
  CLI::App* packages =
      app.add_subcommand("packages", "load component packages and show what they register");
  packages->add_option("FILE", packageFiles, "a component package (shared library)")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return UsageError(e.what(), render->parsed() ? "render " : "");
  }

  if (packages->parsed())
    return RunPackages(argv[0], packageFiles);
  try {
    Complete(*render, options, raw);
    return merivo::cli::RunRender(options);
  } catch (const EUsageError& e) {
    return UsageError(e.what(), "render ");
  } catch (const std::exception& e) {
    const std::string doing =
        "making the report" + (options.TemplateFile.empty() ? "" : " from " + options.TemplateFile);
    std::fprintf(stderr, "merivo: %s\n", merivo::cli::ErrorText(e, doing).c_str());
    return 1;
  }
}
