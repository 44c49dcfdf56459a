/*
 * Answers HTTP requests with reports made from the templates of one folder, converted to PDF or
 * ODT where the request asks for it. The constructor checks the options, starts the converter pool
 * and has Route register the handlers; Bind has to succeed before Run. A request passes the
 * pre-routing handler (length and token), its own handler and then the logger, with a thread-local
 * note carrying its start time and format between them. Render holds a TWorkerSlot while a report
 * is made and converted; reports in work and waiting requests are counted under FMutex. Fail
 * builds the JSON body of the error answers.
 */
#include <merivo/serve/Service.h>

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include <merivo/api/ReportRun.h>
#include <merivo/batch/Worker.h>
#include <merivo/cli/InspectOutput.h>
#include <merivo/cli/Messages.h>
#include <merivo/framework/SystemCalls.h>
#include <merivo/inspect/Inspection.h>
#include <merivo/wordproc/docx/Office.h>

namespace merivo::serve {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Connections beyond the workers and the queue: health, readiness and metrics.
constexpr int kSpareConnections = 8;

struct TFormat {
  const char* Name;
  const char* ContentType;
};

constexpr TFormat kFormats[] = {
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"pdf", "application/pdf"},
    {"odt", "application/vnd.oasis.opendocument.text"},
};

// When the calling thread's request came, and the format it asked for, for the access
// log and the metrics (a request is answered on one thread).
struct TRequestNote {
  std::chrono::steady_clock::time_point Start;
  std::string Format;
};

TRequestNote& Note() {
  thread_local TRequestNote note;
  return note;
}

