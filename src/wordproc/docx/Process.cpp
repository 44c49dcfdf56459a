#include "wordproc/docx/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "wordproc/docx/RunningChildren.h"

extern char** environ;

namespace merivo::wordproc {

namespace {

struct TChild {
  pid_t Pid = -1;
  int Output = -1;  // read end of the pipe that gets the child's stdout and stderr
};

// The environment of the parent with the given variables set.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& variables) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    bool replaced = false;
    for (const std::string& variable : variables) {
      replaced = replaced ||
                 text.compare(0, variable.find('=') + 1, variable, 0, variable.find('=') + 1) == 0;
    }
    if (!replaced) {
      result.push_back(text);
    }
  }
  result.insert(result.end(), variables.begin(), variables.end());
  return result;
}

std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts) {
    pointers.push_back(const_cast<char*>(text.c_str()));
  }
  pointers.push_back(nullptr);
  return pointers;
}

// group: the child leads a process group of its own, tracked so that a signal handler can
// kill it; signals are held off until it is tracked.
bool Spawn(const std::vector<std::string>& argv, TChild& child, bool group = false,
           const std::vector<std::string>& environment = {}) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t held;
  sigset_t before;
  sigemptyset(&held);
  if (group) {
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &held, &before);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &held);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  const std::vector<std::string> variables = EnvironmentWith(environment);
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> env = Pointers(variables);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), env.data());
  if (group) {
    if (rc == 0) {
      AddChildGroup(pid);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    return false;
  }
  child.Pid = pid;
  child.Output = pipeFds[0];
  return true;
}

// Reads what the child writes until it closes its end or the time limit passes. True when
// the pipe reached its end.
bool Drain(int fd, std::string& output, std::chrono::milliseconds limit) {
  const bool unlimited = limit == std::chrono::milliseconds::max();
  const auto deadline = unlimited ? std::chrono::steady_clock::time_point::max()
                                  : std::chrono::steady_clock::now() + limit;
  char buffer[4096];
  for (;;) {
    int wait = -1;
    if (!unlimited) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        return false;
      }
      wait = static_cast<int>(std::min<int64_t>(left.count(), INT32_MAX));
    }
    pollfd pfd{fd, POLLIN, 0};
    int ready = poll(&pfd, 1, wait);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready <= 0) {
      return false;
    }
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return true;
    }
    output.append(buffer, n);
  }
}

// The program's file: program itself when it holds a "/", otherwise the first executable
// file of that name on PATH; empty when there is none.
std::string ProgramFile(const std::string& program) {
  if (program.find('/') != std::string::npos)
    return access(program.c_str(), X_OK) == 0 ? program : "";
  const char* path = getenv("PATH");
  const std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(':', start);
    end = end == std::string::npos ? folders.size() : end;
    const std::string file =
        (end > start ? folders.substr(start, end - start) : ".") + "/" + program;
    if (access(file.c_str(), X_OK) == 0)
      return file;
    start = end + 1;
  }
  return "";
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

bool RunProcess(const std::vector<std::string>& argv, TProcessResult& result,
                const TProcessOptions& options) {
  TChild child;
  if (argv.empty() || !Spawn(argv, child, true, options.Environment)) {
    return false;
  }
  result = {};
  result.TimedOut = !Drain(child.Output, result.Output, options.TimeLimit);
  close(child.Output);
  // Whatever the program left running goes with it; the leader, not yet waited for,
  // keeps the group's number from being reused.
  kill(-child.Pid, SIGKILL);
  result.Stopped = ChildGroupStopped(child.Pid);
  result.ExitCode = WaitFor(child.Pid);
  RemoveChildGroup(child.Pid);
  // posix_spawnp reports a program that cannot be executed through the child's exit code.
  return result.ExitCode != 127;
}

bool LaunchProcess(const std::vector<std::string>& argv, std::string& output) {
  TChild child;
  if (argv.empty() || !Spawn(argv, child)) {
    return false;
  }
  const bool ended = Drain(child.Output, output, std::chrono::milliseconds(3000));
  if (!ended) {
    // Still running: it is the viewer itself. Let it go on and collect it when it ends.
    std::thread([pid = child.Pid, fd = child.Output] {
      std::string rest;
      Drain(fd, rest, std::chrono::milliseconds::max());
      close(fd);
      WaitFor(pid);
    }).detach();
    return true;
  }
  close(child.Output);
  return WaitFor(child.Pid) == 0;
}

bool StartProcess(const std::vector<std::string>& argv, const std::string& errorFile,
                  TStartedProcess& process, const TProcessOptions& options) {
  const std::string file = argv.empty() ? "" : ProgramFile(argv[0]);
  if (file.empty())
    return false;
  // The input is a socket, so that a write to a program that is gone fails (send with
  // MSG_NOSIGNAL) instead of raising SIGPIPE.
  int input[2];
  int output[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0)
    return false;
  if (pipe2(output, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    return false;
  }
  const int error = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  const std::vector<std::string> variables = EnvironmentWith(options.Environment);
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> env = Pointers(variables);
  sigset_t held;
  sigset_t before;
  sigemptyset(&held);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    sigaddset(&held, signal);
  pthread_sigmask(SIG_BLOCK, &held, &before);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
      _exit(127);
    dup2(input[0], 0);
    dup2(output[1], 1);
    dup2(error >= 0 ? error : output[1], 2);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
      ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(file.c_str(), args.data(), env.data());
    _exit(127);
  }
  if (pid > 0) {
    setpgid(pid, pid);
    AddChildGroup(pid);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  close(input[0]);
  close(output[1]);
  if (error >= 0)
    close(error);
  if (pid < 0) {
    close(input[1]);
    close(output[0]);
    return false;
  }
  process = {pid, input[1], output[0]};
  return true;
}

void EndProcess(TStartedProcess& process) {
  if (process.Pid <= 0)
    return;
  kill(-process.Pid, SIGKILL);
  WaitFor(process.Pid);
  // The rest of the group, orphaned by the leader's end, is gone too before this returns
  // (the system reaps it).
  for (int i = 0; i < 1000 && kill(-process.Pid, 0) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  RemoveChildGroup(process.Pid);
  close(process.Input);
  close(process.Output);
  process = {};
}

}  // namespace merivo::wordproc
