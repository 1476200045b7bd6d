// The full label sheet (9 across, 99,999 rows: 163,098,369 bytes) printed by the real program on a
// pseudo-terminal to /dev/null, a file and a FIFO, against three floors written by this process in
// the same run: the sheet's bytes, made beforehand, written in 64 KiB chunks (the floor the ratios
// are given against); the pieces of a row gathered and written in 64 KiB chunks; and the same
// write calls as one write per label cell and line end. Rounds interleave every contender on every
// target; the report gives medians and the spread. Then the program's peak resident memory at 1 row
// against the full sheet.
//
//   print_bench [--rounds N] [--rows N] [--target /dev/null|file|pipe] [--before PATH]
//               [--folder PATH]
//
// The file and the FIFO are made in a scratch folder under --folder: /dev/shm (a tmpfs, so that
// the file target measures the program rather than the disk) unless another is given.
//
// --before adds a second program binary (an older build) to every round, so that before and after
// come from the same run on the same machine.

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/pty/e2e_support.h"
#include "support/pty/pty_session.h"
#include "support/sheet_model.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Columns = 9;
constexpr int FullRows = 99999;
constexpr int DefaultRounds = 5;
constexpr size_t FloorChunk = 65536;
constexpr int MemoryGoalKiB = 64;
constexpr int WaitMs = 600000;  // failure guard for one job; the slowest takes seconds

const char* const Lines[5] = {"Stikwell Label Printing Company", "12 High Street", "Cambridge",
                              "CB2 1TN", "United Kingdom"};

// What the command line asks for.
struct Settings {
  int Rounds = DefaultRounds;
  int Rows = FullRows;
  std::string Before;               // an older program binary, or empty
  std::string Target;               // the one target to run, or empty for all three
  std::string Parent = "/dev/shm";  // where the scratch folder is made
};

// Where a job's bytes go.
enum class Target { DevNull, File, Pipe };
constexpr Target Targets[] = {Target::DevNull, Target::File, Target::Pipe};
const char* TargetName(Target target) {
  constexpr const char* Names[] = {"/dev/null", "file", "pipe"};
  return Names[static_cast<int>(target)];
}

// One contender's times on one target, and for a pipe the reader's processor time.
struct Series {
  std::vector<double> Seconds;
  std::vector<double> ReaderSeconds;
};

// A contender: a name and how it puts the sheet on a target path; returns the seconds taken, or
// a negative number when it failed.
struct Contender {
  std::string Name;
  std::function<double(const std::string& path)> Run;
  Series Results[3];
};

// Scratch folder, the sheet as it must arrive, and the pieces of one row as the program hands
// them over.
std::string Folder;
std::string Sheet;
std::vector<std::string> RowPieces;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The whole sheet and a row's pieces, from the sheet model.
void BuildSheet(int rows) {
  Job job = {{Lines[0], Lines[1], Lines[2], Lines[3], Lines[4]}, Columns, 1, rows};
  Sheet = ExpectedSheet(job);
  const Record label(std::begin(Lines), std::end(Lines));
  RowPieces = ModelRowPieces(std::vector<Record>(Columns, label), 1);
}

// Opens a target path the way the program opens it: a file for appending, a FIFO without waiting
// and then blocking, /dev/null for writing.
int OpenLikeTheProgram(const std::string& path, Target target) {
  if (target == Target::File)
    return open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  int descriptor = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor >= 0) fcntl(descriptor, F_SETFL, 0);
  return descriptor;
}

