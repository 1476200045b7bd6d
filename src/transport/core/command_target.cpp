// The command kind: "|COMMAND", a shell command that reads the printer stream on its standard
// input; the job ends when the command has exited with status 0.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/console_host.h"
#include "transport/core/printer_device_state.h"
#include "transport/core/target_job.h"
#include "transport/core/target_kind.h"

extern char** environ;

namespace {

// A value starting with this character names a command instead of a path.
constexpr char CommandMark = '|';

// Signals a command gets back at their defaults, whatever the program does with them.
constexpr int CommandDefaultSignals[] = {SIGPIPE, SIGALRM, SIGINT,  SIGQUIT, SIGTERM,  SIGHUP,
                                         SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGWINCH, SIGXFSZ};

const char* RecogniseCommand(const char* value) {
  return value[0] == CommandMark ? value + 1 : nullptr;
}

// Starts a command under /bin/sh -c with its standard input the write end's pipe and its
// standard output and error discarded.
int StartCommandTarget(const PrinterTarget& target) {
  PrinterDevice.Column = DosErrorColumn::Device;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return FailOnErrno(errno, DosErrorColumn::Device);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : CommandDefaultSignals) sigaddset(&defaults, signal);
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &noneBlocked);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  char shell[] = "/bin/sh";
  char option[] = "-c";
  char* arguments[] = {shell, option, const_cast<char*>(target.Text), nullptr};
  pid_t child = -1;
  int error = posix_spawn(&child, shell, &actions, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[0]);
  if (error != 0) {
    close(ends[1]);
    return FailOnErrno(error, DosErrorColumn::Device);
  }
  PrinterDevice.Descriptor = ends[1];
  PrinterDevice.Command = child;
  return 0;
}

// Waits for the command to end, letting a break in while it runs; 0 when it exited with status 0.
int WaitForCommand(pid_t command) {
  int status = 0;
  while (waitpid(command, &status, 0) < 0) {
    if (errno != EINTR) return FailOnErrno(errno, DosErrorColumn::Device);
    HostCheckBreak();
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  char reason[64];
  if (WIFEXITED(status)) {
    std::snprintf(reason, sizeof reason, "the command exited with status %d", WEXITSTATUS(status));
  } else {
    std::snprintf(reason, sizeof reason, "the command was ended by signal %d", WTERMSIG(status));
  }
  return FailBecause(DosDeviceWriteFault, reason);
}

// Closes the pipe, then waits for the command; 0 or the DOS number of the first failure.
int CloseCommandTarget() {
  int error = CloseDescriptorTarget();
  if (PrinterDevice.Command <= 0) return error;
  int commandError = WaitForCommand(PrinterDevice.Command);
  return error != 0 ? error : commandError;
}

}  // namespace

const TargetKind CommandKind = {
    .Kind = PrinterTargetKind::Command,
    .Mark = "|",
    .Recognise = RecogniseCommand,
    .Open = StartCommandTarget,
    .Write = WriteDescriptorTarget,
    .Close = CloseCommandTarget,
    .Status = ReadyTargetStatus,
};
