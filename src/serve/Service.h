#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include <merivo/batch/ConverterPool.h>
#include <merivo/serve/Metrics.h>
#include <merivo/serve/ReportRequest.h>
#include <merivo/serve/ServeOptions.h>
#include <merivo/serve/TemplateFolder.h>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace merivo::serve {

// The HTTP service of `merivo serve`: reports of the templates of one folder for the
// JSON data of each request, as .docx, or as PDF and ODT on the LibreOffice processes
// of a converter pool; the list and inspection of the templates; health, readiness and
// metrics. Each report is made on its own thread, at most --workers at once, and at most
// --queue requests wait for one.
class TService {
 public:
  // Checks the options and starts LibreOffice in the background. EUsageError for options
  // that cannot be used (a reachable address without a token), Exception when the
  // folder or the token file cannot be read.
  explicit TService(const TServeOptions& options);
  ~TService();
  TService(const TService&) = delete;
  TService& operator=(const TService&) = delete;

  // Binds the listening address; the port (the one chosen for port 0). Exception saying
  // why it cannot.
  int Bind();
  // Answers requests until Stop; returns once the requests in flight are answered.
  void Run();
  // Stops accepting, from one thread at a time; Run returns after the requests in
  // flight. False while it does not listen yet: nothing stopped then.
  bool Stop();

 private:
  using TClock = std::chrono::steady_clock;
  class TWorkerSlot;

  void Route();
  bool Authorized(const httplib::Request& request) const;
  void Render(const httplib::Request& request, httplib::Response& response);
  void Inspect(const httplib::Request& request, httplib::Response& response);
  void Templates(httplib::Response& response);
  // The answer to a request that failed: status and the JSON error.
  void Fail(httplib::Response& response, int status, const std::string& message,
            const TReport& report = {});
  // A message of the report's without the service's own folders.
  std::string Shown(const std::string& message) const;

  TServeOptions FOptions;
  std::string FHost;
  int FPort = 0;
  std::string FToken;
  TTemplateFolder FTemplates;
  std::unique_ptr<batch::TConverterPool> FOffice;
  std::unique_ptr<httplib::Server> FServer;
  TMetrics FMetrics;
  std::atomic<bool> FStopping{false};
  bool FStopped = false;
  // The reports being made and the requests waiting for a worker.
  std::mutex FMutex;
  std::condition_variable FFreed;
  int FBusy = 0;
  int FWaiting = 0;
};

}  // namespace merivo::serve