bool WriteWhole(int descriptor, const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t written = write(descriptor, bytes, count);
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

// The floor of chunked output: the row pieces gathered into 64 KiB and written a chunk at a time,
// the least any program that makes the sheet from its pieces has to do.
double WriteInChunks(const std::string& path, Target target, int rows) {
  static char chunk[FloorChunk];
  auto start = Clock::now();
  int descriptor = OpenLikeTheProgram(path, target);
  if (descriptor < 0) return -1;
  size_t held = 0;
  for (int row = 0; row < rows; ++row) {
    for (const std::string& piece : RowPieces) {
      const char* bytes = piece.data();
      size_t left = piece.size();
      while (left > 0) {
        size_t taken = std::min(left, FloorChunk - held);
        std::memcpy(chunk + held, bytes, taken);
        held += taken;
        bytes += taken;
        left -= taken;
        if (held == FloorChunk && !WriteWhole(descriptor, chunk, held)) return -1;
        if (held == FloorChunk) held = 0;
      }
    }
  }
  if (!WriteWhole(descriptor, chunk, held) || close(descriptor) != 0) return -1;
  return SecondsSince(start);
}

// The floor of the bytes alone: the sheet, already made, written in 64 KiB chunks.
double WriteSheetInChunks(const std::string& path, Target target) {
  auto start = Clock::now();
  int descriptor = OpenLikeTheProgram(path, target);
  if (descriptor < 0) return -1;
  for (size_t done = 0; done < Sheet.size(); done += FloorChunk) {
    if (!WriteWhole(descriptor, Sheet.data() + done, std::min(FloorChunk, Sheet.size() - done)))
      return -1;
  }
  if (close(descriptor) != 0) return -1;
  return SecondsSince(start);
}

// The floor of one write per piece: the same write calls as a device that passes each piece on.
double WriteInPieces(const std::string& path, Target target, int rows) {
  auto start = Clock::now();
  int descriptor = OpenLikeTheProgram(path, target);
  if (descriptor < 0) return -1;
  for (int row = 0; row < rows; ++row) {
    for (const std::string& piece : RowPieces) {
      if (!WriteWhole(descriptor, piece.data(), piece.size())) return -1;
    }
  }
  if (close(descriptor) != 0) return -1;
  return SecondsSince(start);
}

// Starts binary on a pty with LPT1 going to path and fills in the form of the sheet; false when
// the form did not show it.
bool PrepareProgram(PtySession& session, int rows) {
  if (!session.WaitForText("Quit and exit to DOS", GuardMs)) return false;
  for (int n = 0; n < 5; ++n) session.Send(std::to_string(n + 1) + Lines[n] + "\r");
  std::string numbers = "6";
  numbers += std::to_string(Columns) + "\r8" + std::to_string(rows) + "\r";
  session.Send(numbers);
  const std::string columns = "Number of columns: [" + std::to_string(Columns) + "]";
  const std::string amount = "Amount to print:   [" + std::to_string(rows);
  // Back at the menu the cursor is hidden again: every key has been taken.
  return WaitUntil(session, [&] {
    const std::string screen = session.Screen();
    return screen.find(columns) != std::string::npos && screen.find(amount) != std::string::npos &&
           screen.find(Lines[4]) != std::string::npos && !session.CursorVisible();
  });
}

PtyOptions OptionsFor(const std::string& path) {
  PtyOptions options;
  options.Env = {{"STIKWELL_LPT1", path}};
  return options;
}

// The program's time from the print key to its end: P prints, the Q typed ahead ends it after.
double RunProgram(const std::string& binary, const std::string& path, int rows) {
  PtySession session(OptionsFor(path), binary);
  if (!PrepareProgram(session, rows)) return -1;
  auto start = Clock::now();
  session.Send("PQ");
  if (!session.WaitForExit(WaitMs) || session.ExitCode() != 0) return -1;
  return SecondsSince(start);
}

// A reader of the FIFO in a child process: counts the bytes until the writer has gone, then
// reports the count and its processor time through a pipe.
struct FifoReader {
  pid_t Pid = -1;
  int Report = -1;
};

FifoReader StartReader(const std::string& fifo) {
  int ready[2];
  int report[2];
  if (pipe(ready) != 0 || pipe(report) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    close(report[0]);
    int descriptor = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    (void)!write(ready[1], "r", 1);
    long long count = 0;
    static char buffer[1 << 16];
    for (;;) {
      pollfd watched = {descriptor, POLLIN, 0};
      if (poll(&watched, 1, -1) < 0) continue;
      ssize_t got = read(descriptor, buffer, sizeof buffer);
      if (got > 0) count += got;
      // A hang-up is reported only once a writer has come and gone.
      if (got == 0 && (watched.revents & POLLHUP) != 0) break;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    char line[64];
    int length = std::snprintf(line, sizeof line, "%lld %.6f\n", count, cpu);
    (void)!write(report[1], line, static_cast<size_t>(length));
    _exit(0);
  }
  close(ready[1]);
  close(report[1]);
  char byte = 0;
  (void)!read(ready[0], &byte, 1);
  close(ready[0]);
  return {child, report[0]};
}

// Waits for the reader; false when it did not see the whole sheet.
bool FinishReader(const FifoReader& reader, double& cpuSeconds) {
  char line[64] = {};
  ssize_t got = read(reader.Report, line, sizeof line - 1);
  close(reader.Report);
  int status = 0;
  waitpid(reader.Pid, &status, 0);
  long long count = -1;
  if (got <= 0 || std::sscanf(line, "%lld %lf", &count, &cpuSeconds) != 2) return false;
  return count == static_cast<long long>(Sheet.size());
}

// True when the file holds exactly the sheet.
bool FileHoldsSheet(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return content == Sheet;
}

// One run of a contender on a target: the path made ready, the run, and its result checked.
void RunOnce(Contender& contender, Target target, bool checkContent) {
  std::string path = target == Target::DevNull ? "/dev/null" : Folder + "/sheet";
  std::filesystem::remove(Folder + "/sheet");
  FifoReader reader;
  if (target == Target::Pipe) {
    if (mkfifo(path.c_str(), 0600) != 0) return;
    reader = StartReader(path);
  }
  double seconds = contender.Run(path);
  double cpu = 0;
  bool whole = seconds >= 0;
  if (target == Target::Pipe) whole = FinishReader(reader, cpu) && whole;
  if (target == Target::File && whole) {
    struct stat info {};
    whole = stat(path.c_str(), &info) == 0 && static_cast<size_t>(info.st_size) == Sheet.size();
    if (whole && checkContent) whole = FileHoldsSheet(path);
  }
  std::filesystem::remove(Folder + "/sheet");
  if (!whole) {
    std::fprintf(stderr, "%s on %s: the sheet did not arrive whole\n", contender.Name.c_str(),
                 TargetName(target));
    return;
  }
  Series& series = contender.Results[static_cast<int>(target)];
  series.Seconds.push_back(seconds);
  if (target == Target::Pipe) series.ReaderSeconds.push_back(cpu);
}

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void ReportTimes(const std::vector<Contender>& contenders, int rounds) {
  std::printf("\nSheet: %d across, %zu bytes; %d interleaved rounds; times in ms\n", Columns,
              Sheet.size(), rounds);
  std::printf("%-10s %-22s %9s %9s %9s %7s %10s %12s\n", "target", "contender", "median", "min",
              "max", "runs", "x 64 KiB", "reader CPU");
  for (Target target : Targets) {
    int index = static_cast<int>(target);
    double floor = Median(contenders[0].Results[index].Seconds);
    for (const Contender& contender : contenders) {
      const Series& series = contender.Results[index];
      if (series.Seconds.empty()) continue;
      double median = Median(series.Seconds);
      auto [low, high] = std::minmax_element(series.Seconds.begin(), series.Seconds.end());
      std::printf("%-10s %-22s %9.1f %9.1f %9.1f %7zu %10.2f", TargetName(target),
                  contender.Name.c_str(), median * 1e3, *low * 1e3, *high * 1e3,
                  series.Seconds.size(), floor > 0 ? median / floor : 0.0);
      if (!series.ReaderSeconds.empty())
        std::printf(" %9.1f ms", Median(series.ReaderSeconds) * 1e3);
      std::printf("\n");
    }
  }
  std::printf(
      "Goal: the program within 3.00 x the 64 KiB floor on /dev/null, 1.20 x on a file "
      "(on tmpfs) and 1.50 x on a pipe.\n");
}

// A field in KiB from a /proc file of the form "Name:   123 kB", or -1.
long ProcKiB(const std::string& path, const std::string& name) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind(name, 0) == 0) return std::strtol(line.c_str() + name.size(), nullptr, 10);
  }
  return -1;
}

