// The zpl language on the real program: the form's full sheet (99,999 rows of 9) against one row,
// in bytes, which must not depend on the amount; and a list of 1,000,000 records three across in
// ZPL against the same list in plain text, to /dev/null, timed in the same run (goal <= 1.5x).

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/pty/program_run.h"

namespace {

constexpr int Records = 1000000;
constexpr int Rounds = 3;

// Runs the program with args and the printers file printers to its end; its wall time in seconds,
// or ends the benchmark when it fails.
double TimeRun(const std::string& printers, std::vector<std::string> args) {
  RunOptions options;
  options.Args = {"--printers", printers};
  options.Args.insert(options.Args.end(), args.begin(), args.end());
  const auto start = std::chrono::steady_clock::now();
  RunResult result = RunToEnd(options);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (result.ExitCode != 0) {
    std::fprintf(stderr, "run failed (%d): %s\n", result.ExitCode, result.Stderr.c_str());
    std::exit(1);
  }
  return seconds;
}

long long FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

}  // namespace

int main() {
  char folder[] = "/tmp/stikwell-zpl-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string dir = folder;
  const std::string printers = dir + "/printers.toml";
  const std::string sheet = dir + "/sheet.zpl";
  {
    std::ofstream file(printers);
    file << "[LPT1]\ntarget = \"/dev/null\"\n"
         << "[LPT2]\ntarget = \"/dev/null\"\nlanguage = \"zpl\"\nstock = \"50x25mm\"\n"
         << "[LPT3]\ntarget = \"" << sheet << "\"\nlanguage = \"zpl\"\nstock = \"25x12mm\"\n";
  }
  const std::string list = dir + "/list.txt";
  {
    std::ofstream file(list, std::ios::binary);
    for (int i = 1; i <= Records; ++i)
      file << "Customer " << i << "\n" << i << " High Street\nCambridge CB2 1TN\n\n";
  }

  long long bytes[2] = {};
  const int amounts[2] = {1, 99999};
  for (int i = 0; i < 2; ++i) {
    std::filesystem::remove(sheet);
    TimeRun(printers,
            {"--print", "-P", "LPT3", "-c9", "--line1", "Customer 1", "--line2", "1 High Street",
             "--line3", "Cambridge CB2 1TN", "-n", std::to_string(amounts[i])});
    bytes[i] = FileSize(sheet);
  }
  std::printf(
      "Form's sheet of 9 across in ZPL: 1 row %lld bytes, 99999 rows %lld bytes "
      "(%.2fx; goal 1.00x: one format whatever the amount)\n",
      bytes[0], bytes[1], static_cast<double>(bytes[1]) / static_cast<double>(bytes[0]));

  double text = 1e9;
  double zpl = 1e9;
  for (int round = 0; round < Rounds; ++round) {
    text = std::min(text, TimeRun(printers, {"--print", "-P", "LPT1", "-c3", "--list", list}));
    zpl = std::min(zpl, TimeRun(printers, {"--print", "-P", "LPT2", "-c3", "--list", list}));
  }
  std::printf(
      "List of %d records, 3 across, to /dev/null: text %.0f ms, ZPL %.0f ms "
      "(%.2fx; goal <= 1.5x)\n",
      Records, text * 1e3, zpl * 1e3, zpl / text);
  std::filesystem::remove_all(dir);
  return 0;
}
