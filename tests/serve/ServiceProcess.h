#pragma once

#include <sys/types.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace merivo::test {

// `merivo serve` started by a test on a free port of the loopback, with a temporary
// folder of its own; what it writes to standard error is collected.
class TServiceProcess {
 public:
  // Starts it with args after "serve" (a --listen 127.0.0.1:0 is added unless args has
  // one) and waits until it listens; a failed test assertion when it does not. Its
  // temporary folder is tempFolder, or a new one that goes with the object.
  explicit TServiceProcess(const std::vector<std::string>& args,
                           const std::string& tempFolder = "");
  // Kills what is left of it.
  ~TServiceProcess();
  TServiceProcess(const TServiceProcess&) = delete;
  TServiceProcess& operator=(const TServiceProcess&) = delete;

  // http://127.0.0.1:PORT
  const std::string& Url() const { return FUrl; }
  pid_t Pid() const { return FPid; }
  // Its temporary folder.
  const std::string& TempFolder() const { return FTemp; }
  // What it wrote to standard error so far.
  std::string Log() const;
  // Waits, at most seconds, until what it wrote to standard error holds text.
  bool WaitLog(const std::string& text, int seconds) const;
  // Sends signal and waits until it ends: its exit status, or -1 when a signal ended it.
  int Stop(int signal);
  // Waits, at most seconds, until GET /readyz answers 200.
  bool WaitReady(int seconds) const;

 private:
  std::string FTemp;
  bool FOwnsTemp = false;
  pid_t FPid = -1;
  int FErr = -1;
  std::string FUrl;
  mutable std::mutex FMutex;
  std::string FLog;
  std::thread FReader;
};

struct THttpAnswer {
  long Status = 0;                             // 0 when no answer came
  std::map<std::string, std::string> Headers;  // names in lower case
  std::string Body;
};

// One HTTP request with libcurl: method, the URL, the body (sent when not empty or for
// POST) and "Name: value" headers.
THttpAnswer Http(const std::string& method, const std::string& url, const std::string& body = "",
                 const std::vector<std::string>& headers = {});

// Prometheus text: the value of the sample named exactly name ("merivo_workers_busy"), or
// -1 when there is none.
double Metric(const std::string& metrics, const std::string& name);

}  // namespace merivo::test