bool Loopback(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// HOST:PORT, the host of an IPv6 address in brackets.
void SplitListen(const std::string& listen, std::string& host, int& port) {
  // The last colon divides host and port, since an IPv6 host has colons of its own: "[::1]:8080"
  // gives "::1" and 8080.
  const size_t colon = listen.rfind(':');
  const std::string portText = colon == std::string::npos ? "" : listen.substr(colon + 1);
  host = colon == std::string::npos ? "" : listen.substr(0, colon);
  if (host.size() > 1 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  // The order matters: at most five characters, all of them digits, keep std::stoi from throwing,
  // so "70000" gets as far as the range check and fails there. Port 0 passes, and Bind then picks
  // a free one.
  if (host.empty() || portText.empty() || portText.size() > 5 ||
      portText.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(portText) > 65535) {
    throw EUsageError("--listen needs HOST:PORT (such as 127.0.0.1:8080), not \"" + listen + "\"");
  }
  port = std::stoi(portText);
}

std::string ReadToken(const std::string& file) {
  std::ifstream in(file);
  std::string token;
  if (!in || !std::getline(in, token))
    throw Exception("Cannot read the token from " + file);
  // Strips what an editor may leave at the end of the line, such as the "\r" of a CRLF file;
  // blanks at the front stay part of the token.
  while (!token.empty() && (token.back() == '\r' || token.back() == ' ' || token.back() == '\t'))
    token.pop_back();
  // An empty token must not get through: Authorized takes an empty FToken to mean that no token is
  // asked for.
  if (token.empty())
    throw Exception(file + " holds no token on its first line");
  return token;
}

// Compares in time that does not depend on where the texts differ.
bool SameSecret(const std::string& given, const std::string& secret) {
  // The lengths are compared here because the loop wraps round the secret: "abab" against "ab"
  // differs in no character, only in size. The secret must not be empty, as the index is taken
  // modulo its size; Authorized returns before the call in that case.
  unsigned char differ = given.size() != secret.size();
  for (size_t i = 0; i < given.size(); ++i)
    differ |= static_cast<unsigned char>(given[i] ^ secret[i % secret.size()]);
  return differ == 0;
}

// Names match exactly, so "PDF" finds nothing. The pointer leads into kFormats and stays valid for
// the life of the program.
const TFormat* FindFormat(const std::string& name) {
  for (const TFormat& format : kFormats) {
    if (name == format.Name)
      return &format;
  }
  return nullptr;
}

// The name of a template in a request's path: what follows prefix, undecoded, so that an
// encoded "/" cannot pass for one of a sub-folder; empty when it holds one, or an encoded
// backslash or NUL.
std::string TemplateName(const httplib::Request& request, const std::string& prefix) {
  std::string target = request.target.substr(0, request.target.find('?'));
  if (target.rfind(prefix, 0) != 0)
    return "";
  target = target.substr(prefix.size());
  const std::string lower = LowerCase(target);
  for (const char* encoded : {"%2f", "%5c", "%00"}) {
    if (lower.find(encoded) != std::string::npos)
      return "";
  }
  // Decoded once, and with false a "+" stays a plus: "/v1/render/sub/offer%20one?format=pdf" gives
  // "sub/offer one".
  return httplib::detail::decode_url(target, false);
}

// A file name as a quoted header value takes it: printable ASCII without quotes and
// backslashes, anything else "_".
std::string HeaderSafe(std::string name) {
  for (char& c : name) {
    // Bytes are replaced one by one, so a letter of two UTF-8 bytes becomes "__". Where char is
    // signed such bytes are negative and meet c < 32, otherwise c > 126.
    if (c < 32 || c > 126 || c == '"' || c == '\\')
      c = '_';
  }
  return name;
}

}  // namespace

// A worker taken for one report, given back when it goes.
class TService::TWorkerSlot {
 public:
  explicit TWorkerSlot(TService& service) : FService(service) {}
  ~TWorkerSlot() {
    // A slot whose Take failed was never counted in FBusy, so it must not count down.
    if (!FTaken)
      return;
    {
      std::lock_guard lock(FService.FMutex);
      --FService.FBusy;
    }
    FService.FFreed.notify_one();
  }
  // 503 when the queue is full; false when deadline passes first.
  bool Take(TClock::time_point deadline, bool& full) {
    std::unique_lock lock(FService.FMutex);
    const int workers = FService.FOptions.Workers;
    // With 4 workers and a queue of 256, a request is turned away when 4 reports are in work and
    // 256 requests wait. With a queue of 0 nobody waits: a request gets a free worker or 503.
    full = FService.FBusy >= workers && FService.FWaiting >= FService.FOptions.Queue;
    if (full)
      return false;
    ++FService.FWaiting;
    // The condition is tested before any waiting, so a free worker is taken at once, even after
    // the deadline. The lock is held again on return, which lets FWaiting and FBusy change
    // together, whether the wait ended with a worker or in a timeout.
    const bool free =
        FService.FFreed.wait_until(lock, deadline, [&] { return FService.FBusy < workers; });
    --FService.FWaiting;
    if (!free)
      return false;
    ++FService.FBusy;
    FTaken = true;
    return true;
  }

 private:
  TService& FService;
  bool FTaken = false;
};

TService::TService(const TServeOptions& options)
    : FOptions(options), FTemplates(options.TemplateFolder) {
  SplitListen(options.Listen, FHost, FPort);
  if (!options.TokenFile.empty())
    FToken = ReadToken(options.TokenFile);
  else if (!Loopback(FHost))
    throw EUsageError("listening on " + options.Listen +
                      ", which other machines can reach, needs --token-file");
  // hardware_concurrency may return 0 when the number is unknown; at least one worker is needed,
  // or Take would find none free.
  if (FOptions.Workers <= 0)
    FOptions.Workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  batch::TConverterSettings office;
  office.Instances = FOptions.OfficeWorkers;
  office.TimeLimit = wordproc::OfficeSettings().OfficeTimeLimit;
  FOffice = std::make_unique<batch::TConverterPool>(office);
  FServer = std::make_unique<httplib::Server>();
  // A connection occupies a pool thread while it is served, also while its request waits for a
  // worker. With 4 workers and a queue of 256 this makes 268 threads, so that 8 are left for the
  // probes when the queue is full.
  const int threads = FOptions.Workers + FOptions.Queue + kSpareConnections;
  FServer->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  FServer->set_tcp_nodelay(true);
  FServer->set_keep_alive_max_count(1000);
  FServer->set_read_timeout(std::chrono::seconds(30));
  FServer->set_write_timeout(std::chrono::seconds(30));
  // Bodies up to four times the limit are read and answered 413; longer ones are refused
  // before they are read, and the connection closed.
  FServer->set_payload_max_length(static_cast<size_t>(FOptions.MaxBody) * 4);
  Route();
}

// Defined here, where httplib::Server is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
TService::~TService() = default;

int TService::Bind() {
  // bind_to_any_port returns the port chosen, or a negative number on failure; FPort then holds
  // the real port for the caller.
  if (FPort == 0) {
    FPort = FServer->bind_to_any_port(FHost);
    if (FPort < 0)
      throw Exception("Cannot listen on " + FOptions.Listen);
  } else if (!FServer->bind_to_port(FHost, FPort)) {
    throw Exception("Cannot listen on " + FOptions.Listen + ": " + std::strerror(errno));
  }
  return FPort;
}

void TService::Run() {
  FServer->listen_after_bind();
}

bool TService::Stop() {
  // Set even when the server does not listen yet, so /readyz turns to 503 from the first call on.
  // FStopped is set only once the server was really told to stop: after false, a later call can
  // still do it, and after true, further calls change nothing.
  FStopping = true;
  if (!FStopped && FServer->is_running()) {
    FServer->stop();
    FStopped = true;
  }
  return FStopped;
}

bool TService::Authorized(const httplib::Request& request) const {
  if (FToken.empty())
    return true;
  const std::string given = request.get_header_value("Authorization");
  const std::string scheme = "Bearer ";
  // The size test comes first, so "Bearer " with nothing behind it is refused and both substr
  // calls stay within the text.
  return given.size() > scheme.size() && SameText(given.substr(0, scheme.size()), scheme) &&
         SameSecret(given.substr(scheme.size()), FToken);
}

std::string TService::Shown(const std::string& message) const {
  std::string shown = message;
  for (const std::string& folder :
       {FTemplates.Path() + "/", GetTempPath() + "/", batch::TWorker::TempParent() + "/"}) {
    // The search goes on from the same position, because erasing moves the rest of the text there.
    // With the templates in /srv/t, "cannot read /srv/t/sub/a.docx" becomes "cannot read
    // sub/a.docx".
    for (size_t at = shown.find(folder); at != std::string::npos; at = shown.find(folder, at))
      shown.erase(at, folder.size());
  }
  return shown;
}

void TService::Fail(httplib::Response& response, int status, const std::string& message,
                    const TReport& report) {
  response.status = status;
  const json body = {
      {"error", message}, {"unfilled", report.Unfilled}, {"problems", report.Problems}};
  // Text of the data that is no UTF-8 shows as U+FFFD rather than failing the answer.
  response.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace) + "\n",
                       "application/json");
}

