// The terminal host's signals: the ending signals and faults give the terminal back first; a stop
// gives it back before the program stops, and a continue or a resize is noted for the wait for
// keys, which takes the terminal back and repaints. Layer: host, the top of the platform, over the
// codec.

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/host/terminal_host.h"
#include "platform/host/terminal_host_state.h"
#include "transport/printer_device.h"

// Set by the signal handlers, read between waits.
volatile sig_atomic_t ResizePending = 0;
volatile sig_atomic_t RepaintPending = 0;   // the screen must be repainted whole
volatile sig_atomic_t ContinuePending = 0;  // the program went on after a stop: take the terminal
volatile sig_atomic_t Ending = 0;
volatile sig_atomic_t ParkOnSignal = 0;  // the screen is placed: the shell's prompt goes below it
volatile sig_atomic_t GivenBack = 0;     // the terminal is given back (a stop, or the end)

namespace {

volatile sig_atomic_t Continues = 0;  // count of SIGCONTs, to see one come during a stop

// Signals whose default ends a process: here they end the program with the terminal given back,
// and exit code 128 + signal. The real-time signals join them at start.
constexpr int EndingSignals[] = {SIGTERM, SIGHUP,    SIGQUIT, SIGINT, SIGALRM, SIGUSR1,  SIGUSR2,
                                 SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSTKFLT};

// Faults: the terminal is given back, then the signal takes its course as before (a core dump,
// or a sanitizer's report).
constexpr int FaultSignals[] = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGSYS, SIGTRAP};

// Stops sent from outside: the terminal is given back before the program stops.
constexpr int StopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// The earlier actions of the faults, taken again once the terminal is given back.
struct SignalState {
  struct sigaction FaultActions[sizeof FaultSignals / sizeof FaultSignals[0]] = {};
};

SignalState Signals;

// A fault: the terminal back as it was, then the signal's earlier action. A fault of the
// processor comes again when the handler returns; a sent one is sent again.
void OnFaultSignal(int signal, siginfo_t* info, void*) {
  GiveTerminalBack();
  for (size_t i = 0; i < sizeof FaultSignals / sizeof FaultSignals[0]; ++i) {
    if (FaultSignals[i] == signal) sigaction(signal, &Signals.FaultActions[i], nullptr);
  }
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

// SIGTSTP, SIGTTIN, SIGTTOU: the terminal back to the shell, then the stop itself. A program in
// the background has given it back already and only stops. A SIGCONT that comes before the stop
// takes effect cancels it, as the system cancels a pending stop. After the stop (or where the
// system does not stop the program: its process group has no shell to continue it) the program
// takes the terminal back between waits, once it is in the foreground. Async-signal-safe.
void OnStopSignal(int signal) {
  int saved = errno;
  const sig_atomic_t continuesBefore = Continues;
  if (InForeground()) GiveTerminalBack();
  struct sigaction stop = {};
  struct sigaction own = {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(signal, &stop, &own);
  sigset_t only = {};
  sigemptyset(&only);
  sigaddset(&only, signal);
  raise(signal);  // pending: the handler blocks its own signal
  if (Continues != continuesBefore) {
    // Ignoring a pending signal discards it.
    struct sigaction ignore = stop;
    ignore.sa_handler = SIG_IGN;
    sigaction(signal, &ignore, nullptr);
    sigaction(signal, &stop, nullptr);
  }
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // the stop happens here; SIGCONT goes on from here
  sigaction(signal, &own, nullptr);
  ContinuePending = 1;
  WakeWait();
  errno = saved;
}

// SIGCONT: the terminal is taken back between waits, when the program is in the foreground.
void OnContinue(int) {
  int saved = errno;
  Continues = Continues + 1;
  ContinuePending = 1;
  WakeWait();
  errno = saved;
}

// SIGWINCH: repaint at the next chance, and wake the wait for keys.
void OnResize(int) {
  int saved = errno;
  ResizePending = 1;
  WakeWait();
  errno = saved;
}

// Adds every signal the handlers take to a set, so that no handler interrupts another.
void AddHandledSignals(sigset_t& set) {
  for (int signal : EndingSignals) sigaddset(&set, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
  for (int signal : FaultSignals) sigaddset(&set, signal);
  for (int signal : StopSignals) sigaddset(&set, signal);
  sigaddset(&set, SIGCONT);
}

// Installs handler for signal with every handled signal blocked while it runs, but for the ones
// in let.
void CatchSignal(int signal, void (*handler)(int), int flags, int let = 0) {
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  AddHandledSignals(action.sa_mask);
  if (let != 0) sigdelset(&action.sa_mask, let);
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

}  // namespace

// Handlers for the ending signals, faults, stops and SIGWINCH; an exceeded file size limit is a
// write error (EFBIG) instead of an end, and a broken pipe is EPIPE from the start, as a print job
// would have it, never an end that leaves the terminal raw; and no signal stays blocked from the
// parent.
void CatchSignals() {
  for (int signal : EndingSignals) CatchSignal(signal, EndOnSignal, 0);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) CatchSignal(signal, EndOnSignal, 0);
  for (size_t i = 0; i < sizeof FaultSignals / sizeof FaultSignals[0]; ++i) {
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    AddHandledSignals(action.sa_mask);
    action.sa_sigaction = OnFaultSignal;
    action.sa_flags = SA_SIGINFO;
    sigaction(FaultSignals[i], &action, &Signals.FaultActions[i]);
  }
  // A stop or a continue interrupts the wait it comes in (no SA_RESTART): a read or poll must not
  // go on as if nothing happened, the terminal may have to be taken back. A SIGCONT is seen
  // during the stop handler, which it may end.
  for (int signal : StopSignals) CatchSignal(signal, OnStopSignal, 0, SIGCONT);
  CatchSignal(SIGCONT, OnContinue, 0);
  CatchSignal(SIGWINCH, OnResize, SA_RESTART);
  IgnoreWriteSignals();
  sigset_t none = {};
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

void EndOnSignal(int signal) {
  SendPrinterCancel();
  GiveTerminalBack();
  _exit(128 + signal);
}
