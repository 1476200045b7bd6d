#pragma once
// The terminal host's own header, for its files only: the terminal and what it takes to give it
// back, held in one state defined in terminal_attach.cpp; the flags the signal handlers set,
// defined in terminal_signals.cpp; and the procedures the host's files call in one another.
// Layer: host, the top of the platform, over the codec.

#include <termios.h>

#include <csignal>

// Room for each of the byte strings that give the terminal back or take it again.
constexpr int RestoreCapacity = 512;

// Bracketed paste on and off (xterm's mode 2004): the terminal marks what is pasted.
constexpr char PasteModeOn[] = "\x1b[?2004h";
constexpr char PasteModeOff[] = "\x1b[?2004l";

// The terminal and what it takes to give it back; the signal handlers read the restore part.
struct TerminalHostState {
  int Tty = -1;
  termios SavedModes = {};
  termios RawModes = {};
  bool ModesSaved = false;
  int Columns = 80;
  int Rows = 24;
  int ScreenRows = 24;  // the emulated screen's height, for the cursor's last place
  char Restore[RestoreCapacity] = {};
  int RestoreLength = 0;
  char Park[RestoreCapacity] = {};  // cursor to column 1 of the emulated screen's last row
  int ParkLength = 0;
  char TakeBack[RestoreCapacity] = {};  // keypad transmit and bracketed paste, after a stop
  int TakeBackLength = 0;
  bool PasteModeSent = false;
  int WakePipe[2] = {-1, -1};  // SIGWINCH and SIGCONT write a byte here to wake the wait for keys
  long long EscDeadline = -1;  // when the silence that ends the decoder's wait is over; -1 none
};

// The host's one state of the terminal, defined in terminal_attach.cpp.
extern TerminalHostState Terminal;

// Set by the signal handlers, read between waits; defined in terminal_signals.cpp. The screen must
// be repainted whole (RepaintPending); the program went on after a stop, take the terminal
// (ContinuePending); the screen is placed, the shell's prompt goes below it (ParkOnSignal); the
// terminal is given back, at a stop or the end (GivenBack).
extern volatile sig_atomic_t ResizePending;
extern volatile sig_atomic_t RepaintPending;
extern volatile sig_atomic_t ContinuePending;
extern volatile sig_atomic_t Ending;
extern volatile sig_atomic_t ParkOnSignal;
extern volatile sig_atomic_t GivenBack;

// Attach (terminal_attach.cpp): the lines on standard error, the presenter's writer, the
// terminal's size, and the copy of a text into a restore buffer.
void SayOnStandardError(const char* text);
void WriteToTerminal(const char* bytes, int count);
void MeasureTerminal();
void AppendBytes(char* buffer, int& length, const char* text);

// Giving the terminal back and taking it back (terminal_release.cpp).
[[noreturn]] void EndOnHangUp();
void GiveTerminalBack();
void TakeTerminalBack();
bool InForeground();
bool HoldsTerminal();

// Signals (terminal_signals.cpp): the handlers installed.
void CatchSignals();

// Input (terminal_input.cpp): the wake pipe, opened at attach and written by the handlers.
void OpenWakePipe();
void WakeWait();
