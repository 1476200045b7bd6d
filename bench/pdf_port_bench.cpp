// The pdf language on the real program: the peak memory of 10,000 label pages against 10 pages
// of the same labels in one run (goal: within 16 MiB), on a roll to a file and on a sheet to a
// command, with the pages per second of the long job.

#include <spawn.h>
#include <sys/resource.h>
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

// One run: its wall time and its peak resident memory.
struct PortRun {
  double Seconds = 0;
  long PeakKiB = 0;
};

// Runs the program with args to its end; ends the benchmark when it fails.
PortRun RunPort(std::vector<std::string> args) {
  args.insert(args.begin(), STIKWELL_BINARY);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = -1;
  int status = -1;
  rusage usage = {};
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
      wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the run failed (status %d)\n", status);
    std::exit(1);
  }
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          usage.ru_maxrss};
}

// A port's two runs, 10 pages and 10,000, told as one line.
void ComparePages(const std::string& what, const std::vector<std::string>& args,
                  const std::string& rowsFor10, const std::string& rowsFor10000) {
  std::vector<std::string> few = args;
  few.insert(few.end(), {"-n", rowsFor10});
  std::vector<std::string> many = args;
  many.insert(many.end(), {"-n", rowsFor10000});
  const PortRun small = RunPort(few);
  const PortRun large = RunPort(many);
  const double growthMiB = static_cast<double>(large.PeakKiB - small.PeakKiB) / 1024.0;
  std::printf(
      "%s: 10 pages %ld KiB, 10000 pages %ld KiB (+%.1f MiB; goal <= 16 MiB), "
      "%.0f pages/s\n",
      what.c_str(), small.PeakKiB, large.PeakKiB, growthMiB, 10000 / large.Seconds);
}

}  // namespace

int main() {
  char folder[] = "/tmp/stikwell-pdf-port-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string dir = folder;
  const std::string printers = dir + "/printers.toml";
  {
    std::ofstream file(printers);
    file << "[LPT1]\ntarget = \"" << dir << "/roll.pdf\"\nlanguage = \"pdf\"\n"
         << "stock = \"dymo-30252\"\n"
         << "[LPT2]\ntarget = \"|cat > /dev/null\"\nlanguage = \"pdf\"\nstock = \"avery-l7160\"\n";
  }
  const std::vector<std::string> lines = {"--line1", "Customer 12345",
                                          "--line2", "0123456789012345678901234567890123",
                                          "--line3", "Cambridge CB2 1TN"};
  std::vector<std::string> roll = {"--printers", printers, "--print", "-P", "LPT1"};
  roll.insert(roll.end(), lines.begin(), lines.end());
  std::vector<std::string> sheet = {"--printers", printers, "--print", "-P", "LPT2", "-c", "3"};
  sheet.insert(sheet.end(), lines.begin(), lines.end());
  ComparePages("dymo-30252 roll to a file", roll, "10", "10000");
  ComparePages("avery-l7160 sheet, 3 across, to a command", sheet, "70", "70000");
  std::filesystem::remove_all(dir);
  return 0;
}
