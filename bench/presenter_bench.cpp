// What the presenter sends the terminal for each event of a session at the form (the first screen,
// one typed character, Esc from an edit, a status message and its clear, the farewell with the
// restore at exit), on xterm-256color, tmux-256color, screen and linux, against a floor computed
// for the same screen change: the bytes of the cells that change, the cheapest moves, erases and
// colour changes that draw them, and the cursor. Then the real program's time to its first screen
// and the presenter's time per flush.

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

#include "app/program.h"
#include "form/label_form.h"
#include "platform/codec/glyphs.h"
#include "platform/codec/presenter.h"
#include "platform/codec/terminfo.h"
#include "platform/key_words.h"
#include "platform/text_console.h"
#include "screen/form_screen.h"
#include "support/presenter_capture.h"
#include "support/scripted_host.h"

namespace {

constexpr int Columns = 80;
constexpr int Rows = 25;
constexpr unsigned char Blank = ' ';
constexpr const char* Terminals[] = {"xterm-256color", "tmux-256color", "screen", "linux"};

// The console as the terminal should show it: glyphs, attributes and the cursor.
struct Snapshot {
  ScreenCell Cells[Rows][Columns];
  int CursorColumn, CursorRow;
  bool CursorVisible;
};

Snapshot TakeSnapshot() {
  Snapshot snapshot = {};
  for (int row = 1; row <= Rows; ++row) {
    for (int column = 1; column <= Columns; ++column) {
      ScreenCell cell = ScreenCellAt(column, row);
      if (cell.Char == 0) cell.Char = Blank;
      snapshot.Cells[row - 1][column - 1] = cell;
    }
  }
  snapshot.CursorColumn = ConsoleCursorScreenColumn();
  snapshot.CursorRow = ConsoleCursorScreenRow();
  snapshot.CursorVisible = ConsoleCursorVisible();
  return snapshot;
}

// The terminal's capabilities the floor may use.
struct Caps {
  std::string Address, Column, Right, Right1, Left, Left1, Return, Down1, EraseLine, EraseChars,
      Clear, Reset, Bold, Foreground, Background, Invisible, Normal, KeypadLocal;
  int Colours = 8;
  bool BackColourErase = false;
};

std::string Cap(const char* name) {
  char text[TerminfoStringCapacity];
  CopyTerminfoString(name, text);
  return text;
}

Caps ReadCaps() {
  Caps caps;
  caps.Address = Cap("cup");
  caps.Column = Cap("hpa");
  caps.Right = Cap("cuf");
  caps.Right1 = Cap("cuf1");
  caps.Left = Cap("cub");
  caps.Left1 = Cap("cub1");
  caps.Return = Cap("cr");
  caps.Down1 = Cap("cud1");
  caps.EraseLine = Cap("el");
  caps.EraseChars = Cap("ech");
  caps.Clear = Cap("clear");
  caps.Reset = Cap("sgr0");
  caps.Bold = Cap("bold");
  caps.Foreground = Cap("setaf");
  caps.Background = Cap("setab");
  caps.Invisible = Cap("civis");
  caps.Normal = Cap("cnorm");
  caps.KeypadLocal = Cap("rmkx");
  caps.Colours = TerminfoNumber("colors");
  caps.BackColourErase = TerminfoFlag("bce");
  return caps;
}

// Length of a capability with one or two numbers filled in; a missing one is out of reach.
constexpr int Unreachable = 1 << 20;
int Length(const std::string& capability, int first) {
  if (capability.empty()) return Unreachable;
  return static_cast<int>(std::strlen(FormatTerminfo(capability.c_str(), first)));
}
int Length(const std::string& capability, int first, int second) {
  if (capability.empty()) return Unreachable;
  return static_cast<int>(std::strlen(FormatTerminfo(capability.c_str(), first, second)));
}
int Length(const std::string& capability) {
  return capability.empty() ? Unreachable : static_cast<int>(capability.size());
}

// PC colour n as ANSI colour: blue and red swap places.
int Ansi(int pc) { return (pc & 0xA) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

// What the floor draws with, and where its cursor stands; unknown at the start.
struct FloorState {
  bool PenKnown = false;
  int Foreground = -1, Background = -1;
  bool Bold = false;
  bool CursorKnown = false;
  int Column = 1, Row = 1;
  int Visible = -1;
};

// Cheapest way along a row from column from to column to.
int RowMoveCost(const Caps& caps, int from, int to) {
  if (from == to) return 0;
  int best = Length(caps.Column, to - 1);
  if (to > from) {
    best = std::min(best, to - from == 1 && !caps.Right1.empty() ? Length(caps.Right1)
                                                                 : Length(caps.Right, to - from));
  } else {
    best = std::min({best, (from - to) * Length(caps.Left1), Length(caps.Left, from - to),
                     Length(caps.Return) + RowMoveCost(caps, 1, to)});
  }
  return best;
}

// Cheapest move of the cursor to (column, row): its address, or down and along.
int MoveCost(const Caps& caps, const FloorState& state, int column, int row) {
  int best = Length(caps.Address, row - 1, column - 1);
  if (!state.CursorKnown) return best;
  if (state.Column == column && state.Row == row) return 0;
  int lines = row - state.Row;
  if (lines == 0) return std::min(best, RowMoveCost(caps, state.Column, column));
  if (lines > 0) {
    best = std::min(best, lines * Length(caps.Down1) + RowMoveCost(caps, state.Column, column));
    best = std::min(
        best, Length(caps.Return) + lines * Length(caps.Down1) + RowMoveCost(caps, 1, column));
  }
  return best;
}

// The pen a cell needs: colours in the terminal's numbering, bright as bold with 8 colours. A
// blank needs only its background.
void PenOfCell(const Caps& caps, ScreenCell cell, int& foreground, int& background, bool& bold) {
  int colour = cell.Attr & 0x0F;
  bold = caps.Colours < 16 && colour >= 8;
  foreground = Ansi(bold ? colour & 7 : colour);
  background = Ansi((cell.Attr >> 4) & 7);
}

// Bytes to switch the floor's pen to what cell needs, and the switch made.
int UsePenCost(const Caps& caps, FloorState& state, ScreenCell cell) {
  int foreground = 0;
  int background = 0;
  bool bold = false;
  PenOfCell(caps, cell, foreground, background, bold);
  if (cell.Char == Blank && state.PenKnown) {
    foreground = state.Foreground;
    bold = state.Bold;
  }
  int cost = 0;
  if (!state.PenKnown || (state.Bold && !bold)) {
    cost += Length(caps.Reset);
    state.PenKnown = true;
    state.Foreground = state.Background = -1;
    state.Bold = false;
  }
  if (bold && !state.Bold) cost += Length(caps.Bold);
  if (foreground != state.Foreground) cost += Length(caps.Foreground, foreground);
  if (background != state.Background) cost += Length(caps.Background, background);
  state.Foreground = foreground;
  state.Background = background;
  state.Bold = bold;
  return cost;
}

int GlyphBytes(unsigned char code) {
  char bytes[MaxGlyphBytes];
  return EncodeGlyph(code, true, bytes);
}

bool SameCell(ScreenCell a, ScreenCell b) {
  if (a.Char != b.Char) return false;
  if (a.Char == Blank) return (a.Attr & 0x70) == (b.Attr & 0x70);
  return a.Attr == b.Attr;
}

// Bytes to draw the changed cells of row from column from to column to (all changed or bridged),
// the floor's cursor standing at from: text, blanks erased where that is shorter, colour changes.
int RunCost(const Caps& caps, FloorState& state, const Snapshot& after, int row, int from, int to) {
  int cost = 0;
  for (int column = from; column <= to;) {
    ScreenCell cell = after.Cells[row - 1][column - 1];
    if (cell.Char == Blank) {
      int end = column;
      while (end < to && after.Cells[row - 1][end].Char == Blank &&
             (after.Cells[row - 1][end].Attr & 0x70) == (cell.Attr & 0x70)) {
        ++end;
      }
      int count = end - column + 1;
      int pen = UsePenCost(caps, state, cell);
      int erase = caps.BackColourErase ? Length(caps.EraseChars, count) : Unreachable;
      if (caps.BackColourErase && end == Columns) erase = std::min(erase, Length(caps.EraseLine));
      if (erase < count) {
        // The cursor stays where the erase began; the next part needs a move from there.
        cost += pen + erase;
        state.Column = column;
        if (end < to) cost += MoveCost(caps, state, end + 1, row);
      } else {
        cost += pen + count;
      }
      state.Column = end + 1;
      column = end + 1;
      continue;
    }
    cost += UsePenCost(caps, state, cell) + GlyphBytes(cell.Char);
    state.Column = ++column;
  }
  if (state.Column > Columns) state.CursorKnown = false;
  return cost;
}

// The floor of drawing after over before (every cell changed when before is null): runs of
// changed cells joined where the unchanged cells between are cheaper to rewrite than a move, each
// reached by the cheapest move; then the cursor.
int IncrementalFloor(const Caps& caps, FloorState& state, const Snapshot* before,
                     const Snapshot& after) {
  int cost = 0;
  for (int row = 1; row <= Rows; ++row) {
    auto changed = [&](int column) {
      return before == nullptr ||
             !SameCell(before->Cells[row - 1][column - 1], after.Cells[row - 1][column - 1]);
    };
    for (int column = 1; column <= Columns;) {
      if (!changed(column)) {
        ++column;
        continue;
      }
      int end = column;
      for (;;) {
        int next = end + 1;
        while (next <= Columns && !changed(next)) ++next;
        if (next > Columns) break;
        // Bridge a gap of unchanged cells when writing them again costs less than moving.
        int gap = 0;
        for (int at = end + 1; at < next; ++at)
          gap += GlyphBytes(after.Cells[row - 1][at - 1].Char);
        FloorState probe = state;
        probe.CursorKnown = true;
        probe.Row = row;
        probe.Column = end + 1;
        if (gap > MoveCost(caps, probe, next, row)) break;
        end = next;
      }
      cost += MoveCost(caps, state, column, row);
      state.CursorKnown = true;
      state.Row = row;
      state.Column = column;
      cost += RunCost(caps, state, after, row, column, end);
      column = end + 1;
    }
  }
  return cost;
}

// Bytes to put the cursor where the console has it, shown or hidden.
int CursorCost(const Caps& caps, FloorState& state, const Snapshot& after) {
  int cost = 0;
  int visible = after.CursorVisible ? 1 : 0;
  if (after.CursorVisible) {
    cost += MoveCost(caps, state, after.CursorColumn, after.CursorRow);
    state.CursorKnown = true;
    state.Column = after.CursorColumn;
    state.Row = after.CursorRow;
  }
  if (state.Visible != visible) cost += Length(visible != 0 ? caps.Normal : caps.Invisible);
  state.Visible = visible;
  return cost;
}

// The floor of a screen change: drawing the changed cells as they stand, or clearing (on a
// terminal that clears in the background colour) and drawing what is not blank; a terminal that
// holds others' text (before is null) is cleared in any case.
int ScreenFloor(const Caps& caps, FloorState& state, const Snapshot* before,
                const Snapshot& after) {
  FloorState incremental = state;
  int best = Unreachable;
  if (before != nullptr) best = IncrementalFloor(caps, incremental, before, after);
  // Clear with the commonest blank background, then draw every other cell.
  int counts[8] = {};
  for (const auto& row : after.Cells) {
    for (const ScreenCell& cell : row) {
      if (cell.Char == Blank) ++counts[(cell.Attr >> 4) & 7];
    }
  }
  int background = static_cast<int>(std::max_element(counts, counts + 8) - counts);
  FloorState cleared = state;
  ScreenCell blank = {Blank, static_cast<uint8_t>(background << 4)};
  int clear = 0;
  Snapshot clearedScreen = {};
  for (auto& row : clearedScreen.Cells) {
    for (ScreenCell& cell : row) cell = caps.BackColourErase ? blank : ScreenCell{0, 0};
  }
  if (caps.BackColourErase) clear += UsePenCost(caps, cleared, blank);
  clear += Length(caps.Clear);
  cleared.CursorKnown = true;
  cleared.Column = cleared.Row = 1;
  clear += IncrementalFloor(caps, cleared, &clearedScreen, after);
  if (clear < best) {
    best = clear;
    incremental = cleared;
  }
  state = incremental;
  return best + CursorCost(caps, state, after);
}

// One measured event: the presenter's bytes and the floor's.
struct Event {
  const char* Name;
  size_t Bytes;
  int Floor;
};

// The keys of the session after the first screen; each key's flush is an event when it has a
// name. The last key, Q, ends the menu loop; its farewell is measured after it.
struct SessionKey {
  uint16_t Key;
  const char* Event;
};

// clang-format off
const SessionKey Session[] = {
  // key                  event
  { AsciiKeyWord('1'),    nullptr },
  { AsciiKeyWord('a'),    "one typed character" },
  { KeyEsc,               "Esc from an edit" },
  { AsciiKeyWord('6'),    nullptr },
  { AsciiKeyWord('1'),    nullptr },
  { AsciiKeyWord('2'),    nullptr },
  { KeyEnter,             "status message" },
  { AsciiKeyWord('2'),    nullptr },
  { KeyEnter,             "status cleared" },
  { AsciiKeyWord('Q'),    nullptr },
};
// clang-format on

// The run of one session: where it stands, what it measured.
struct SessionRun {
  Caps Terminal;
  FloorState Floor;
  Snapshot Last;
  size_t Next = 0;
  std::vector<Event> Events;
};

SessionRun Run;

// Presents what the last key changed, measures it when it is an event, and sets the next key.
void MeasureStep(const char* name) {
  PresentConsole();
  std::string bytes = TakePresenterOutput();
  Snapshot now = TakeSnapshot();
  int floor = ScreenFloor(Run.Terminal, Run.Floor, &Run.Last, now);
  if (name != nullptr) Run.Events.push_back({name, bytes.size(), floor});
  Run.Last = now;
}

// The scripted keyboard: measures the key before, then types the next one.
uint16_t NextSessionKey() {
  MeasureStep(Run.Next > 0 ? Session[Run.Next - 1].Event : nullptr);
  if (Run.Next >= sizeof Session / sizeof Session[0]) throw ScriptEnded{};
  return Session[Run.Next++].Key;
}

// The whole session on terminal term, through the presenter as the program drives it.
std::vector<Event> MeasureSession(const char* term) {
  if (!LoadTestTerminal(term)) std::fprintf(stderr, "no terminfo entry for %s\n", term);
  Run = SessionRun{};
  Run.Terminal = ReadCaps();
  StartScriptedConsole(Columns, Rows);
  StartPresenter(true, false, Columns, Rows, CapturePresenterOutput);
  CheckScreenSize();
  DrawScreen();
  SetFormDefaults();
  ShowForm();
  PresentConsole();
  std::string first = TakePresenterOutput();
  Run.Last = TakeSnapshot();
  int firstFloor = ScreenFloor(Run.Terminal, Run.Floor, nullptr, Run.Last);
  Run.Events.push_back({"first screen", first.size(), firstFloor});

  SetScriptedKeySource(NextSessionKey);
  try {
    RunMenuLoop();
  } catch (const ScriptEnded&) {
    std::fprintf(stderr, "%s: the session did not reach the farewell\n", term);
  }
  SetScriptedKeySource(nullptr);
  // The farewell with what the exit sends after it to give the terminal back: at least the
  // attributes reset and the keypad local again.
  PresentConsole();
  std::string bytes = TakePresenterOutput();
  char restore[512];
  int restoreLength = FormatRestoreBytesAfterFlush(restore, sizeof restore);
  Snapshot now = TakeSnapshot();
  int floor = ScreenFloor(Run.Terminal, Run.Floor, &Run.Last, now) +
              static_cast<int>(Run.Terminal.Reset.size() + Run.Terminal.KeypadLocal.size());
  Run.Events.push_back(
      {"farewell and exit", bytes.size() + static_cast<size_t>(restoreLength), floor});
  return Run.Events;
}

void ReportSessions() {
  std::printf("Bytes sent to the terminal per event (80x25, UTF-8) against the floor:\n");
  std::printf("%-15s %-22s %7s %7s %7s\n", "terminal", "event", "bytes", "floor", "ratio");
  for (const char* term : Terminals) {
    for (const Event& event : MeasureSession(term)) {
      std::printf("%-15s %-22s %7zu %7d %7.2f\n", term, event.Name, event.Bytes, event.Floor,
                  event.Floor > 0 ? static_cast<double>(event.Bytes) / event.Floor : 0.0);
    }
  }
  std::printf(
      "Goals: every event within 1.25 x its floor on xterm-256color and linux, the farewell at "
      "most 150 bytes there; no event worse than before on screen and tmux-256color.\n");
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
  ReportSessions();
  ReportStartTime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
