#pragma once
// Runs the real program without a terminal, as a script or cron would: its own session (no
// controlling terminal), standard input /dev/null or closed, standard output and error in pipes.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// The configuration folder the program is given unless a test names another: one that does not
// exist, so that no printers file of the tester's reaches a test.
inline constexpr char NoConfigFolder[] = "/nonexistent/stikwell-test-config";

// How the program is started.
struct RunOptions {
  std::vector<std::string> Args;                         // after the program's name
  std::vector<std::pair<std::string, std::string>> Env;  // added to the test's environment
  std::string WorkingDirectory;                          // empty: the test's own
  bool StdinClosed = false;                              // else /dev/null
  std::string StdinPath;                                 // not empty: standard input reads it
  std::vector<int> BlockedSignals;  // blocked at start, as a parent may leave them
  std::vector<int> IgnoredSignals;  // ignored at start, as nohup or a shell's background job
  long long FileSizeLimit = -1;     // ulimit -f in bytes; negative: unlimited
};

// What the run gave.
struct RunResult {
  int ExitCode = -1;      // the exit status; -1 when the program was killed by a signal
  int Signal = 0;         // the signal that killed it, or 0
  bool TimedOut = false;  // it was still running at the guard and was killed
  std::string Stdout;
  std::string Stderr;
};

// One run of the program, started by Start and collected by Finish.
class ProgramRun {
 public:
  explicit ProgramRun(const RunOptions& options, const std::string& binary = STIKWELL_BINARY);
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  pid_t Pid() const { return Child; }
  // Reads both pipes to their end and reaps the program; a program still running after guardMs
  // (when not negative) is killed, and the result says so.
  RunResult Finish(int guardMs = -1);

 private:
  pid_t Child = -1;
  int Out = -1;
  int Err = -1;
};

// Runs the program to its end, killed when it runs longer than guardMs (when not negative).
RunResult RunToEnd(const RunOptions& options, int guardMs = -1);

// Runs the program with args to its end, standard input /dev/null, in the test's environment.
RunResult RunWithArgs(const std::vector<std::string>& args);

// Options for a run with args whose LPT1 prints into path.
RunOptions PrintingTo(const std::string& path, std::vector<std::string> args);

// Writes text as the whole content of the file at path.
void WriteTextFile(const std::string& path, const std::string& text);
