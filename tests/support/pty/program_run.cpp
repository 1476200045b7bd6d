// Running the real program without a terminal and collecting what it wrote.

#include "support/pty/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>

ProgramRun::ProgramRun(const RunOptions& options, const std::string& binary) {
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
  std::vector<std::string> args = {binary};
  args.insert(args.end(), options.Args.begin(), options.Args.end());
  Child = fork();
  if (Child == 0) {
    setsid();
    const char* input = options.StdinPath.empty() ? "/dev/null" : options.StdinPath.c_str();
    int inputFd = open(input, O_RDONLY);
    if (inputFd < 0) _exit(127);
    dup2(inputFd, STDIN_FILENO);
    if (options.StdinClosed) close(STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // The tester's own printers file stays out of the tests; a test gives one when it needs it.
    setenv("XDG_CONFIG_HOME", NoConfigFolder, 1);
    for (const auto& [name, value] : options.Env) setenv(name.c_str(), value.c_str(), 1);
    if (!options.WorkingDirectory.empty() && chdir(options.WorkingDirectory.c_str()) != 0)
      _exit(127);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal : options.BlockedSignals) sigaddset(&blocked, signal);
    sigprocmask(SIG_SETMASK, &blocked, nullptr);
    // What the test runner itself ignores (a background job of a script ignores SIGINT) is not
    // passed on: the program starts with the dispositions the test asks for.
    for (int signal = 1; signal < NSIG; ++signal) std::signal(signal, SIG_DFL);
    for (int signal : options.IgnoredSignals) std::signal(signal, SIG_IGN);
    if (options.FileSizeLimit >= 0) {
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = static_cast<rlim_t>(options.FileSizeLimit);
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  Out = out[0];
  Err = err[0];
}

ProgramRun::~ProgramRun() {
  if (Child > 0) {
    kill(Child, SIGKILL);
    int status = 0;
    waitpid(Child, &status, 0);
  }
  if (Out >= 0) close(Out);
  if (Err >= 0) close(Err);
}

RunResult ProgramRun::Finish(int guardMs) {
  RunResult result;
  pollfd watched[2] = {{Out, POLLIN, 0}, {Err, POLLIN, 0}};
  std::string* texts[2] = {&result.Stdout, &result.Stderr};
  int open = 2;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
  while (open > 0) {
    int waitMs = -1;
    if (guardMs >= 0 && !result.TimedOut) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      waitMs = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    const int ready = poll(watched, 2, waitMs);
    if (ready < 0 && errno != EINTR) break;
    if (ready == 0 && waitMs >= 0) {
      kill(Child, SIGKILL);
      result.TimedOut = true;
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (watched[i].fd < 0 || watched[i].revents == 0) continue;
      char chunk[4096];
      ssize_t count = read(watched[i].fd, chunk, sizeof chunk);
      if (count > 0) {
        texts[i]->append(chunk, static_cast<size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        watched[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  if (Child > 0 && waitpid(Child, &status, 0) == Child) {
    if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
  }
  Child = -1;
  return result;
}

RunResult RunToEnd(const RunOptions& options, int guardMs) {
  ProgramRun run(options);
  return run.Finish(guardMs);
}

RunResult RunWithArgs(const std::vector<std::string>& args) {
  RunOptions options;
  options.Args = args;
  return RunToEnd(options);
}

void WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

RunOptions PrintingTo(const std::string& path, std::vector<std::string> args) {
  RunOptions options;
  options.Args = std::move(args);
  options.Env = {{"STIKWELL_LPT1", path}};
  return options;
}
