/*
 * Turns the command line into the service's options, runs the service and maps the outcome to an
 * exit code. Define ties each option to a variable of main, and parsing fills them. Three values
 * pass through plain variables first, because main has to check them, convert them or see whether
 * they were given before they enter the options. After that, control stays in RunServe until the
 * service ends. Unusable options give exit code 2, other failures 1.
 */
#include <CLI/CLI.hpp>

#include <merivo/api/ErrorText.h>
#include <merivo/cli/Messages.h>
#include <merivo/datasets/Connection.h>
#include <merivo/datasets/SQLiteConnection.h>
#include <merivo/framework/FormatSettings.h>
#include <merivo/serve/Serve.h>
#include <merivo/wordproc/docx/Warnings.h>

// merivo-serve [options]: the HTTP service behind `merivo serve`, a program of its own so
// that the other commands do not load the HTTP library and what it needs at each start.

namespace merivo::serve {

namespace {

// The raw string is shown with its line breaks and indentation as typed here. The first closing
// parenthesis followed directly by a double quote ends it, so the help text must not contain that
// pair.
const char* const kServeFooter =
    R"(API (JSON errors: {"error": "...", "unfilled": [...], "problems": [...]}):
  POST /v1/render/NAME[?format=docx|pdf|odt][&strict=1]
                          the report of template NAME (sub-folders with "/", ".docx"
                          optional) for the JSON data of the body, as --data reads it:
                          its values are custom values and the parameters :NAME of the
                          queries of NAME.form, its objects and arrays datasets
  GET  /v1/templates      the template names;  GET /v1/templates/NAME  its inspection
  GET  /healthz           200 while serving;   GET /readyz  200 once LibreOffice answers
  GET  /metrics           Prometheus text
With --token-file, /v1/... and /metrics need "Authorization: Bearer TOKEN".
Statuses: 200, 400 bad JSON or parameters, 401, 404 no such template, 413 body too long,
422 strict and tags left or problems met, 503 busy (Retry-After), 504 time limit, 500.

Example:
  merivo serve --templates examples --db shop.db --listen 127.0.0.1:8080
  curl -d '{"InvoiceNo": 1001}' -o invoice.pdf \
    'http://127.0.0.1:8080/v1/render/invoice/invoice?format=pdf'

SIGTERM or SIGINT: stop accepting, answer the requests in flight (30 s at most), stop
LibreOffice, exit 0; a second signal stops at once.)";

// The options keep references to o and to the three separate variables and write to them only
// during parsing, so all of them must outlive the app's parse call.
void Define(CLI::App& serve, TServeOptions& o, std::string& unfilled, int& queryTimeLimit,
            std::string& locale) {
  serve.footer(kServeFooter);
  serve
      .add_option("--templates", o.TemplateFolder,
                  "the folder of the .docx templates served (with its sub-folders)")
      ->type_name("DIR")
      ->required();
  serve.add_option("--listen", o.Listen, "the address to listen on (default 127.0.0.1:8080)")
      ->type_name("HOST:PORT");
  // The command line wins over the environment variable, which is read only when the option is not
  // given.
  serve
      .add_option("--db", o.DatabaseFile,
                  "SQLite database file, or PostgreSQL connection string, for the queries of the "
                  "templates' form files and data pools (opened read-only); without it, the "
                  "environment variable MERIVO_DB")
      ->type_name("DB")
      ->envname("MERIVO_DB");
  serve
      .add_option("--token-file", o.TokenFile,
                  "clients must send the token of the file's first line as 'Authorization: "
                  "Bearer TOKEN'; needed to listen on an address other machines reach")
      ->type_name("FILE");
  serve.add_option("--workers", o.Workers, "reports made at once (default: one per processor)")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  serve
      .add_option("--office-workers", o.OfficeWorkers,
                  "LibreOffice processes kept running for PDF and ODT (default 2)")
      ->type_name("M")
      ->check(CLI::Range(1, 64));
  // Zero is allowed, unlike for the worker counts: then no request may wait.
  serve
      .add_option("--queue", o.Queue,
                  "requests that may wait for a worker; more are answered 503 (default 256)")
      ->type_name("N")
      ->check(CLI::Range(0, 100000));
  // The transform runs before the range check, so the limits apply to bytes, not to the text
  // typed: 16MiB becomes 16777216 and passes, while 2GiB exceeds the upper bound of 1 GiB
  // (1073741824) and is refused.
  serve
      .add_option("--max-body", o.MaxBody,
                  "the longest request body, with an optional unit (KiB, MiB); longer ones are "
                  "answered 413 (default 16MiB)")
      ->type_name("BYTES")
      ->transform(CLI::AsSizeValue(false))
      ->check(CLI::Range(int64_t{1}, int64_t{1} << 30));
  serve
      .add_option("--request-time-limit", o.RequestTimeLimit,
                  "the longest, in seconds, a request may take; then it is answered 504 and "
                  "its LibreOffice stopped (default 120)")
      ->type_name("S")
      ->check(CLI::Range(1, 86400));
  // Goes to a plain int, since the field in the options is optional and has to stay empty when
  // nothing is given; main copies it over.
  serve
      .add_option("--query-time-limit", queryTimeLimit,
                  "the longest, in seconds, each query may run (default 300, or the form's; "
                  "never beyond the request's time limit)")
      ->type_name("S")
      ->check(CLI::Range(1, TCustomConnection::kMaxQueryTimeLimit));
  serve
      .add_option("--image-dir", o.ImageDirs,
                  "a folder image files may also be read from (repeatable)")
      ->type_name("DIR");
  // Any other word is refused while parsing, so main needs to compare with "blank" alone.
  serve
      .add_option("--unfilled", unfilled,
                  "what becomes of tags no step filled: keep (the default) or blank")
      ->check(CLI::IsMember({"keep", "blank"}));
  serve
      .add_option("--pool-max-cells", o.PoolMaxCells,
                  "the most cells a data pool query may return (default 10000000)")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  serve
      .add_option("--pool-max-bytes", o.PoolMaxBytes,
                  "the most bytes a data pool query may return (default 256MiB)")
      ->type_name("SIZE")
      ->transform(CLI::AsSizeValue(false))
      ->check(CLI::PositiveNumber);
  serve
      .add_option("--locale", locale,
                  "write numbers and dates as the locale does (de-DE, fr_FR, en-US); 'merivo "
                  "locales' lists them (default: English notation)")
      ->type_name("NAME");
  serve.add_flag("-q,--quiet", o.Quiet, "no access log or warnings on standard error");
}

}  // namespace

}  // namespace merivo::serve

