// Printers that misbehave, end to end on a pseudo-terminal: a reader that drains slowly, a reader
// that goes away mid-job, a command that fails at once, and a printer whose node disappears
// between the printer check and the open.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "support/pty/e2e_support.h"
#include "support/pty/pty_session.h"

namespace {

using Clock = std::chrono::steady_clock;

// The keys that choose a field from the menu, type its value and end it with Enter; built by
// appending, as GCC 12 warns wrongly about "literal" + string here.
std::string FieldKeys(int field, std::string_view value) {
  std::string keys = std::to_string(field);
  keys += value;
  keys += '\r';
  return keys;
}

// Fills in the form through its menu and waits until it shows the job.
void EnterJob(PtySession& session, const Job& job) {
  ASSERT_TRUE(session.WaitForText("Q. Quit and exit to DOS", GuardMs));
  for (int n = 1; n <= 5; ++n) session.Send(FieldKeys(n, job.Lines[n - 1]));
  session.Send(FieldKeys(6, std::to_string(job.Columns)));
  session.Send(FieldKeys(7, std::to_string(job.Start)));
  session.Send(FieldKeys(8, std::to_string(job.Rows)));
  std::string amount = "[";
  amount += std::to_string(job.Rows);
  ASSERT_TRUE(WaitUntil(session, [&] {
    return session.Row(13).find(amount) != std::string::npos &&
           session.Row(10).find(job.Lines[4]) != std::string::npos;
  })) << session.Screen();
}

constexpr Job LongJob = {
    {"Stikwell Labels Ltd.", "12 Long Row", "", "Leeds  LS1 4AB", "~ fragile ~"}, 3, 2, 99999};

// A folder of its own for FIFOs, nodes and files.
using PrinterRobustnessTest = ScratchFolderTest;

// Reads a FIFO the way a slow printer takes its data: a small piece, then a pause, until the
// writer is gone or it is told to stop.
class SlowReader {
 public:
  explicit SlowReader(int fd) : Fd(fd), Thread([this] { Run(); }) {}
  ~SlowReader() { Stop(); }
  void Stop() {
    Stopping = true;
    if (Thread.joinable()) Thread.join();
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(Mutex);
    return Bytes.size();
  }
  std::string Taken() {
    std::lock_guard<std::mutex> lock(Mutex);
    return Bytes;
  }
  bool WriterGone() const { return Ended; }

 private:
  static constexpr size_t Piece = 128;
  static constexpr auto Pause = std::chrono::milliseconds(1);

  void Run() {
    char buffer[Piece];
    while (!Stopping) {
      pollfd ready{Fd, POLLIN, 0};
      if (poll(&ready, 1, 20) <= 0) continue;
      const ssize_t count = read(Fd, buffer, sizeof buffer);
      if (count == 0) {
        Ended = true;
        return;
      }
      if (count < 0) continue;
      {
        std::lock_guard<std::mutex> lock(Mutex);
        Bytes.append(buffer, static_cast<size_t>(count));
      }
      std::this_thread::sleep_for(Pause);
    }
  }