// The program's resident memory in KiB after printing rows rows to a file, read from /proc while
// it waits at the menu again: the peak the kernel kept (VmHWM, which it counts loosely) and the
// resident pages counted one by one (smaps_rollup), which is the peak too, as nothing is freed.
struct Resident {
  long Peak = -1;
  long Counted = -1;
};

Resident MeasureResident(const std::string& binary, int rows) {
  const std::string path = Folder + "/memory";
  std::filesystem::remove(path);
  PtySession session(OptionsFor(path), binary);
  if (!PrepareProgram(session, rows)) return {};
  const Job job = {{Lines[0], Lines[1], Lines[2], Lines[3], Lines[4]}, Columns, 1, 1};
  const auto size = static_cast<std::uintmax_t>(ExpectedSheet(job).size()) * rows;
  session.Send("P");
  bool waiting = WaitUntil(
      session,
      [&] {
        std::error_code error;
        if (std::filesystem::file_size(path, error) != size) return false;
        long argument = 0;
        return InSystemCall(session.Pid(), SYS_poll, argument) ||
               InSystemCall(session.Pid(), SYS_ppoll, argument);
      },
      WaitMs);
  Resident resident;
  const std::string proc = "/proc/" + std::to_string(session.Pid());
  if (waiting) {
    resident.Peak = ProcKiB(proc + "/status", "VmHWM:");
    resident.Counted = ProcKiB(proc + "/smaps_rollup", "Rss:");
  }
  session.Send("Q");
  session.WaitForExit(GuardMs);
  std::filesystem::remove(path);
  return resident;
}

