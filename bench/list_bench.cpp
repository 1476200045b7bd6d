// Label lists on the real program: a list of 1,000,000 records (text, CSV without quotes, CSV
// with quotes, a spreadsheet export merged into a template) printed three across to /dev/null and
// to a file on tmpfs, against the form printing the same number of label rows in the same rounds;
// the CSV list with quotes against the same list without them, and the text list through a pipe
// against the same list from its file; and the peak resident memory of a list of 10 records
// against one of 1,000,000. Usage: list_bench [--rounds N].

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int Records = 1000000;
constexpr int Columns = 3;
constexpr int FormMaxRows = 99999;

// Label rows of the list's sheet: the last row is padded with blank labels.
constexpr int SheetRows = (Records + Columns - 1) / Columns;

// What one run of the program took.
struct Measure {
  double Seconds = 0;
  double CpuSeconds = 0;  // user and system time: steadier than the wall time on a busy machine
  long PeakKiB = 0;
  int Status = -1;
};

// Writes the file at path into descriptor, then closes it.
void FeedPipe(int descriptor, const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> block(1 << 16);
  while (file.read(block.data(), static_cast<std::streamsize>(block.size())) || file.gcount() > 0) {
    const char* bytes = block.data();
    auto left = static_cast<size_t>(file.gcount());
    while (left > 0) {
      ssize_t written = write(descriptor, bytes, left);
      if (written <= 0) break;
      bytes += written;
      left -= static_cast<size_t>(written);
    }
  }
  close(descriptor);
}

