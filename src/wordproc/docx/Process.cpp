#include <merivo/wordproc/docx/Process.h>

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

#include <merivo/wordproc/docx/RunningChildren.h>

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

// The program's file: argv0 itself when it holds a "/", otherwise the first executable
// file of that name on PATH; empty when there is none.
std::string ProgramFile(const std::string& program) {
  if (program.find('/') != std::string::npos)
    return access(program.c_str(), X_OK) == 0 ? program : "";
  const char* path = getenv("PATH");
  std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(':', start);
    end = end == std::string::npos ? folders.size() : end;
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    const std::string file = folder + "/" + program;
    if (access(file.c_str(), X_OK) == 0)
      return file;
    start = end + 1;
  }
  return "";
}

// Starts a viewer: a program that may outlive this process, with no input.
bool Spawn(const std::vector<std::string>& argv, TChild& child) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  std::vector<char*> args = Pointers(argv);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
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

// What the program of a guard reads and writes: its standard input (-1: /dev/null), its
// standard output and its standard error (-1: where the output goes).
struct TChildFiles {
  int Input = -1;
  int Output = -1;
  int Error = -1;
};

// In a guard: the process group of the program it runs, once it runs.
volatile sig_atomic_t gGuardedGroup = 0;
// How long a guard waits, once told to stop, for its program's processes to be gone.
constexpr unsigned kGuardGraceSeconds = 10;

void OnGuardStop(int) {
  const int saved = errno;
  if (gGuardedGroup > 0)
    kill(-gGuardedGroup, SIGKILL);
  alarm(kGuardGraceSeconds);
  errno = saved;
}

void DefaultSignals() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGALRM})
    ::signal(signal, SIG_DFL);
}

// The guard, in the child of fork, so with only async-signal-safe calls: it runs the
// program in a process group of its own and stays its parent, the subreaper of all the
// program starts, so that each of them is its child in the end. When the program ends, when
// this process ends, however it ends (PR_SET_PDEATHSIG), or when this process asks it with
// SIGTERM, it kills that group; it ends once every process of the program is gone (or
// kGuardGraceSeconds after it was asked), with the program's status.
[[noreturn]] void RunGuard(const char* file, char* const* argv, char* const* envp,
                           const TChildFiles& files, pid_t parent) {
  setpgid(0, 0);
  // Out of the way of the three it sets.
  const auto above = [](int fd) { return fd >= 0 && fd < 3 ? fcntl(fd, F_DUPFD, 3) : fd; };
  const int output = above(files.Output);
  const int error = files.Error >= 0 ? above(files.Error) : output;
  const int input = files.Input >= 0 ? above(files.Input) : open("/dev/null", O_RDONLY);
  dup2(input, 0);
  dup2(output, 1);
  dup2(error, 2);
  // Every other file of this process stays with it: a pipe of another run kept open
  // here would never reach its end.
  if (close_range(3, ~0U, 0) != 0) {
    for (int fd = 3; fd < 65536; ++fd)
      close(fd);
  }
  DefaultSignals();
  struct sigaction stop {};
  stop.sa_handler = OnGuardStop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTERM, &stop, nullptr);
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent)
    _exit(127);
  const pid_t guard = getpid();
  const pid_t program = fork();
  if (program == 0) {
    setpgid(0, 0);
    signal(SIGTERM, SIG_DFL);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != guard)
      _exit(127);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(file, argv, envp);
    _exit(127);
  }
  if (program < 0)
    _exit(127);
  setpgid(program, program);
  gGuardedGroup = program;
  close(0);
  close(1);
  close(2);
  // The stopping signals were held since before fork; one that came meanwhile acts now.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int status = 127 << 8;
  for (;;) {
    siginfo_t ended{};
    if (waitid(P_ALL, 0, &ended, WEXITED | WNOWAIT) != 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    if (ended.si_pid == program) {
      // What the program left in its group goes with it, while the program, not yet waited
      // for, keeps the group's number from being used again.
      kill(-program, SIGKILL);
      gGuardedGroup = 0;
      waitpid(program, &status, 0);
    } else {
      waitpid(ended.si_pid, nullptr, 0);
    }
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

// Starts the program under a guard with the given files, tracked so that a signal handler
// can stop it; the stopping signals are held off until it is tracked. The guard's id, or
// -1 when it cannot start.
pid_t SpawnGuardedWith(const std::vector<std::string>& argv, const TChildFiles& files,
                       const std::vector<std::string>& environment) {
  const std::string file = ProgramFile(argv[0]);
  if (file.empty())
    return -1;
  const std::vector<std::string> variables = EnvironmentWith(environment);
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
  if (pid == 0)
    RunGuard(file.c_str(), args.data(), env.data(), files, parent);
  if (pid > 0)
    AddChildGroup(pid);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return pid;
}

// The same with the program's output and error into a pipe, whose read end child gets.
bool SpawnGuarded(const std::vector<std::string>& argv, TChild& child,
                  const std::vector<std::string>& environment) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0)
    return false;
  const pid_t pid = SpawnGuardedWith(argv, {-1, pipeFds[1], -1}, environment);
  close(pipeFds[1]);
  if (pid < 0) {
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

int WaitFor(pid_t pid) {
  int status = 0;
  pid_t waited = -1;
  while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  // Waited for already by a handler that stopped it.
  if (waited < 0)
    return 128 + SIGKILL;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

bool RunProcess(const std::vector<std::string>& argv, TProcessResult& result,
                const TProcessOptions& options) {
  TChild child;
  if (argv.empty() || !SpawnGuarded(argv, child, options.Environment)) {
    return false;
  }
  result = {};
  result.TimedOut = !Drain(child.Output, result.Output, options.TimeLimit);
  close(child.Output);
  // Whatever the program left running goes with it: the guard, not yet waited for, kills
  // its group and ends once all of it is gone.
  kill(child.Pid, SIGTERM);
  result.Stopped = ChildGroupStopped(child.Pid);
  result.ExitCode = WaitFor(child.Pid);
  RemoveChildGroup(child.Pid);
  // A program that cannot be executed ends its guard with 127.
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
  // The input is a socket, so that a write to a program that is gone fails (send with
  // MSG_NOSIGNAL) instead of raising SIGPIPE.
  int input[2];
  int output[2];
  if (argv.empty() || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0)
    return false;
  if (pipe2(output, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    return false;
  }
  const int error = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  const pid_t pid = SpawnGuardedWith(argv, {input[0], output[1], error}, options.Environment);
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
  // The guard kills the program's group and ends once all of it is gone.
  kill(process.Pid, SIGTERM);
  WaitFor(process.Pid);
  RemoveChildGroup(process.Pid);
  close(process.Input);
  close(process.Output);
  process = {};
}

}  // namespace merivo::wordproc
