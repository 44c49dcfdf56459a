/*
 * Drives LibreOffice through a Python bridge process, with one line of JSON for each request and
 * each answer. The constructor writes the bridge's script into the instance's folder, starts it
 * and waits until it reports ready; Convert then sends a request and waits for its answer with
 * ReadLine. Whenever the exchange breaks down or passes its deadline, the processes are stopped,
 * because a late answer would be taken for that of the next request.
 */
#include <merivo/batch/OfficeInstance.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>

#include <merivo/batch/OfficeBridgeScript.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/wordproc/docx/AtomicFile.h>

namespace merivo::batch {

namespace {

// The end of what LibreOffice wrote, on one line.
std::string Tail(const std::string& text) {
  const size_t keep = 500;
  // Keeps the last 500 bytes: a text of 1200 bytes is taken from 700 on.
  std::string tail = text.size() > keep ? text.substr(text.size() - keep) : text;
  for (char& c : tail) {
    if (c == '\n' || c == '\r')
      c = ' ';
  }
  return Trim(tail);
}

// What a log file of the instance holds; empty when there is none.
std::string LogText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    // MSG_NOSIGNAL turns a bridge that has ended into an error here; without it, SIGPIPE could end
    // the whole program. A send may take only part of the text, hence the loop.
    const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

TOfficeInstance::TOfficeInstance(const std::string& program, const std::string& python,
                                 std::chrono::seconds startLimit) {
  const std::string script = Folder() + "/bridge.py";
  wordproc::WriteFileAtomically(script, OfficeBridgeScript());
  // -I: the bridge sees neither the user's Python packages nor PYTHON* variables.
  if (!wordproc::StartProcess(
          {python, "-I", script, program, Folder(), std::to_string(startLimit.count())},
          Folder() + "/bridge.log", FProcess)) {
    throw Exception("Cannot start LibreOffice: " + python +
                    " (Python with LibreOffice's bridge python3-uno) is not installed");
  }
  std::string line;
  // The bridge is given startLimit itself; the 5 s more let it report its own failure before this
  // side gives up.
  const bool answered = ReadLine(TClock::now() + startLimit + std::chrono::seconds(5), line);
  // Parsing without exceptions: an empty or broken line gives a value that is not an object, and
  // the tests below treat it as no proper answer.
  nlohmann::json message = nlohmann::json::parse(line, nullptr, false);
  if (answered && message.is_object() && message.value("ready", false))
    return;
  std::string said = answered && message.is_object() ? message.value("error", "") : "";
  if (said.empty()) {
    // Without an error text from the bridge, the message shows the raw line, or the time limit
    // when no line came.
    said = answered ? line : "no answer within " + std::to_string(startLimit.count()) + " s";
  }
  const std::string log =
      Tail(LogText(Folder() + "/office.log") + " " + LogText(Folder() + "/bridge.log"));
  // The destructor does not run when a constructor throws, so the processes have to be stopped
  // here.
  Stop();
  throw Exception("Cannot start LibreOffice (" + program + "): " + said +
                  (log.empty() ? "" : " (" + log + ")"));
}

TOfficeInstance::~TOfficeInstance() {
  Stop();
}

void TOfficeInstance::Stop() {
  wordproc::EndProcess(FProcess);
}

bool TOfficeInstance::Ended() const {
  // The bridge writes nothing unasked: anything to read is its end.
  pollfd ready{FProcess.Output, POLLIN, 0};
  // A timeout of 0 makes poll return at once. Data, a closed pipe and an error of poll itself all
  // count as the end.
  return FProcess.Pid <= 0 || ::poll(&ready, 1, 0) != 0;
}

bool TOfficeInstance::ReadLine(TClock::time_point deadline, std::string& line) {
  for (;;) {
    // Lines already received come first, so one that waits in FPending is returned even after the
    // deadline.
    if (const size_t end = FPending.find('\n'); end != std::string::npos) {
      line = FPending.substr(0, end);
      FPending.erase(0, end + 1);
      return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    if (left <= 0 || FProcess.Pid <= 0)
      return false;
    pollfd ready{FProcess.Output, POLLIN, 0};
    // Waits at most 60 s at a time, which keeps the value within an int for far deadlines; a
    // deadline 150 s away takes polls of 60, 60 and 30 s. A poll that ends with nothing goes round
    // to test the deadline again.
    const int got = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, 60000)));
    if (got < 0 && errno != EINTR)
      return false;
    if (got <= 0)
      continue;
    char buffer[4096];
    const ssize_t n = ::read(FProcess.Output, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    // 0 means that the bridge closed its output; an unfinished line is not returned.
    if (n <= 0)
      return false;
    FPending.append(buffer, static_cast<size_t>(n));
  }
}

TOfficeInstance::TOutcome TOfficeInstance::Convert(const std::string& input,
                                                   const std::string& output,
                                                   const std::string& filter,
                                                   TClock::time_point deadline,
                                                   std::string& message) {
  const nlohmann::json request = {{"in", input}, {"out", output}, {"filter", filter}};
  std::string line;
  if (FProcess.Pid <= 0 || !WriteAll(FProcess.Input, request.dump() + "\n") ||
      !ReadLine(deadline, line)) {
    // Worked out before Stop, while the process data still tell a bridge that ran too long from
    // one that was already gone.
    const bool late = FProcess.Pid > 0 && TClock::now() >= deadline;
    Stop();
    message = late ? "LibreOffice did not finish in time and was stopped" : "LibreOffice ended";
    return TOutcome::Failed;
  }
  const nlohmann::json answer = nlohmann::json::parse(line, nullptr, false);
  if (answer.is_object() && answer.value("ok", false))
    return TOutcome::Done;
  message = answer.is_object() ? answer.value("error", line) : line;
  // The bridge answered but reports LibreOffice gone, so this is Failed and can be tried
  // elsewhere. Any other error is Refused, and the instance stays usable.
  if (answer.is_object() && answer.value("gone", false)) {
    Stop();
    return TOutcome::Failed;
  }
  return TOutcome::Refused;
}

}  // namespace merivo::batch