// Runs the program with args, LPT1 going to printer and standard input a pipe fed from the file
// input (empty: /dev/null), and measures its wall time and peak resident memory.
Measure RunProgram(const std::vector<std::string>& args, const std::string& printer,
                   const std::string& input = "") {
  std::vector<std::string> all = {STIKWELL_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  setenv("STIKWELL_LPT1", printer.c_str(), 1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int ends[2] = {-1, -1};
  if (input.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  } else if (pipe2(ends, O_CLOEXEC) == 0) {
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  }
  const auto start = std::chrono::steady_clock::now();
  pid_t child = -1;
  Measure measure;
  const bool spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  if (ends[0] >= 0) {
    close(ends[0]);
    FeedPipe(ends[1], input);
  }
  if (spawned) {
    int status = 0;
    rusage usage = {};
    wait4(child, &status, 0, &usage);
    measure.Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measure.PeakKiB = usage.ru_maxrss;
    measure.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    measure.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return measure;
}

// Writes a text list, a CSV list with quoted fields and one without quotes, of count records of
// three lines each, and a spreadsheet export of count rows of seven fields for a template.
void WriteLists(const std::string& dir, const std::string& size, int count) {
  std::ofstream textFile(dir + "/" + size + ".txt", std::ios::binary);
  std::ofstream csvFile(dir + "/" + size + ".csv", std::ios::binary);
  std::ofstream plainFile(dir + "/" + size + "-plain.csv", std::ios::binary);
  std::ofstream sheetFile(dir + "/" + size + "-export.csv", std::ios::binary);
  csvFile << "Name,Street,Town\n";
  plainFile << "Name,Street,Town\n";
  sheetFile << "First Name,Last Name,Street,Street 2,Town,Phone,E-mail\n";
  for (int i = 1; i <= count; ++i) {
    textFile << "Customer " << i << "\n" << i << " High Street\nCambridge CB2 1TN\n\n";
    csvFile << "\"Customer " << i << "\"," << i << " High Street,\"Cambridge, CB2 1TN\"\n";
    plainFile << "Customer " << i << "," << i << " High Street,Cambridge CB2 1TN\n";
    sheetFile << "Customer," << i << "," << i << " High Street,,Cambridge CB2 1TN,01223 " << i
              << ",c" << i << "@example.com\n";
  }
}

// The options of the template run: the export's fields picked and joined by the form's lines.
const std::vector<std::string> TemplateOptions = {
    "--header",   "--line1",  "{First Name} {last name}",
    "--line2",    "{Street}", "--line3",
    "{Street 2}", "--line4",  "{Town}"};

// Wall and processor time of a run, or of several added up.
struct Times {
  double Wall = 1e9;
  double Cpu = 1e9;
};

// The faster of two, each time on its own.
Times Fastest(const Times& a, const Times& b) {
  return {std::min(a.Wall, b.Wall), std::min(a.Cpu, b.Cpu)};
}

// Runs the list once; every run must succeed.
Times TimeList(const std::vector<std::string>& args, const std::string& printer,
               const std::string& input = "") {
  if (printer != "/dev/null") std::filesystem::remove(printer);
  Measure run = RunProgram(args, printer, input);
  if (run.Status != 0) {
    std::fprintf(stderr, "list run failed: %d\n", run.Status);
    std::exit(1);
  }
  return {run.Seconds, run.CpuSeconds};
}

// Runs the form as often as it takes to print SheetRows rows three across, in runs of at most
// FormMaxRows rows; the time of all of them.
Times TimeForm(const std::string& printer) {
  if (printer != "/dev/null") std::filesystem::remove(printer);
  Times total = {0, 0};
  for (int left = SheetRows; left > 0; left -= FormMaxRows) {
    const int rows = left < FormMaxRows ? left : FormMaxRows;
    Measure run = RunProgram({"--print", "-c3", "--line1", "Customer 1", "--line2", "1 High Street",
                              "--line3", "Cambridge CB2 1TN", "-n", std::to_string(rows)},
                             printer);
    if (run.Status != 0) {
      std::fprintf(stderr, "form run failed: %d\n", run.Status);
      std::exit(1);
    }
    total.Wall += run.Seconds;
    total.Cpu += run.CpuSeconds;
  }
  return total;
}

// Size of a file, or -1.
long long FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// One kind of run that is timed against the form: its name, its arguments after --print -c3,
// its goal as a ratio and what it is measured against (the form, or the run named there).
struct TimedRun {
  const char* Name;
  std::vector<std::string> Args;
  bool Pipe;  // the list comes through a pipe on standard input, from the file in Args[1]
  double Goal;
  int Against;  // index of the run this one is compared with; -1 for the form
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  if (argc == 3 && std::string(argv[1]) == "--rounds") rounds = std::atoi(argv[2]);
  char folder[] = "/tmp/stikwell-list-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string dir = folder;
  WriteLists(dir, "big", Records);
  WriteLists(dir, "small", 10);
  const std::string shm = "/dev/shm/stikwell-list-bench-" + std::to_string(getpid()) + ".prn";
  const std::string big = dir + "/big";
  const TimedRun runs[] = {
      {"text list", {"--list", big + ".txt"}, false, 1.5, -1},
      {"CSV without quotes", {"--list", big + "-plain.csv", "--header"}, false, 1.5, -1},
      {"CSV with quotes", {"--list", big + ".csv", "--header"}, false, 1.5, 1},
      {"template merge", {"--list", big + "-export.csv"}, false, 2.0, -1},
      {"text list, a pipe", {"--list", big + ".txt"}, true, 1.1, 0},
  };
  constexpr int RunCount = sizeof runs / sizeof runs[0];

  std::printf(
      "List of %d records, %d across (%d label rows); form: the same rows in runs of at most "
      "%d; fastest of %d interleaved rounds\n",
      Records, Columns, SheetRows, FormMaxRows, rounds);
  for (const std::string& target : {std::string("/dev/null"), shm}) {
    Times form;
    Times best[RunCount];
    for (int round = 0; round < rounds; ++round) {
      form = Fastest(form, TimeForm(target));
      const long long formBytes = target == shm ? FileSize(shm) : 0;
      for (int i = 0; i < RunCount; ++i) {
        std::vector<std::string> args = {"--print", "-c3"};
        args.insert(args.end(), runs[i].Args.begin(), runs[i].Args.end());
        if (runs[i].Args[1] == big + "-export.csv")
          args.insert(args.end(), TemplateOptions.begin(), TemplateOptions.end());
        const std::string input = runs[i].Pipe ? runs[i].Args[1] : "";
        if (runs[i].Pipe) args[3] = "-";
        best[i] = Fastest(best[i], TimeList(args, target, input));
        if (round == 0 && target == shm && FileSize(shm) != formBytes)
          std::printf("  %s: sheet of %lld bytes, the form's %lld\n", runs[i].Name, FileSize(shm),
                      formBytes);
      }
    }
    std::printf("%s: form %.0f ms (processor %.0f ms)\n",
                target == shm ? "tmpfs file" : "/dev/null", form.Wall * 1e3, form.Cpu * 1e3);
    for (int i = 0; i < RunCount; ++i) {
      const Times& base = runs[i].Against < 0 ? form : best[runs[i].Against];
      std::printf("  %-20s %5.0f ms %.2fx, processor %5.0f ms %.2fx of %-18s (goal <= %.1fx)\n",
                  runs[i].Name, best[i].Wall * 1e3, best[i].Wall / base.Wall, best[i].Cpu * 1e3,
                  best[i].Cpu / base.Cpu,
                  runs[i].Against < 0 ? "the form" : runs[runs[i].Against].Name, runs[i].Goal);
    }
  }
  std::filesystem::remove(shm);

  struct MemoryCase {
    const char* Name;
    std::string File;
    std::vector<std::string> Options;
    bool Stdin;
  };
  const MemoryCase cases[] = {
      {"text file", ".txt", {}, false},
      {"CSV file", ".csv", {"--header"}, false},
      {"text, a pipe", ".txt", {}, true},
      {"template", "-export.csv", TemplateOptions, false},
  };
  for (const MemoryCase& c : cases) {
    long peaks[2] = {};
    const char* sizes[2] = {"/small", "/big"};
    for (int i = 0; i < 2; ++i) {
      const std::string list = dir + sizes[i] + c.File;
      std::vector<std::string> args = {"--print", "-c3", "--list", c.Stdin ? "-" : list};
      args.insert(args.end(), c.Options.begin(), c.Options.end());
      Measure run = RunProgram(args, "/dev/null", c.Stdin ? list : "");
      peaks[i] = run.Status == 0 ? run.PeakKiB : -1;
    }
    std::printf(
        "Peak resident memory, %-14s 10 records %6ld KiB, %d records %6ld KiB, "
        "difference %ld KiB (goal <= 1024)\n",
        c.Name, peaks[0], Records, peaks[1], peaks[1] - peaks[0]);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
