// The printer watch of the real terminal host: while a print job runs, an interval timer wakes
// the program regularly, even out of a write blocked on a slow printer, to look for a Ctrl-C
// typed at the terminal. A Ctrl-C ends the program at once with exit code 255 and no message.

#include <signal.h>
#include <sys/time.h>

#include "platform/console_host.h"
#include "platform/host/terminal_host.h"
#include "platform/key_queue.h"
#include "platform/text_console.h"
#include "transport/printer_device.h"

namespace {

// How often the terminal is looked at while printing, in microseconds.
constexpr long WatchIntervalMicroseconds = 100000;

// The character that rings the console's bell.
constexpr unsigned char BellCharacter = 0x07;

// Exit code of a program that DOS ended on a break.
constexpr int BreakExitCode = 255;

// Set by the timer's signal handler; cleared when the terminal has been looked at.
volatile sig_atomic_t WatchTicked = 0;

// The watch of the running job.
struct PrinterWatchState {
  bool Running = false;              // the timer is armed
  bool BellRung = false;             // the bell of a full keyboard buffer rang in this job
  bool Held = false;                 // the timer's signal is blocked: its ticks wait
  struct sigaction SavedAlarm = {};  // the SIGALRM action before the job
};

PrinterWatchState Watch;

// Notes that it is time to look at the terminal. A SIGALRM sent from outside (not by the timer)
// ends the program as at any other time.
void NoteWatchTick(int signal, siginfo_t* info, void*) {
  if (info != nullptr && info->si_code <= 0) EndOnSignal(signal);
  WatchTicked = 1;
}

// Blocks or unblocks the timer's signal.
void BlockTicks(bool block) {
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &alarm, nullptr);
}

// Takes a tick that waited while held: its handler runs as the signal is let through.
void TakeHeldTick() {
  sigset_t pending;
  if (!Watch.Held || sigpending(&pending) != 0 || sigismember(&pending, SIGALRM) == 0) return;
  BlockTicks(false);
  BlockTicks(true);
}

// Arms or disarms the interval timer.
void SetWatchTimer(long microseconds) {
  itimerval interval = {};
  interval.it_interval.tv_usec = microseconds;
  interval.it_value.tv_usec = microseconds;
  setitimer(ITIMER_REAL, &interval, nullptr);
}

}  // namespace

void HostBeginPrinting() {
  if (Watch.Running) return;
  struct sigaction action = {};
  action.sa_sigaction = NoteWatchTick;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;  // no SA_RESTART: a blocked write returns with EINTR on a tick
  sigaction(SIGALRM, &action, &Watch.SavedAlarm);
  // Look at the terminal after the first piece too, for a Ctrl-C typed before the job began.
  WatchTicked = 1;
  Watch.BellRung = false;
  (void)TakeKeyDropped();
  SetWatchTimer(WatchIntervalMicroseconds);
  Watch.Running = true;
}

void HostCheckBreak() {
  TakeHeldTick();
  if (WatchTicked == 0) return;
  WatchTicked = 0;
  bool broken = PollTerminalInput();
  // Keys beyond the full keyboard buffer are dropped, with the PC's beep once per job.
  if (TakeKeyDropped() && !Watch.BellRung) {
    Watch.BellRung = true;
    PutChar(BellCharacter);
    HostFlush();
  }
  if (!broken) return;
  SendPrinterCancel();
  HostEndPrinting();
  HostEndProgram(BreakExitCode, nullptr, nullptr);
}

void HostEndPrinting() {
  if (!Watch.Running) return;
  SetWatchTimer(0);
  if (Watch.Held) BlockTicks(false);
  Watch.Held = false;
  sigaction(SIGALRM, &Watch.SavedAlarm, nullptr);
  Watch.Running = false;
  WatchTicked = 0;
}

void HostHoldInterrupts() {
  if (!Watch.Running || Watch.Held) return;
  BlockTicks(true);
  Watch.Held = true;
}
