// Label lists on the real program: a list of 1,000,000 records (text, CSV with quoted fields, CSV
// without quotes) printed three across to /dev/null and to a file, against the form printing the
// same number of label rows in the same run; and the peak resident memory of a list of 10 records
// against one of 1,000,000, text and CSV, from a file and from a pipe on standard input.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
constexpr int Repetitions = 3;

// Label rows of the list's sheet: the last row is padded with blank labels.
constexpr int SheetRows = (Records + Columns - 1) / Columns;

// What one run of the program took.
struct Measure {
  double Seconds = 0;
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
    measure.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return measure;
}

// Writes a text list, a CSV list with quoted fields and one without quotes, of count records of
// three lines each.
void WriteLists(const std::string& text, const std::string& csv, const std::string& plainCsv,
                int count) {
  std::ofstream textFile(text, std::ios::binary);
  std::ofstream csvFile(csv, std::ios::binary);
  std::ofstream plainFile(plainCsv, std::ios::binary);
  csvFile << "Name,Street,Town\n";
  plainFile << "Name,Street,Town\n";
  for (int i = 1; i <= count; ++i) {
    textFile << "Customer " << i << "\n" << i << " High Street\nCambridge CB2 1TN\n\n";
    csvFile << "\"Customer " << i << "\"," << i << " High Street,\"Cambridge, CB2 1TN\"\n";
    plainFile << "Customer " << i << "," << i << " High Street,Cambridge CB2 1TN\n";
  }
}

// Fastest of Repetitions runs of the list; every run must succeed.
double TimeList(const std::vector<std::string>& args, const std::string& printer) {
  double best = 1e9;
  for (int i = 0; i < Repetitions; ++i) {
    if (printer != "/dev/null") std::filesystem::remove(printer);
    Measure run = RunProgram(args, printer);
    if (run.Status != 0) {
      std::fprintf(stderr, "list run failed: %d\n", run.Status);
      std::exit(1);
    }
    if (run.Seconds < best) best = run.Seconds;
  }
  return best;
}

// Fastest of Repetitions series of form runs that together print SheetRows rows three across.
double TimeForm(const std::string& printer) {
  double best = 1e9;
  for (int i = 0; i < Repetitions; ++i) {
    if (printer != "/dev/null") std::filesystem::remove(printer);
    double total = 0;
    for (int left = SheetRows; left > 0; left -= FormMaxRows) {
      const int rows = left < FormMaxRows ? left : FormMaxRows;
      Measure run =
          RunProgram({"--print", "-c3", "--line1", "Customer 1", "--line2", "1 High Street",
                      "--line3", "Cambridge CB2 1TN", "-n", std::to_string(rows)},
                     printer);
      if (run.Status != 0) {
        std::fprintf(stderr, "form run failed: %d\n", run.Status);
        std::exit(1);
      }
      total += run.Seconds;
    }
    if (total < best) best = total;
  }
  return best;
}

// Size of a file, or -1.
long long FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

}  // namespace

int main() {
  char folder[] = "/tmp/stikwell-list-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string dir = folder;
  const std::string bigText = dir + "/big.txt", bigCsv = dir + "/big.csv";
  const std::string smallText = dir + "/small.txt", smallCsv = dir + "/small.csv";
  const std::string bigPlain = dir + "/big-plain.csv", smallPlain = dir + "/small-plain.csv";
  WriteLists(bigText, bigCsv, bigPlain, Records);
  WriteLists(smallText, smallCsv, smallPlain, 10);
  const std::string file = dir + "/labels.prn";

  std::printf(
      "List of %d records, %d across (%d label rows); form: the same rows in runs of at "
      "most %d\n",
      Records, Columns, SheetRows, FormMaxRows);
  for (const std::string& target : {std::string("/dev/null"), file}) {
    const double text = TimeList({"--print", "--list", bigText, "-c3"}, target);
    const long long listBytes = target == file ? FileSize(file) : 0;
    const double csv = TimeList({"--print", "--list", bigCsv, "--header", "-c3"}, target);
    const double plain = TimeList({"--print", "--list", bigPlain, "--header", "-c3"}, target);
    const double form = TimeForm(target);
    const long long formBytes = target == file ? FileSize(file) : 0;
    if (listBytes != formBytes)
      std::printf("  sheet sizes differ: %lld %lld\n", listBytes, formBytes);
    std::printf(
        "%-10s form %7.0f ms  text list %7.0f ms (%.2fx)  CSV list %7.0f ms (%.2fx)  "
        "CSV without quotes %7.0f ms (%.2fx)  (goal <= 1.5x)\n",
        target == file ? "file" : "/dev/null", form * 1e3, text * 1e3, text / form, csv * 1e3,
        csv / form, plain * 1e3, plain / form);
  }
  std::filesystem::remove(file);

  struct MemoryCase {
    const char* Name;
    std::string Small, Large;
    std::vector<std::string> Options;
    bool Stdin;
  };
  const MemoryCase cases[] = {
      {"text file", smallText, bigText, {}, false},
      {"CSV file", smallCsv, bigCsv, {"--header"}, false},
      {"text, a pipe", smallText, bigText, {}, true},
  };
  for (const MemoryCase& c : cases) {
    long peaks[2] = {};
    const std::string* lists[2] = {&c.Small, &c.Large};
    for (int i = 0; i < 2; ++i) {
      std::vector<std::string> args = {"--print", "-c3", "--list", c.Stdin ? "-" : *lists[i]};
      args.insert(args.end(), c.Options.begin(), c.Options.end());
      Measure run = RunProgram(args, "/dev/null", c.Stdin ? *lists[i] : "");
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
