#pragma once
// Holding the real program inside the fsync of a save: the test's end of the LD_PRELOAD
// interposer in support/preload/fsync_gate.cpp, and what /proc tells of a process's signals.

#include <sys/types.h>

#include <string>

#include "support/pty/program_run.h"
#include "support/pty/pty_session.h"

// A FIFO in a folder of the test's, through which the interposer holds each fsync of a regular
// file until the test lets it go on.
class FsyncGate {
 public:
  // Makes the FIFO folder/fsync-gate for the interposer library; the test fails when it cannot.
  FsyncGate(const std::string& folder, const std::string& library);
  ~FsyncGate();
  FsyncGate(const FsyncGate&) = delete;
  FsyncGate& operator=(const FsyncGate&) = delete;

  // Adds the interposer and the gate to the program's environment.
  void Arm(PtyOptions& options) const;
  // Pumps the session until the program waits at the gate; false when it never got there.
  bool WaitUntilHeld(PtySession& session);
  // The same for a run without a terminal.
  void Arm(RunOptions& options) const;
  // Waits until the program pid waits at the gate; false when it never got there, or ended.
  bool WaitUntilHeld(pid_t pid);
  // Lets the held fsync go on.
  void Release();

 private:
  std::string Library;
  std::string Path;
  int Writer = -1;
};

// Whether signal is in the blocked mask (SigBlk) or pending for the whole process (ShdPnd) of
// pid, from /proc/PID/status.
bool SignalBlocked(pid_t pid, int signal);
bool SignalPending(pid_t pid, int signal);