void TService::Route() {
  httplib::Server& server = *FServer;
  server.set_pre_routing_handler([this](const httplib::Request& request,
                                        httplib::Response& response) {
    // A pool thread serves one request after another, so the note starts afresh here; otherwise
    // the format of an earlier report would be counted for this request.
    Note() = {TClock::now(), ""};
    // A body this long is not read at all; the connection goes with the answer.
    const std::string length = request.get_header_value("Content-Length");
    // With the default limit of 16 MiB, a length of 67108864 (64 MiB) still passes and one byte
    // more is refused. A number too large for strtoull comes back as its maximum and is refused
    // too.
    if (!length.empty() &&
        std::strtoull(length.c_str(), nullptr, 10) > static_cast<uint64_t>(FOptions.MaxBody) * 4) {
      Fail(response, 413, "the body is longer than " + std::to_string(FOptions.MaxBody) + " bytes");
      response.set_header("Connection", "close");
      return httplib::Server::HandlerResponse::Handled;
    }
    // The two probes work without a token; /metrics and everything under /v1 need it where one is
    // set.
    const bool open = request.path == "/healthz" || request.path == "/readyz";
    if (!open && !Authorized(request)) {
      response.set_header("WWW-Authenticate", "Bearer");
      Fail(response, 401, "a valid Authorization: Bearer token is needed");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.Get("/healthz", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("ok\n", "text/plain");
  });
  server.Get("/readyz", [this](const httplib::Request&, httplib::Response& response) {
    const bool ready = !FStopping && FOffice->Ready();
    response.status = ready ? 200 : 503;
    response.set_content(ready ? "ready\n" : "not ready\n", "text/plain");
  });
  server.Get("/metrics", [this](const httplib::Request&, httplib::Response& response) {
    int busy = 0;
    {
      // Only the count is copied under the lock, so building the text does not hold up requests
      // that take or give back a worker.
      std::lock_guard lock(FMutex);
      busy = FBusy;
    }
    response.set_content(
        FMetrics.Text(busy, FOffice->Busy(), FOffice->Restarts(), FOffice->Ready()),
        "text/plain; version=0.0.4");
  });
  server.Get("/v1/templates",
             [this](const httplib::Request&, httplib::Response& response) { Templates(response); });
  server.Get("/v1/templates/.+",
             [this](const httplib::Request& request, httplib::Response& response) {
               Inspect(request, response);
             });
  server.Post("/v1/render/.+", [this](const httplib::Request& request,
                                      httplib::Response& response) { Render(request, response); });
  server.set_error_handler([this](const httplib::Request&, httplib::Response& response) {
    // Answers that already have a body, from Fail or from /readyz, are left as they are; this
    // fills in those httplib makes itself, such as 404 for a path without a handler.
    if (!response.body.empty())
      return;
    if (response.status == 413)
      Fail(response, 413, "the body is longer than " + std::to_string(FOptions.MaxBody) + " bytes");
    else if (response.status == 404)
      Fail(response, 404, "no such resource");
    else
      Fail(response, response.status, "the request could not be served");
  });
  server.set_exception_handler(
      [this](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        Fail(response, 500, "the request could not be served");
      });
  server.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
    const double seconds = std::chrono::duration<double>(TClock::now() - Note().Start).count();
    // Counted before the test for Quiet, which silences the log line but not the metrics.
    FMetrics.Count(response.status, Note().Format, seconds);
    if (FOptions.Quiet)
      return;
    char timing[32];
    std::snprintf(timing, sizeof timing, "%.3f", seconds);
    // The line goes out in one call, so that lines of requests answered at the same time do not
    // mix: "POST /v1/render/offer 200 18432 0.215". The path is decoded and may contain line
    // breaks, hence OnOneLine.
    std::fputs((request.method + " " + cli::OnOneLine(request.path) + " " +
                std::to_string(response.status) + " " + std::to_string(response.body.size()) + " " +
                timing + "\n")
                   .c_str(),
               stderr);
  });
}