  int Fd;
  std::atomic<bool> Stopping{false};
  std::atomic<bool> Ended{false};
  std::mutex Mutex;
  std::string Bytes;
  std::thread Thread;
};

// Reads what is in a non-blocking FIFO now, at most limit bytes in all.
void ReadAvailable(int fd, std::string& taken, size_t limit) {
  char buffer[4096];
  while (taken.size() < limit) {
    const size_t wanted = std::min(sizeof buffer, limit - taken.size());
    const ssize_t count = read(fd, buffer, wanted);
    if (count <= 0) return;
    taken.append(buffer, static_cast<size_t>(count));
  }
}

// A Ctrl-C typed while the printer takes the job slowly ends the program with 255 and no
// message; what the printer took until then is the start of the sheet, byte for byte.
TEST_F(PrinterRobustnessTest, CtrlCEndsAJobOnASlowReader) {
  PtySession session(WithFifoPrinter());
  EnterJob(session, LongJob);
  if (HasFatalFailure()) return;
  SlowReader reader(Reader);
  session.Send("p");
  ASSERT_TRUE(WaitUntil(session, [&] { return reader.Count() >= 20000; }))
      << "the job did not start";
  const auto sent = Clock::now();
  session.Send("\x03");
  ASSERT_TRUE(session.WaitForExit(GuardMs));
  const auto tookMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
  RecordProperty("CtrlCToExitMs", static_cast<int>(tookMs));
  EXPECT_EQ(session.ExitCode(), 255);
  EXPECT_EQ(session.CapturedStdout(), "");
  ExpectTerminalRestored(session);
  // The rest of what was handed over before the break is still in the pipe.
  const auto deadline = Clock::now() + std::chrono::milliseconds(GuardMs);
  while (!reader.WriterGone() && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(reader.WriterGone());
  reader.Stop();
  const std::string sheet = ExpectedSheet(LongJob);
  const std::string taken = reader.Taken();
  EXPECT_LT(taken.size(), sheet.size()) << "the job ran to its end";
  EXPECT_TRUE(taken == sheet.substr(0, taken.size())) << "the bytes taken differ from the sheet";
}

// The bytes a write blocked in the system call asks to write, from /proc; false when the program
// is not in a write to fd.
bool BlockedWriteCount(pid_t pid, long fd, long& count) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long called = -1;
  std::string arguments[3];
  if (!(file >> called >> arguments[0] >> arguments[1] >> arguments[2]) || called != SYS_write)
    return false;
  if (std::stol(arguments[0], nullptr, 16) != fd) return false;
  count = std::stol(arguments[2], nullptr, 16);
  return true;
}

// The printer takes the sheet in pieces of up to 64 KiB. The reader takes a known amount and
// stops; the program blocks writing the next piece and a Ctrl-C ends it there: what arrived is
// all the reader took and all the pipe held, the sheet's start byte for byte, and what the
// program was still writing when it ended is no more than one piece.
TEST_F(PrinterRobustnessTest, CtrlCLosesNoMoreThanThePieceBeingWritten) {
  constexpr long Piece = 65536;
  constexpr size_t ReadBeforeStopping = 200003;  // not a multiple of any piece or line
  PtySession session(WithFifoPrinter());
  EnterJob(session, LongJob);
  if (HasFatalFailure()) return;
  session.Send("p");
  std::string taken;
  ASSERT_TRUE(WaitUntil(session, [&] {
    ReadAvailable(Reader, taken, ReadBeforeStopping);
    return taken.size() == ReadBeforeStopping;
  }));
  ASSERT_TRUE(WaitForBlockedWrite(session, Reader));
  long fd = -1;
  long writing = 0;
  ASSERT_TRUE(WaitUntil(session, [&] {
    for (long candidate = 3; candidate < 64; ++candidate) {
      std::error_code error;
      const auto link =
          "/proc/" + std::to_string(session.Pid()) + "/fd/" + std::to_string(candidate);
      if (std::filesystem::read_symlink(link, error) == Folder + "/printer") fd = candidate;
    }
    return fd >= 0 && BlockedWriteCount(session.Pid(), fd, writing);
  })) << "the program is not blocked writing to the printer";
  session.Send("\x03");
  ASSERT_TRUE(session.WaitForExit(GuardMs));
  EXPECT_EQ(session.ExitCode(), 255);
  ReadAvailable(Reader, taken, std::string::npos);
  const std::string sheet = ExpectedSheet(LongJob);
  EXPECT_GT(taken.size(), ReadBeforeStopping) << "what the pipe held arrived too";
  EXPECT_LT(taken.size(), sheet.size()) << "the job ran to its end";
  EXPECT_TRUE(taken == sheet.substr(0, taken.size())) << "the bytes taken differ from the sheet";
  EXPECT_GT(writing, 0);
  EXPECT_LE(writing, Piece) << "more than one piece was being written";
}

// The printer's reader goes away mid-job: the next write fails with a broken pipe, reported as
// a device write fault, and every byte read before is the sheet's, in order.
TEST_F(PrinterRobustnessTest, ReaderGoneMidJobIsAWriteFaultAfterIntactBytes) {
  PtySession session(WithFifoPrinter());
  EnterJob(session, LongJob);
  if (HasFatalFailure()) return;
  session.Send("p");
  constexpr size_t ReadBeforeGoing = 100003;  // not a multiple of any piece or line
  std::string taken;
  ASSERT_TRUE(WaitUntil(session, [&] {
    ReadAvailable(Reader, taken, ReadBeforeGoing);
    return taken.size() == ReadBeforeGoing;
  }));
  close(Reader);
  Reader = -1;
  ASSERT_TRUE(session.WaitForExit(GuardMs));
  EXPECT_EQ(session.ExitCode(), 160);
  EXPECT_EQ(session.CapturedStdout(), "Runtime error 160 at PrintLabels.\n");
  ExpectTerminalRestored(session);
  EXPECT_EQ(session.CursorRow(), 25);
  EXPECT_EQ(session.CursorColumn(), 1);
  EXPECT_TRUE(taken == ExpectedSheet(LongJob).substr(0, taken.size()))
      << "the bytes read differ from the sheet";
}

// A command that ends at once with status 3, before or after taking the job: its pipe breaks
// under the writes, or its status fails the close. Either way a device write fault.
TEST_F(PrinterRobustnessTest, CommandFailingAtStartIsAWriteFault) {
  struct Case {
    const char* Target;
    const char* Keys;
    const char* Report;
  };
  static constexpr Case Cases[] = {
      {"|exit 3", "t", "Runtime error 160 at PrintTestLabel.\n"},
      {"|exit 3", "899999\rp", "Runtime error 160 at PrintLabels.\n"},
      {"|exit 0", "899999\rp", "Runtime error 160 at PrintLabels.\n"},
      {"|/no/such/command", "t", "Runtime error 160 at PrintTestLabel.\n"},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(std::string(c.Target) + " " + c.Keys);
    PtyOptions options;
    options.Env = {{"STIKWELL_LPT1", c.Target}};
    PtySession session(options);
    ASSERT_TRUE(session.WaitForText("Q. Quit and exit to DOS", GuardMs));
    session.Send(c.Keys);
    ASSERT_TRUE(session.WaitForExit(GuardMs));
    EXPECT_EQ(session.ExitCode(), 160);
    EXPECT_EQ(session.CapturedStdout(), c.Report);
    ExpectTerminalRestored(session);
    EXPECT_EQ(session.CursorRow(), 25);
    EXPECT_EQ(session.CursorColumn(), 1);
  }
}

// A command that takes the whole job and then does not end: the program waits for it at the close,
// and a Ctrl-C typed then still ends the program with 255 and no message.
TEST_F(PrinterRobustnessTest, CtrlCEndsTheWaitForACommandThatDoesNotEnd) {
  PtyOptions options;
  options.Env = {{"STIKWELL_LPT1", "|cat >/dev/null; exec sleep 600"}};
  PtySession session(options);
  ASSERT_TRUE(session.WaitForText("Q. Quit and exit to DOS", GuardMs));
  session.Send("t");
  long child = -1;
  ASSERT_TRUE(WaitUntil(session, [&] { return InSystemCall(session.Pid(), SYS_wait4, child); }))
      << "the program should be waiting for the command";
  session.Send("\x03");
  ASSERT_TRUE(session.WaitForExit(GuardMs));
  EXPECT_EQ(session.ExitCode(), 255);
  EXPECT_EQ(session.CapturedStdout(), "");
  ExpectTerminalRestored(session);
}

// A printer node that is there at the printer check and gone at the open: a device that went
// away, whose open fails with "file not found" (2), not a new file to print into. The program is
// held between the two by stopping its terminal's output: the screen flush before the open then
// blocks until the output is started again. Making nodes needs the right to; without it the test
// is skipped.
TEST_F(PrinterRobustnessTest, PrinterGoneBetweenCheckAndOpenFailsTheOpen) {
  struct Case {
    const char* Name;
    bool Fifo;  // else a character device of /dev/null's kind
  };
  static constexpr Case Cases[] = {{"device node", false}, {"FIFO", true}};
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Name);
    const std::string node = Folder + "/printer";
    const std::string waiting = Folder + "/next";
    std::filesystem::remove(node);
    // A parallel printer whose driver is not there: its status cannot be read, "Print not ready."
    if (mknod(node.c_str(), S_IFCHR | 0600, makedev(6, 200)) != 0) {
      if (errno == EPERM) GTEST_SKIP() << "no right to make device nodes";
      FAIL() << "mknod: " << std::strerror(errno);
    }
    PtyOptions options;
    options.Env = {{"STIKWELL_LPT1", node}};
    PtySession session(options);
    ASSERT_TRUE(session.WaitForText("Q. Quit and exit to DOS", GuardMs));
    session.Send("p");
    ASSERT_TRUE(session.WaitForText("Print not ready.", GuardMs));