int main(int argc, char** argv) {
  // Reports on several threads at once do not queue on SQLite's memory count.
  merivo::StopSQLiteMemoryCount();
  using merivo::EUsageError;
  // Set before anything is parsed or started, so that warnings raised from then on are printed
  // with their prefix.
  merivo::wordproc::SetWarningHandler(
      [](const std::string& message) { merivo::cli::PrintMessage("warning: " + message); });
  CLI::App app{
      "Makes reports over HTTP: the templates of a folder filled with the JSON data of "
      "each request, as .docx, PDF or ODT.",
      "merivo serve"};
  merivo::serve::TServeOptions options;
  std::string unfilled = "keep";
  // This zero never reaches the service: the value is copied only when the option was given, and
  // the range check then makes it at least 1.
  int queryTimeLimit = 0;
  std::string locale;
  merivo::serve::Define(app, options, unfilled, queryTimeLimit, locale);
  // Prints the message and the hint, then hands back exit code 2; it does not end the program, so
  // each caller has to return its result.
  const auto usage = [](const std::string& message) {
    std::fprintf(stderr, "%sRun 'merivo serve --help' for more information.\n",
                 merivo::cli::MessageLine(message).c_str());
    return 2;
  };
  try {
    // The parser reports a request for help by an exception too. That type derives from
    // ParseError, so its handler must come first, or --help would end as a usage error with code
    // 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // Prints the help text and gives 0.
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return usage(e.what());
  }
  // An empty limit leaves a query bounded by the time its request has left. With 10 given and 90 s
  // left, a query gets 10 s; with 4 s left, the request's remaining time decides.
  if (app.count("--query-time-limit"))
    options.QueryTimeLimit = queryTimeLimit;
  // Checked here rather than in the parser, so an unknown name ends with a usage message before
  // the service starts.
  if (app.count("--locale")) {
    if (!merivo::IsKnownLocale(locale))
      return usage("unknown locale \"" + locale + "\" ('merivo locales' lists the known ones)");
    options.Locale = locale;
  }
  options.Unfilled = unfilled == "blank" ? merivo::TUnfilled::Blank : merivo::TUnfilled::Keep;
  // Options can also prove unusable only once the service starts; the first handler gives those
  // the same message form and code 2 as a parsing error, and must stay ahead of the general one,
  // which returns 1.
  try {
    return merivo::serve::RunServe(options);
  } catch (const EUsageError& e) {
    return usage(e.what());
  } catch (const std::exception& e) {
    merivo::cli::PrintMessage(merivo::ErrorText(e, "running the service"));
    return 1;
  }
}
