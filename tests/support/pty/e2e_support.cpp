// What the end-to-end tests share around the pty harness: waits, the terminal restore check,
// scratch folders, the expected label sheet and the /proc readers.

#include "support/pty/e2e_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/sheet_model.h"

namespace {

using Clock = std::chrono::steady_clock;

// Terminal codes that switch to the alternate screen (xterm's three variants).
constexpr std::string_view AlternateScreenCodes[] = {"\x1b[?1049h", "\x1b[?1047h", "\x1b[?47h"};

// Modes the program switches on (xterm's keypad transmit and bracketed paste) and must switch
// off again, without their final h or l.
constexpr std::string_view TerminalModes[] = {"\x1b[?1", "\x1b[?2004"};

// Where a descriptor of a process leads, empty when it leads nowhere.
std::string DescriptorPath(pid_t pid, long fd) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd),
                                       error)
      .string();
}

}  // namespace

bool WaitUntil(PtySession& session, const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    // No cell ever shows a control character: this only pumps, for at most 20 ms.
    if (!session.WaitForText("\x01", 20) && session.WaitForExit(0)) return done();
  }
  return true;
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void ExpectModesRestored(const PtySession& session) {
  const termios before = session.ModesBefore();
  const termios after = session.CurrentModes();
  EXPECT_EQ(after.c_iflag, before.c_iflag) << "c_iflag";
  EXPECT_EQ(after.c_oflag, before.c_oflag) << "c_oflag";
  EXPECT_EQ(after.c_cflag, before.c_cflag) << "c_cflag";
  EXPECT_EQ(after.c_lflag, before.c_lflag) << "c_lflag";
  EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof before.c_cc), 0) << "c_cc differs";
  EXPECT_EQ(cfgetispeed(&after), cfgetispeed(&before)) << "input speed";
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before)) << "output speed";
}

void ExpectTerminalRestored(const PtySession& session) {
  ExpectModesRestored(session);
  EXPECT_TRUE(session.CursorVisible()) << "a hidden cursor left behind";
  const std::string& bytes = session.TerminalBytes();
  for (std::string_view mode : TerminalModes) {
    const size_t on = bytes.rfind(std::string(mode) + "h");
    const size_t off = bytes.rfind(std::string(mode) + "l");
    EXPECT_TRUE(on == std::string::npos || (off != std::string::npos && off > on))
        << "mode " << mode.substr(1) << " left on";
  }
  for (std::string_view code : AlternateScreenCodes) {
    EXPECT_EQ(session.TerminalBytes().find(code), std::string::npos) << "alternate screen used";
  }
}

void ScratchFolderTest::SetUp() { ASSERT_FALSE(Folder.empty()) << "no scratch folder"; }

void ScratchFolderTest::TearDown() {
  if (Reader >= 0) close(Reader);
  Reader = -1;
}

PtyOptions ScratchFolderTest::WithFifoPrinter() {
  const std::string fifo = Folder + "/printer";
  if (Reader >= 0) close(Reader);
  std::filesystem::remove(fifo);
  EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  Reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  EXPECT_GE(Reader, 0) << std::strerror(errno);
  PtyOptions options;
  options.Env = {{"STIKWELL_LPT1", fifo}};
  return options;
}

// The job's sheet, from the one sheet model.
std::string ExpectedSheet(const Job& job) {
  Record label;
  for (std::string_view line : job.Lines) label.emplace_back(line);
  return ModelFormSheet(label, job.Columns, job.Start, job.Rows);
}

std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  for (const char byte : row) {
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) cells.emplace_back();
    cells.back() += byte;
  }
  return cells;
}

// Fields 3, 14 and 15 of /proc/PID/stat, counted after the command name in parentheses, which may
// itself hold blanks and parentheses.
ProcessStat ReadProcessStat(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  ProcessStat stat;
  if (!std::getline(file, line)) return stat;
  const size_t name = line.rfind(')');
  if (name == std::string::npos || name + 2 >= line.size()) return stat;
  std::istringstream fields(line.substr(name + 2));
  std::string field;
  std::vector<std::string> values;
  while (fields >> field) values.push_back(field);
  if (values.size() < 13) return stat;
  stat.Known = true;
  stat.State = values[0][0];
  stat.CpuTicks = std::stoll(values[11]) + std::stoll(values[12]);
  return stat;
}

long long BytesReadBy(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value) {
    if (name == "rchar:") return value;
  }
  return -1;
}

bool InSystemCall(pid_t pid, long number, long& firstArgument) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long called = -1;
  std::string argument;
  if (!(file >> called >> argument) || called != number) return false;  // "running" reads as none
  firstArgument = std::stol(argument, nullptr, 16);
  return true;
}

bool WaitForBlockedWrite(PtySession& session, int reader) {
  const int capacity = fcntl(reader, F_GETPIPE_SZ);
  return WaitUntil(session, [&] {
    int queued = 0;
    return ioctl(reader, FIONREAD, &queued) == 0 && queued >= capacity - 4096 &&
           ReadProcessStat(session.Pid()).State == 'S';
  });
}

bool WaitForTerminalWrite(PtySession& session) {
  const pid_t pid = session.Pid();
  return WaitUntil(session, [&] {
    long fd = -1;
    if (!InSystemCall(pid, SYS_write, fd)) return false;
    const std::string target = DescriptorPath(pid, fd);
    return target == "/dev/tty" || target == DescriptorPath(pid, 0);
  });
}
