// Long runs over a pool on the real program and a private cupsd: 100,000 records in jobs of
// 1,000 to a class of three raw queues, with and without a journal, against the same records as
// one job to one queue, each timed until the last job has printed at its backend, with printers
// as fast as a pipe and with printers that take their time; and the peak resident memory of runs
// of 10, 100 and 1,000 jobs. Usage: pool_bench [--rounds N].

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/cups_server.h"

extern char** environ;

namespace {

constexpr long long Records = 100000;

// Bytes a second of the printers that take their time: a fast thermal printer's raw stream is
// far slower; this keeps the run to seconds.
constexpr long long PrinterRate = 20000000;

// What one run took.
struct Measure {
  double Seconds = 1e9;       // until the last job printed
  double ProgramSeconds = 0;  // until the program ended
  long PeakKiB = 0;
  int Status = -1;
};

// How many jobs the queues have printed whole.
size_t PrintedOn(const CupsServer& server, const std::vector<std::string>& queues) {
  size_t count = 0;
  for (const std::string& queue : queues) count += server.PrintedCount(queue);
  return count;
}

// Runs the program with args to LPT1 target, then waits until the queues have printed jobs more
// jobs; its time, peak memory and status.
Measure RunUntilPrinted(const CupsServer& server, const std::vector<std::string>& args,
                        const std::string& target, const std::vector<std::string>& queues,
                        size_t jobs) {
  std::vector<std::string> all = {STIKWELL_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(all.size() + 1);
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  setenv("STIKWELL_LPT1", target.c_str(), 1);
  const size_t before = PrintedOn(server, queues);
  Measure measure;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = -1;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return measure;
  int status = 0;
  rusage usage = {};
  wait4(child, &status, 0, &usage);
  measure.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  measure.PeakKiB = usage.ru_maxrss;
  measure.ProgramSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const timespec pause = {0, 1000000};
  while (measure.Status == 0 && PrintedOn(server, queues) < before + jobs)
    nanosleep(&pause, nullptr);
  measure.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return measure;
}

// A text list of Records three-line records.
void WriteList(const std::string& path) {
  std::ofstream file(path, std::ios::binary);
  for (long long i = 1; i <= Records; ++i)
    file << "Customer " << i << "\n" << i << " High Street\nCambridge CB2 1TN\n\n";
}

// One kind of run: its name, its target, the queues it prints on, its options and how many jobs
// it makes.
struct PoolRun {
  const char* Name;
  const char* Target;
  const std::vector<std::string>* Queues;
  std::vector<std::string> Options;
  size_t Jobs;
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 3;
  if (argc == 3 && std::string(argv[1]) == "--rounds") rounds = std::atoi(argv[2]);
  CupsServer server;
  if (!server.Running()) {
    std::fprintf(stderr, "no cupsd: %s\n", server.Problem.c_str());
    return 1;
  }
  const std::vector<std::string> pool = {"zebra1", "zebra2", "zebra3"};
  for (const std::string& queue : pool) server.AddQueue(queue);
  server.AddClass("pool", pool);
  server.AddQueue("single");
  // The same again with printers that take their time: a raw stream at PrinterRate.
  const std::vector<std::string> slowPool = {"slow1", "slow2", "slow3"};
  for (const std::string& queue : slowPool) {
    server.AddQueue(queue);
    server.SetBackendRate(queue, PrinterRate);
  }
  server.AddClass("slowpool", slowPool);
  server.AddQueue("slowsingle");
  server.SetBackendRate("slowsingle", PrinterRate);
  setenv("CUPS_SERVER", server.Address().c_str(), 1);
  char folder[] = "/tmp/stikwell-pool-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string dir = folder;
  const std::string list = dir + "/list.txt";
  const std::string journal = dir + "/run.journal";
  WriteList(list);

  const std::vector<std::string> single = {"single"};
  const std::vector<std::string> slowSingle = {"slowsingle"};
  const PoolRun runs[] = {
      {"one job, one queue", "cups:single", &single, {}, 1},
      {"jobs of 1000, class", "cups:pool", &pool, {"--job-size", "1000"}, 100},
      {"jobs of 1000, class, journal",
       "cups:pool",
       &pool,
       {"--job-size", "1000", "--journal", journal},
       100},
      {"one job, one queue", "cups:slowsingle", &slowSingle, {}, 1},
      {"jobs of 1000, class", "cups:slowpool", &slowPool, {"--job-size", "1000"}, 100},
      {"jobs of 1000, class, journal",
       "cups:slowpool",
       &slowPool,
       {"--job-size", "1000", "--journal", journal},
       100},
  };
  constexpr int RunCount = sizeof runs / sizeof runs[0];
  Measure best[RunCount];
  for (int round = 0; round < rounds; ++round) {
    for (int i = 0; i < RunCount; ++i) {
      std::vector<std::string> args = {"--print", "--list", list};
      args.insert(args.end(), runs[i].Options.begin(), runs[i].Options.end());
      std::filesystem::remove(journal);
      Measure run = RunUntilPrinted(server, args, runs[i].Target, *runs[i].Queues, runs[i].Jobs);
      if (run.Status != 0) {
        std::fprintf(stderr, "%s: exit status %d\n", runs[i].Name, run.Status);
        return 1;
      }
      if (run.Seconds < best[i].Seconds) best[i] = run;
    }
  }
  std::printf("%lld records, until the last job printed; fastest of %d interleaved rounds\n",
              Records, rounds);
  for (int i = 0; i < RunCount; ++i) {
    const int base = i < 3 ? 0 : 3;
    if (i % 3 == 0)
      std::printf(i == 0 ? "printers as fast as a pipe:\n"
                         : "printers of %lld MB/s (a sleep in the backend):\n",
                  PrinterRate / 1000000);
    std::printf("  %-30s %6.0f ms (the program %5.0f ms) %.2fx of one job (goal <= 1.3x)",
                runs[i].Name, best[i].Seconds * 1e3, best[i].ProgramSeconds * 1e3,
                best[i].Seconds / best[base].Seconds);
    if (i % 3 == 2)
      std::printf(", %.2fx of the run without a journal (goal <= 1.05x)",
                  best[i].Seconds / best[i - 1].Seconds);
    std::printf("\n");
  }

  std::printf("peak resident memory with a journal, by the number of jobs\n");
  long first = 0;
  for (const char* size : {"10000", "1000", "100"}) {
    std::filesystem::remove(journal);
    const size_t jobs = Records / std::stoll(size);
    Measure run = RunUntilPrinted(
        server, {"--print", "--list", list, "--job-size", size, "--journal", journal}, "cups:pool",
        pool, jobs);
    if (first == 0) first = run.PeakKiB;
    std::printf("  %5zu jobs: %6ld KiB %.2fx of 10 jobs (status %d)\n", jobs, run.PeakKiB,
                static_cast<double>(run.PeakKiB) / static_cast<double>(first), run.Status);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
