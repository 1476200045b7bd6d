#pragma once
// What the end-to-end tests share around the pty harness: the guard for every wait, waiting on a
// condition while the program's output is pumped, the check that the terminal was given back,
// scratch folders with a FIFO printer, the sheet a job prints, and what /proc tells of the program.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "form/label_geometry.h"
#include "support/pty/pty_session.h"
#include "support/scratch_folder.h"

// Failure guard for every wait; a healthy run takes a small fraction of it.
constexpr int GuardMs = 30000;

// Pumps the session's output until done() holds; false when it did not within timeoutMs, or when
// the program has ended and its last output has not made it hold.
bool WaitUntil(PtySession& session, const std::function<bool()>& done, int timeoutMs = GuardMs);

// Polls done until it holds; false when it did not within timeoutMs. For what a server does out of
// the program's sight, when there is no output to pump.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = GuardMs);

// Expects the terminal's modes to be those from before the program started: every flag, every
// control character and both speeds.
void ExpectModesRestored(const PtySession& session);

// Expects the terminal given back as it was found: its modes, the cursor visible, the keypad
// local and bracketed paste off, and the alternate screen never switched to.
void ExpectTerminalRestored(const PtySession& session);

// A fixture giving each test a scratch folder of its own, Folder, and a FIFO printer in it on
// request; the test stops at once when the folder cannot be made.
class ScratchFolderTest : public ::testing::Test {
 protected:
  // Stops the test when the folder could not be made.
  void SetUp() override;
  // Closes the FIFO's read end.
  void TearDown() override;

  // Options whose LPT1 is the FIFO Folder/printer, made anew, with its read end Reader opened
  // first so that the program finds a reader; close-on-exec, as a read end inherited by the
  // program would keep its own pipe from breaking.
  PtyOptions WithFifoPrinter();

  const ScratchFolder Scratch;
  const std::string Folder = Scratch.Path;
  int Reader = -1;
};

// The characters of one line of a label.
constexpr int LabelWidth = LabelLineWidth;

// A job as the form holds it: the five message lines, labels across, starting column and rows.
struct Job {
  std::string_view Lines[5];
  int Columns, Start, Rows;
};

// The sheet a job prints, built from the rules of the label grid.
std::string ExpectedSheet(const Job& job);

// The cells of a screen row, one UTF-8 character each.
std::vector<std::string> Cells(const std::string& row);

// What /proc/PID/stat tells of a process; Known is false when it could not be read.
struct ProcessStat {
  bool Known = false;
  char State = '?';        // 'R' running, 'S' sleeping, 'Z' ended and not yet reaped, ...
  long long CpuTicks = 0;  // utime + stime
};

// Reads the scheduler state and the processor time of a process from /proc/PID/stat.
ProcessStat ReadProcessStat(pid_t pid);

// The count of bytes the process has read so far (rchar of /proc/PID/io), or -1; it grows when the
// program reads its terminal.
long long BytesReadBy(pid_t pid);

// True when the process is blocked in system call number (from /proc/PID/syscall), whose first
// argument is then put in firstArgument.
bool InSystemCall(pid_t pid, long number, long& firstArgument);

// Waits until the program has filled the pipe of the FIFO read through reader (to within one page,
// as small writes leave gaps in its pages) and sleeps, that is, its write is blocked.
bool WaitForBlockedWrite(PtySession& session, int reader);

// Waits until the program sleeps in a write to its terminal, as it does once the terminal's output
// is stopped.
bool WaitForTerminalWrite(PtySession& session);
