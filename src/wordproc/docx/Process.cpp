#include "wordproc/docx/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace merivo::wordproc {

namespace {

struct TChild {
  pid_t Pid = -1;
  int Output = -1;  // read end of the pipe that gets the child's stdout and stderr
};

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
  std::vector<char*> args;
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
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

// Reads what the child writes until it closes its end or the deadline passes (-1: none).
// True when the pipe reached its end.
bool Drain(int fd, std::string& output, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  char buffer[4096];
  for (;;) {
    int wait = -1;
    if (timeoutMs >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        return false;
      }
      wait = static_cast<int>(left.count());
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
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

bool RunProcess(const std::vector<std::string>& argv, TProcessResult& result) {
  TChild child;
  if (argv.empty() || !Spawn(argv, child)) {
    return false;
  }
  result.Output.clear();
  Drain(child.Output, result.Output, -1);
  close(child.Output);
  result.ExitCode = WaitFor(child.Pid);
  // posix_spawnp reports a program that cannot be executed through the child's exit code.
  return result.ExitCode != 127;
}

bool LaunchProcess(const std::vector<std::string>& argv, std::string& output) {
  TChild child;
  if (argv.empty() || !Spawn(argv, child)) {
    return false;
  }
  const bool ended = Drain(child.Output, output, 3000);
  if (!ended) {
    // Still running: it is the viewer itself. Let it go on and collect it when it ends.
    std::thread([pid = child.Pid, fd = child.Output] {
      std::string rest;
      Drain(fd, rest, -1);
      close(fd);
      WaitFor(pid);
    }).detach();
    return true;
  }
  close(child.Output);
  return WaitFor(child.Pid) == 0;
}

}  // namespace merivo::wordproc
