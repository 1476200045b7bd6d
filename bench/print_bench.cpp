// The full label sheet (9 columns, 99999 rows: 163,098,369 bytes) through the real printing code,
// against a floor writer that makes the same write() calls from pieces made beforehand; and the
// peak resident memory of a job of 1 row against one of 99999 rows, each in a fresh process.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/label_form.h"
#include "printing/label_printing.h"
#include "support/scripted_host.h"

extern char** environ;

namespace {

constexpr int Columns = 9;
constexpr int Rows = 99999;
constexpr long long SheetBytes = 163098369;

const char* const Lines[5] = {"Stikwell Label Printing Company", "12 High Street", "Cambridge",
                              "CB2 1TN", "United Kingdom"};

// Folder for the file runs.
std::string Folder;

// Sets up the form of the full sheet with LPT1 going to target.
void PrepareSheet(const std::string& target, int32_t rows) {
  setenv("STIKWELL_LPT1", target.c_str(), 1);
  StartScriptedConsole();
  for (int n = 0; n < 5; ++n) AssignText(LabelForm.MessageLine[n], Lines[n]);
  LabelForm.ColumnCount = Columns;
  LabelForm.StartColumn = 1;
  LabelForm.RowCount = rows;
}

// The pieces of one label row, in the order the program hands them over: per print line, one
// piece per label position and one for the line end.
std::vector<std::string> RowPieces() {
  std::vector<std::string> pieces;
  for (int n = 0; n < 5; ++n) {
    std::string position = Lines[n];
    position.resize(36, ' ');
    for (int column = 0; column < Columns; ++column) pieces.push_back(position);
    pieces.push_back(n < 4 ? "\r\n" : "\n\r\n");
  }
  return pieces;
}

// The floor: the same write() calls on a descriptor opened the way the program opens it.
void WriteFloor(const std::string& target, bool file, const std::vector<std::string>& pieces) {
  int descriptor = file ? open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666)
                        : open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (descriptor < 0) std::abort();
  for (int row = 0; row < Rows; ++row) {
    for (const std::string& piece : pieces) {
      const char* bytes = piece.data();
      size_t left = piece.size();
      while (left > 0) {
        ssize_t written = write(descriptor, bytes, left);
        if (written <= 0) std::abort();
        bytes += written;
        left -= static_cast<size_t>(written);
      }
    }
  }
  if (close(descriptor) != 0) std::abort();
}

// Size of a file, or -1.
long long FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

void ProgramToDevNull(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    PrepareSheet("/dev/null", Rows);
    state.ResumeTiming();
    PrintLabels();
  }
  state.SetBytesProcessed(state.iterations() * SheetBytes);
}

void FloorToDevNull(benchmark::State& state) {
  const std::vector<std::string> pieces = RowPieces();
  for (auto _ : state) WriteFloor("/dev/null", false, pieces);
  state.SetBytesProcessed(state.iterations() * SheetBytes);
}

void ProgramToFile(benchmark::State& state) {
  const std::string path = Folder + "/program.prn";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(path);
    PrepareSheet(path, Rows);
    state.ResumeTiming();
    PrintLabels();
  }
  if (FileSize(path) != SheetBytes) state.SkipWithError("the program's sheet has the wrong size");
  std::filesystem::remove(path);
  state.SetBytesProcessed(state.iterations() * SheetBytes);
}

void FloorToFile(benchmark::State& state) {
  const std::string path = Folder + "/floor.prn";
  const std::vector<std::string> pieces = RowPieces();
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(path);
    state.ResumeTiming();
    WriteFloor(path, true, pieces);
  }
  if (FileSize(path) != SheetBytes) state.SkipWithError("the floor's sheet has the wrong size");
  std::filesystem::remove(path);
  state.SetBytesProcessed(state.iterations() * SheetBytes);
}

// Each benchmark several times; the ratios use the fastest repetition of each, which is the least
// disturbed by other work on the machine.
BENCHMARK(ProgramToDevNull)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(FloorToDevNull)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(ProgramToFile)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(FloorToFile)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The console report, keeping the fastest real time of each benchmark.
class FastestRunReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      std::string name = run.run_name.function_name;
      auto found = Fastest.find(name);
      if (found == Fastest.end() || seconds < found->second) Fastest[name] = seconds;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> Fastest;
};

// Peak resident memory of this process so far, in KiB, from /proc/self/status.
long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// In a child: prints a sheet of rows rows to /dev/null and writes the peak resident memory.
int ReportPeakResident(int32_t rows) {
  PrepareSheet("/dev/null", rows);
  PrintLabels();
  std::printf("%ld\n", PeakResidentKiB());
  return 0;
}

// Runs this program again to print rows rows in a fresh process; returns its peak in KiB.
long MeasurePeakResident(int32_t rows) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  std::string count = std::to_string(rows);
  char self[] = "/proc/self/exe";
  char option[] = "--peak-resident-rows";
  char* arguments[] = {self, option, count.data(), nullptr};
  pid_t child = -1;
  int error = posix_spawn(&child, self, &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (error != 0) return -1;
  std::string output;
  char buffer[64];
  ssize_t got = 0;
  while ((got = read(ends[0], buffer, sizeof buffer)) > 0)
    output.append(buffer, static_cast<size_t>(got));
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return std::strtol(output.c_str(), nullptr, 10);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--peak-resident-rows") == 0)
    return ReportPeakResident(std::atoi(argv[2]));
  char folder[] = "/tmp/stikwell-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  Folder = folder;
  benchmark::Initialize(&argc, argv);
  FastestRunReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::filesystem::remove_all(Folder);

  std::printf("\nSheet: %d columns, %d rows, %lld bytes\n", Columns, Rows, SheetBytes);
  const char* targets[][3] = {{"/dev/null", "ProgramToDevNull", "FloorToDevNull"},
                              {"file", "ProgramToFile", "FloorToFile"}};
  for (const auto& target : targets) {
    auto program = reporter.Fastest.find(target[1]);
    auto floor = reporter.Fastest.find(target[2]);
    if (program == reporter.Fastest.end() || floor == reporter.Fastest.end()) continue;
    std::printf("%-10s program %8.1f ms  floor %8.1f ms  ratio program/floor %.3f (goal <= 1.10)\n",
                target[0], program->second * 1e3, floor->second * 1e3,
                program->second / floor->second);
  }
  long one = MeasurePeakResident(1);
  long full = MeasurePeakResident(Rows);
  std::printf(
      "Peak resident memory: 1 row %ld KiB, %d rows %ld KiB, difference %ld KiB (goal <= 64)\n",
      one, Rows, full, full - one);
  return 0;
}
