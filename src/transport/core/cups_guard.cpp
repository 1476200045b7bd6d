// The guard of a CUPS job: a small process that holds the job's number while it is sent and
// cancels the job on the server when the program ends before finishing it, whatever the ending:
// Ctrl-C, a signal, a failure. The program tells it on a pipe that the job is done.

#include <cups/cups.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "base/clock.h"
#include "transport/core/cups_job.h"

void ReleaseGuard(bool done) {
  if (CupsJob.GuardPipe < 0) return;
  if (done) {
    char word = 'D';
    // A guard that cannot be told (it died) cancels nothing; one that misses the word asks to
    // cancel a job the server has taken whole, which the server refuses.
    ssize_t ignored = write(CupsJob.GuardPipe, &word, 1);
    (void)ignored;
  }
  close(CupsJob.GuardPipe);
  if (done) {
    int status = 0;
    while (waitpid(CupsJob.Guard, &status, 0) < 0 && errno == EINTR) {
    }
  }
  CupsJob.GuardPipe = -1;
  CupsJob.Guard = -1;
}

namespace {

// Asks the server to cancel the job of the guarded print action; the guard's last act.
void CancelGuardedJob() {
  http_t* http = ConnectToServer(CupsJob.Place, NowMilliseconds() + AnswerWithinMs);
  if (http == nullptr) return;
  ipp_t* request = NewPrinterRequest(IPP_OP_CANCEL_JOB, CupsJob.Place);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", CupsJob.JobId);
  ippDelete(cupsDoRequest(http, request, CupsJob.Place.Resource));
  httpClose(http);
}

// Signals the guard ignores: the hang-up of a terminal it has left, and a connection that breaks.
constexpr int GuardIgnoredSignals[] = {SIGHUP, SIGPIPE};

// The guard process: out of the terminal's reach, it waits for the program's word on the pipe.
// The byte says the job is done; the pipe's end without it (the program ended, however) cancels.
// None of the program's signal handlers, which act on its terminal, stays in place.
[[noreturn]] void GuardJob(int pipe) {
  setsid();
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &action, nullptr);
  action.sa_handler = SIG_IGN;
  for (int signal : GuardIgnoredSignals) sigaction(signal, &action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  CupsWait.LookForBreak = false;
  dup2(pipe, STDIN_FILENO);
  int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
  dup2(nothing, STDOUT_FILENO);
  dup2(nothing, STDERR_FILENO);
  close_range(STDERR_FILENO + 1, ~0U, 0);
  char word = 0;
  ssize_t got = 0;
  while ((got = read(STDIN_FILENO, &word, 1)) < 0 && errno == EINTR) {
  }
  if (got != 1) CancelGuardedJob();
  _exit(0);
}

}  // namespace

// Without a guard (no process to be had) the job is still printed; only its cancelling is lost.
void StartGuard() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  // No signal reaches the guard before it has set its own handling.
  sigset_t all, saved;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &saved);
  pid_t guard = fork();
  if (guard == 0) GuardJob(ends[0]);
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  close(ends[0]);
  if (guard < 0) {
    close(ends[1]);
    return;
  }
  CupsJob.Guard = guard;
  CupsJob.GuardPipe = ends[1];
}