    // Now a printer that reads ready stands at the path.
    int reader = -1;
    if (c.Fifo) {
      ASSERT_EQ(mkfifo(waiting.c_str(), 0600), 0);
      reader = open(waiting.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(reader, 0);
    } else {
      ASSERT_EQ(mknod(waiting.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
    }
    ASSERT_EQ(rename(waiting.c_str(), node.c_str()), 0);

    const int terminal =
        open(("/proc/" + std::to_string(session.Pid()) + "/fd/0").c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(tcflow(terminal, TCOOFF), 0);
    session.Send("p");
    // The check passed and cleared the status line; its flush waits for the terminal.
    ASSERT_TRUE(WaitForTerminalWrite(session))
        << "the program should be writing to its stopped terminal";
    ASSERT_EQ(unlink(node.c_str()), 0);
    ASSERT_EQ(tcflow(terminal, TCOON), 0);
    close(terminal);

    const bool ended = session.WaitForExit(GuardMs);
    EXPECT_FALSE(std::filesystem::exists(node)) << "a file was made where the printer was";
    ASSERT_TRUE(ended) << session.Screen();
    EXPECT_EQ(session.ExitCode(), 2);
    EXPECT_EQ(session.CapturedStdout(), "Runtime error 002 at PrintLabels.\n");
    ExpectTerminalRestored(session);
    if (reader >= 0) close(reader);
  }
}

// The program's own terminal is no printer: printing there would scroll the form away. Whatever
// path leads to it, the open is refused with "access denied" (5) and nothing reaches the screen.
TEST_F(PrinterRobustnessTest, OwnTerminalIsRefusedAsAPrinter) {
  for (const char* target : {"/dev/tty", "/dev/stdin", "/proc/self/fd/2"}) {
    SCOPED_TRACE(target);
    PtyOptions options;
    options.Env = {{"STIKWELL_LPT1", target}};
    PtySession session(options);
    ASSERT_TRUE(session.WaitForText("Q. Quit and exit to DOS", GuardMs));
    session.Send("t");
    ASSERT_TRUE(session.WaitForExit(GuardMs));
    EXPECT_EQ(session.ExitCode(), 5);
    EXPECT_EQ(session.CapturedStdout(), "Runtime error 005 at PrintTestLabel.\n");
    EXPECT_EQ(session.Screen().find("XXXX"), std::string::npos) << "the test label was printed";
    ExpectTerminalRestored(session);
  }
}

// Two jobs never mix in one file: while another program holds the file's lock the job waits
// without writing, and once the lock is free it appends its sheet whole.
TEST_F(PrinterRobustnessTest, JobWaitsForTheLockOfItsFile) {
  const std::string file = Folder + "/labels.prn";
  const std::string other = "another program's sheet\n";
  const int holder = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  PtyOptions options;
  options.Env = {{"STIKWELL_LPT1", file}};
  PtySession session(options);
  ASSERT_TRUE(session.WaitForText("Q. Quit and exit to DOS", GuardMs));
  session.Send("p");
  long fd = -1;
  ASSERT_TRUE(WaitUntil(session, [&] { return InSystemCall(session.Pid(), SYS_flock, fd); }))
      << "the job should wait for the lock";
  ASSERT_EQ(write(holder, other.data(), other.size()), static_cast<ssize_t>(other.size()));
  EXPECT_EQ(ReadFile(file), other) << "the job wrote while another held the file";
  close(holder);
  const Job job = {{"", "", "", "", ""}, 1, 1, 1};
  const std::string expected = other + ExpectedSheet(job);
  EXPECT_TRUE(WaitUntil(session, [&] { return ReadFile(file) == expected; })) << ReadFile(file);
  session.Send("q");
  ASSERT_TRUE(session.WaitForExit(GuardMs));
  EXPECT_EQ(session.ExitCode(), 0);
}

}  // namespace
