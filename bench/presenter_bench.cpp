// What the presenter sends the terminal, in bytes, for the first screen, one typed character and
// a redisplay that changes nothing; how long the real program takes from start to its first
// complete screen on a pseudo-terminal; and the presenter's time per flush.

#include <benchmark/benchmark.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/label_form.h"
#include "app/program.h"
#include "platform/codec/presenter.h"
#include "platform/codec/terminfo.h"
#include "platform/text_console.h"
#include "screen/form_screen.h"
#include "support/presenter_capture.h"
#include "support/scripted_host.h"

namespace {

// Characters the bytes show: ShownText counted in UTF-8 characters.
int ShownCharacters(const std::string& bytes) {
  int count = 0;
  for (unsigned char byte : ShownText(bytes)) count += (byte & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// The program's start on the scripted console, shown through the presenter on terminal term.
void StartForm(const char* term) {
  if (!LoadTestTerminal(term)) std::fprintf(stderr, "no terminfo entry for %s\n", term);
  StartScriptedConsole(80, 25);
  StartPresenter(true, false, 80, 25, CapturePresenterOutput);
  CheckScreenSize();
  DrawScreen();
  SetFormDefaults();
  ShowForm();
}

void ReportBytes() {
  std::printf("Bytes sent to the terminal (80x25, UTF-8):\n");
  for (const char* term : {"xterm-256color", "tmux-256color", "screen", "linux"}) {
    StartForm(term);
    PresentConsole();
    std::string first = TakePresenterOutput();

    ShowForm();
    PresentConsole();
    std::string unchanged = TakePresenterOutput();

    // One character typed into ReadFieldLine at the amount field, with the cursor shown.
    MoveCursor(21, 8);
    SetCursorVisible(true);
    PresentConsole();
    TakePresenterOutput();
    ScriptText("7");
    ScratchText line = {};
    try {
      ReadFieldLine(line, 5);
    } catch (const ScriptEnded&) {
    }
    PresentConsole();
    std::string typed = TakePresenterOutput();
    std::printf(
        "  %-15s first screen %5zu bytes (budget 4096 on xterm-256color)   one typed character "
        "%3zu bytes"
        " (%d shown)   ShowForm changing nothing %zu bytes, %d cells\n",
        term, first.size(), typed.size(), ShownCharacters(typed), unchanged.size(),
        ShownCharacters(unchanged));
  }
}

double Seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// Starts the real program on an 80x25 pseudo-terminal and waits until its first screen is
// complete: the second bottom-right double corner (row 24) has arrived. Returns the seconds
// taken, or -1 when the program could not be started or did not draw within 10 seconds.
double TimeFirstScreen() {
  winsize size = {};
  size.ws_col = 80;
  size.ws_row = 25;
  int master = -1;
  auto start = std::chrono::steady_clock::now();
  pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return -1;
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    execl(STIKWELL_BINARY, STIKWELL_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string corner = "\xe2\x95\x9d";
  std::string output;
  double seconds = -1;
  auto deadline = start + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    char bytes[4096];
    ssize_t count = read(master, bytes, sizeof bytes);
    if (count <= 0) break;
    output.append(bytes, static_cast<size_t>(count));
    size_t first = output.find(corner);
    if (first != std::string::npos && output.find(corner, first + 1) != std::string::npos) {
      seconds = Seconds(std::chrono::steady_clock::now() - start);
      break;
    }
  }
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  return seconds;
}

void ReportStartTime() {
  constexpr int Runs = 21;
  std::vector<double> times;
  for (int run = 0; run < Runs; ++run) {
    double seconds = TimeFirstScreen();
    if (seconds >= 0) times.push_back(seconds);
  }
  if (times.empty()) {
    std::printf("Start to first complete screen: the program (%s) did not run\n", STIKWELL_BINARY);
    return;
  }
  std::sort(times.begin(), times.end());
  std::printf(
      "Start to first complete screen (real program, pty 80x25, xterm-256color): median %.2f ms,"
      " min %.2f ms, max %.2f ms over %zu runs\n",
      times[times.size() / 2] * 1000, times.front() * 1000, times.back() * 1000, times.size());
}

// The presenter's time for a full repaint of the form.
void FullRepaint(benchmark::State& state) {
  StartForm("xterm-256color");
  for (auto _ : state) {
    RepaintConsole(80, 25);
    PresentConsole();
    benchmark::DoNotOptimize(TakePresenterOutput());
  }
}
BENCHMARK(FullRepaint);

// The presenter's time for a flush after one changed cell.
void OneCellChanged(benchmark::State& state) {
  StartForm("xterm-256color");
  PresentConsole();
  TakePresenterOutput();
  unsigned char character = 'a';
  for (auto _ : state) {
    MoveCursor(21, 1);
    PutChar(character);
    character = character == 'z' ? 'a' : static_cast<unsigned char>(character + 1);
    PresentConsole();
    benchmark::DoNotOptimize(TakePresenterOutput());
  }
}
BENCHMARK(OneCellChanged);

}  // namespace

int main(int argc, char** argv) {
  ReportBytes();
  ReportStartTime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
