/*
 * Runs the service as a child process for tests and speaks HTTP to it. The constructor forks the
 * child with its standard error on a pipe, takes the URL from the first line and then hands the
 * pipe to a reader thread. That thread appends to FLog under FMutex, and Log and WaitLog read it
 * under the same lock. Stop ends the child before it joins the thread, and the destructor goes
 * through Stop when the child has not been stopped yet. WaitReady polls with Http, which makes one
 * libcurl request per call.
 */
#include "ServiceProcess.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace merivo::test {

namespace {

// libcurl takes a return value other than the number of bytes offered as a write error and ends
// the transfer. A body may come in several pieces, hence the append.
size_t Collect(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// Gets one header line per call. "Content-Type: text/html\r\n" is stored as "content-type" with
// the value "text/html"; a status line such as "HTTP/1.1 200 OK" has no colon and is skipped. A
// header sent twice keeps its last value.
size_t CollectHeader(char* data, size_t size, size_t count, void* target) {
  const std::string line(data, size * count);
  const size_t colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of("\r\n") + 1);
    (*static_cast<std::map<std::string, std::string>*>(target))[name] = value;
  }
  return size * count;
}

}  // namespace

TServiceProcess::TServiceProcess(const std::vector<std::string>& args,
                                 const std::string& tempFolder)
    : FTemp(tempFolder), FOwnsTemp(tempFolder.empty()) {
  if (FOwnsTemp) {
    FTemp = (std::filesystem::temp_directory_path() /
             ("serve-test-" + std::to_string(::getpid()) + "-XXXXXX"))
                .string();
    // mkdtemp replaces the X's in place, so FTemp holds the real name afterwards.
    if (!::mkdtemp(FTemp.data())) {
      ADD_FAILURE() << "no temporary folder";
      return;
    }
  }
  std::vector<std::string> argv = {MERIVO_COMMAND, "serve"};
  argv.insert(argv.end(), args.begin(), args.end());
  if (std::find(args.begin(), args.end(), "--listen") == args.end())
    argv.insert(argv.end(), {"--listen", "127.0.0.1:0"});
  std::vector<std::string> env = {"TMPDIR=" + FTemp};
  for (char** e = environ; *e; ++e) {
    // The inherited TMPDIR is left out, so that the child sees just the one set above.
    if (std::string(*e).rfind("TMPDIR=", 0) != 0)
      env.emplace_back(*e);
  }
  // argp and envp point into the strings of argv and env, which must not change from here on. All
  // of it is built before the fork, so the child has nothing to allocate.
  std::vector<char*> argp;
  for (std::string& arg : argv)
    argp.push_back(arg.data());
  argp.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  int err[2];
  if (::pipe(err) != 0)
    return;
  FPid = ::fork();
  if (FPid == 0) {
    ::dup2(err[1], 2);
    ::close(err[0]);
    ::close(err[1]);
    ::execve(argp[0], argp.data(), envp.data());
    ::_exit(127);
  }
  ::close(err[1]);
  FErr = err[0];
  // The port comes in the first line.
  std::string first;
  char c = 0;
  // Reading byte by byte leaves everything after the newline in the pipe for the reader thread.
  // The loop also ends when the child dies, since the parent has closed its own write end.
  while (::read(FErr, &c, 1) == 1 && c != '\n')
    first += c;
  FLog = first + "\n";
  const std::string mark = "listening on ";
  const size_t at = first.find(mark);
  if (at == std::string::npos) {
    ADD_FAILURE() << "the service did not start: " << first;
    return;
  }
  FUrl = first.substr(at + mark.size(), first.find(' ', at + mark.size()) - at - mark.size());
  FReader = std::thread([this] {
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(FErr, buffer, sizeof buffer)) > 0) {
      // The lock is taken after read returns, so Log does not block while the service is silent.
      std::lock_guard lock(FMutex);
      FLog.append(buffer, static_cast<size_t>(n));
    }
  });
}

TServiceProcess::~TServiceProcess() {
  if (FPid > 0)
    Stop(SIGKILL);
  std::error_code ignored;
  if (FOwnsTemp)
    std::filesystem::remove_all(FTemp, ignored);
}

std::string TServiceProcess::Log() const {
  std::lock_guard lock(FMutex);
  return FLog;
}

bool TServiceProcess::WaitLog(const std::string& text, int seconds) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (Log().find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

int TServiceProcess::Stop(int signal) {
  if (FPid <= 0)
    return -1;
  ::kill(FPid, signal);
  int status = 0;
  while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
  }
  // Cleared so that a second Stop, or the destructor, does not signal a process ID that may belong
  // to another process by then.
  FPid = -1;
  if (FReader.joinable())
    FReader.join();
  ::close(FErr);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool TServiceProcess::WaitReady(int seconds) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Http("GET", FUrl + "/readyz").Status == 200)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

THttpAnswer Http(const std::string& method, const std::string& url, const std::string& body,
                 const std::vector<std::string>& headers) {
  THttpAnswer answer;
  CURL* curl = curl_easy_init();
  curl_slist* list = nullptr;
  for (const std::string& header : headers)
    list = curl_slist_append(list, header.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (method == "POST" || !body.empty()) {
    // libcurl does not copy these bytes; body has to stay alive until the request is done. The
    // explicit size lets it hold zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.Body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer.Headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 300L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // "..", "%2F" and the like reach the service as written.
  curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
  // A service that closes the connection before the body is sent has answered still.
  curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.Status);
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  return answer;
}

double Metric(const std::string& metrics, const std::string& name) {
  std::istringstream lines(metrics);
  for (std::string line; std::getline(lines, line);) {
    // The space makes the match exact: "jobs" does not find the line "jobs_total 3".
    if (line.rfind(name + " ", 0) == 0)
      return std::stod(line.substr(name.size() + 1));
  }
  return -1;
}

}  // namespace merivo::test