void TService::Templates(httplib::Response& response) {
  response.set_content(
      json(FTemplates.Names()).dump(-1, ' ', false, json::error_handler_t::replace) + "\n",
      "application/json");
}

void TService::Inspect(const httplib::Request& request, httplib::Response& response) {
  const std::optional<std::string> file = FTemplates.Find(TemplateName(request, "/v1/templates/"));
  if (!file)
    return Fail(response, 404, "no such template");
  try {
    // The marks of the template's report definition, where it has one.
    TRenderOptions definition;
    definition.FormFile = FTemplates.FormOf(*file).value_or("");
    // Must outlive marks, which may refer into its report. An inspection takes no worker slot, so
    // it neither waits for reports nor counts as one.
    const TReportRun run(definition);
    const TWRMarks& marks = run.Report().Marks();
    response.set_content(cli::FindingsJson(InspectTemplate(*file, marks)), "application/json");
  } catch (const std::exception& e) {
    Fail(response, 500, Shown(e.what()));
  }
}

void TService::Render(const httplib::Request& request, httplib::Response& response) {
  // Counted from the arrival of the request, not from the start of the work: with a limit of 120
  // seconds, a request that waited 30 for a worker has 90 left for its report and conversion.
  const auto deadline = Note().Start + std::chrono::seconds(FOptions.RequestTimeLimit);
  const std::string name = TemplateName(request, "/v1/render/");
  const std::optional<std::string> file = FTemplates.Find(name);
  if (!file)
    return Fail(response, 404, "no such template");
  const std::string formatName =
      request.has_param("format") ? request.get_param_value("format") : "docx";
  const TFormat* format = FindFormat(formatName);
  if (!format)
    return Fail(response, 400, "format must be docx, pdf or odt");
  // Set only after the name is known to be one of kFormats, so the metrics never see free text
  // from a request.
  Note().Format = format->Name;
  const std::string strictText = request.get_param_value("strict");
  if (!strictText.empty() && strictText != "0" && strictText != "1")
    return Fail(response, 400, "strict must be 0 or 1");
  // Bodies between the limit and four times the limit get as far as this: at 16 MiB, one of 20 MiB
  // is read and then refused.
  if (request.body.size() > static_cast<size_t>(FOptions.MaxBody))
    return Fail(response, 413,
                "the body is longer than " + std::to_string(FOptions.MaxBody) + " bytes");

  // Taken after the checks above, so a request that is wrong anyway never waits or occupies a
  // worker. The slot is given back when Render returns by whichever way, and so covers the
  // conversion too.
  TWorkerSlot worker(*this);
  bool full = false;
  if (!worker.Take(deadline, full)) {
    if (full) {
      response.set_header("Retry-After", "1");
      return Fail(response, 503, "every worker is busy and the queue is full");
    }
    return Fail(response, 504, "no worker was free within the request's time limit");
  }
  // Declared outside the try so the handlers can send its findings: still empty when MakeReport
  // threw, filled when the conversion did.
  TReport report;
  try {
    // The copies of the template and the report live for one request: in memory where the
    // system has a memory file system, as a batch's do.
    wordproc::TTempFolder folder(batch::TWorker::TempParent());
    report = MakeReport({*file, FTemplates.FormOf(*file), request.body, deadline}, FOptions,
                        folder.Path());
    if (TClock::now() >= deadline)
      return Fail(response, 504, "the report took longer than the request's time limit", report);
    // Tested before the conversion, so no LibreOffice process is occupied with a report that is
    // refused.
    if (strictText == "1" && (!report.Unfilled.empty() || !report.Problems.empty()))
      return Fail(response, 422, "tags were left unfilled or the report met problems", report);
    if (std::string(format->Name) != "docx") {
      report.Document = FOffice->Convert(report.Document, format->Name,
                                         fs::path(*file).filename().string(), deadline);
    }
  } catch (const EBadRequest& e) {
    // The first handler that fits is taken, so the special exceptions stand before Exception;
    // behind it, one derived from it would be answered as 500.
    return Fail(response, 400, e.what());
  } catch (const batch::EConversionTimeLimit& e) {
    return Fail(response, 504, Shown(e.what()), report);
  } catch (const Exception& e) {
    // A query the time limit stopped fails the report once the request is past its own.
    if (TClock::now() >= deadline)
      return Fail(response, 504, Shown(e.what()), report);
    return Fail(response, 500, Shown(e.what()), report);
  } catch (const std::exception& e) {
    // The text of an unexpected exception goes to the service's own output only; the client gets a
    // general message.
    if (!FOptions.Quiet)
      cli::PrintMessage("report of " + name + " failed: " + e.what());
    return Fail(response, 500, "the report could not be made", report);
  }
  // Without strict=1, a report with unfilled tags or problems is still answered 200; these two
  // counts are how the client learns of them.
  response.set_header("X-Merivo-Unfilled", std::to_string(report.Unfilled.size()));
  response.set_header("X-Merivo-Problems", std::to_string(report.Problems.size()));
  response.set_header("Content-Disposition", "attachment; filename=\"" +
                                                 HeaderSafe(fs::path(*file).stem().string()) + "." +
                                                 format->Name + "\"");
  response.set_content(std::move(report.Document), format->ContentType);
}

}  // namespace merivo::serve
