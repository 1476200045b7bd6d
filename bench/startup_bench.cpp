// Start-up to the first screen: the real program started on a pseudo-terminal until the form's
// last field is on the screen, against a minimal ncurses program drawing the same screen, and the
// floor, the same program built without the CUPS target (it links neither libcups nor cairo),
// rounds interleaved in one run; --before PATH adds another binary (an older build) to every
// round. Ratios are to the ncurses program.
//
//   startup_bench [--rounds N] [--before PATH]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/pty/pty_session.h"

namespace {

// What the first screen is complete with.
constexpr const char FirstScreenText[] = "Assign printer to: [LPT1]";

// One binary measured.
struct Contender {
  std::string Name;
  std::string Path;
  std::vector<double> Milliseconds;
};

// Milliseconds from starting path on a terminal until its first screen is whole; negative when
// it never came. The program is then ended with Q.
double TimeFirstScreen(const std::string& path) {
  PtyOptions options;
  options.Env = {{"STIKWELL_LPT1", "/dev/null"}};
  auto start = std::chrono::steady_clock::now();
  PtySession session(options, path);
  bool shown = session.WaitForText(FirstScreenText, 10000);
  double elapsed =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  session.Send("q");
  session.WaitForExit(10000);
  return shown ? elapsed : -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Fastest(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 40;
  std::vector<Contender> contenders = {{"stikwell", STIKWELL_BINARY, {}},
                                       {"minimal ncurses program", STIKWELL_NCURSES_BINARY, {}},
                                       {"floor (no CUPS, no cairo)", STIKWELL_FLOOR_BINARY, {}}};
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--before") == 0) contenders.push_back({"before", argv[i + 1], {}});
  }
  for (Contender& contender : contenders) TimeFirstScreen(contender.Path);  // warm the caches
  for (int round = 0; round < rounds; ++round) {
    // Every other round in the opposite order, so that no binary always goes first.
    for (size_t i = 0; i < contenders.size(); ++i) {
      Contender& contender = contenders[round % 2 == 0 ? i : contenders.size() - 1 - i];
      double milliseconds = TimeFirstScreen(contender.Path);
      if (milliseconds < 0) {
        std::fprintf(stderr, "startup_bench: %s showed no form\n", contender.Path.c_str());
        return 1;
      }
      contender.Milliseconds.push_back(milliseconds);
    }
  }
  // The median, and the fastest round, which a busy machine disturbs least.
  const double yardstick = Median(contenders[1].Milliseconds);
  const double yardstickFastest = Fastest(contenders[1].Milliseconds);
  std::printf("Start-up to the first screen over %d rounds: median, and fastest\n", rounds);
  for (const Contender& contender : contenders) {
    double median = Median(contender.Milliseconds);
    double fastest = Fastest(contender.Milliseconds);
    std::printf("  %-28s %7.2f ms  %5.2fx ncurses   %7.2f ms  %5.2fx\n", contender.Name.c_str(),
                median, median / yardstick, fastest, fastest / yardstickFastest);
  }
  std::printf("  goal: stikwell at most 1.00x the minimal ncurses program\n");
  return 0;
}