// Medians of a few measurements of a job of rows rows.
Resident MedianResident(const std::string& binary, int rows) {
  constexpr int Runs = 3;
  std::vector<double> peaks;
  std::vector<double> counted;
  for (int run = 0; run < Runs; ++run) {
    Resident resident = MeasureResident(binary, rows);
    peaks.push_back(static_cast<double>(resident.Peak));
    counted.push_back(static_cast<double>(resident.Counted));
  }
  return {static_cast<long>(Median(peaks)), static_cast<long>(Median(counted))};
}

void ReportMemory(const std::string& name, const std::string& binary, int rows) {
  // Without address randomisation each run lays its memory out alike, so the runs differ only
  // by what the job itself touches.
  personality(ADDR_NO_RANDOMIZE);
  Resident one = MedianResident(binary, 1);
  Resident full = MedianResident(binary, rows);
  long difference = full.Counted - one.Counted;
  std::printf(
      "%-15s resident (pages counted) 1 row %5ld KiB, %d rows %5ld KiB, difference %4ld KiB%s\n"
      "%-15s peak (VmHWM)             1 row %5ld KiB, %d rows %5ld KiB, difference %4ld KiB\n",
      name.c_str(), one.Counted, rows, full.Counted, difference,
      difference <= MemoryGoalKiB ? "" : "  (over the goal)", "", one.Peak, rows, full.Peak,
      full.Peak - one.Peak);
}

Settings ReadSettings(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--rounds") settings.Rounds = std::max(1, std::atoi(argv[i + 1]));
    if (option == "--rows") settings.Rows = std::clamp(std::atoi(argv[i + 1]), 1, FullRows);
    if (option == "--before") settings.Before = argv[i + 1];
    if (option == "--target") settings.Target = argv[i + 1];
    if (option == "--folder") settings.Parent = argv[i + 1];
  }
  return settings;
}

}  // namespace

int main(int argc, char** argv) {
  const Settings settings = ReadSettings(argc, argv);
  std::string folder = settings.Parent + "/stikwell-bench-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) {
    std::fprintf(stderr, "print_bench: cannot make a folder in %s\n", settings.Parent.c_str());
    return 1;
  }
  Folder = folder;
  struct statfs filesystem {};
  const bool tmpfs = statfs(folder.c_str(), &filesystem) == 0 && filesystem.f_type == TMPFS_MAGIC;
  std::printf("Scratch folder %s (%s)\n", folder.c_str(), tmpfs ? "tmpfs" : "not tmpfs");
  BuildSheet(settings.Rows);
  const int rows = settings.Rows;

  std::vector<Contender> contenders;
  // The first contender is the floor the others are measured against.
  Target current = Target::DevNull;
  auto add = [&](const char* name, std::function<double(const std::string&)> run) {
    contenders.push_back(Contender{name, std::move(run), {}});
  };
  add("floor: 64 KiB writes",
      [&](const std::string& path) { return WriteSheetInChunks(path, current); });
  add("floor: pieces gathered",
      [&](const std::string& path) { return WriteInChunks(path, current, rows); });
  add("floor: a write a piece",
      [&](const std::string& path) { return WriteInPieces(path, current, rows); });
  add("program", [&](const std::string& path) { return RunProgram(STIKWELL_BINARY, path, rows); });
  if (!settings.Before.empty()) {
    add("program before",
        [&](const std::string& path) { return RunProgram(settings.Before, path, rows); });
  }

  std::printf("Rounds: %d; each runs every contender on every target, in a rotating order\n",
              settings.Rounds);
  for (int round = 0; round < settings.Rounds; ++round) {
    for (Target target : Targets) {
      if (!settings.Target.empty() && settings.Target != TargetName(target)) continue;
      current = target;
      for (size_t i = 0; i < contenders.size(); ++i) {
        Contender& contender = contenders[(i + static_cast<size_t>(round)) % contenders.size()];
        RunOnce(contender, target, round == 0);
      }
    }
    std::fprintf(stderr, "round %d of %d done\n", round + 1, settings.Rounds);
  }
  ReportTimes(contenders, settings.Rounds);

  std::printf("\nMemory, medians of 3 runs (goal: the full sheet within %d KiB of 1 row):\n",
              MemoryGoalKiB);
  ReportMemory("program", STIKWELL_BINARY, rows);
  if (!settings.Before.empty()) ReportMemory("program before", settings.Before, rows);
  std::filesystem::remove_all(Folder);
  return 0;
}
