// The presenter fed console states in-process; its bytes are checked as they stand and as a real
// terminal emulator (libvterm) shows them.

#include "platform/codec/presenter.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdio>
#include <string>

#include "app/program.h"
#include "platform/codec/glyphs.h"
#include "platform/codec/terminfo.h"
#include "platform/text_console.h"
#include "screen/form_screen.h"
#include "support/presenter_capture.h"
#include "support/scripted_host.h"
#include "support/terminal_quirks.h"

namespace {

void LoadTerminal(const char* terminal) {
  ASSERT_TRUE(LoadTestTerminal(terminal)) << terminal << ": terminfo entry missing";
}

// Starts a console of the given size and the presenter on a terminal of the same size.
void StartPresenting(const char* terminal, int columns = 80, int rows = 25, bool monochrome = false,
                     bool utf8 = true) {
  LoadTerminal(terminal);
  StartScriptedConsole(columns, rows, monochrome);
  StartPresenter(utf8, monochrome, columns, rows, CapturePresenterOutput);
  TakePresenterOutput();
}

std::string Hex(const std::string& bytes) {
  std::string text;
  for (unsigned char byte : bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, byte >= 0x20 && byte < 0x7F ? "%c" : "<%02X>", byte);
    text += hex;
  }
  return text;
}

// A terminal emulator that starts full of someone else's text, as a terminal the program starts
// in does.
class VirtualTerminal {
 public:
  VirtualTerminal(int columns, int rows) : Columns(columns), Rows(rows) {
    Terminal = vterm_new(rows, columns);
    vterm_set_utf8(Terminal, 1);
    Screen = vterm_obtain_screen(Terminal);
    vterm_screen_enable_altscreen(Screen, 1);
    vterm_screen_set_callbacks(Screen, &Callbacks, this);
    vterm_screen_reset(Screen, 1);
    for (int row = 0; row < rows; ++row) {
      std::string junk = "\x1b[" + std::to_string(row + 1) + ";1H\x1b[45;33m";
      junk += std::string(static_cast<size_t>(columns), static_cast<char>('a' + row % 26));
      Feed(junk);
    }
    Feed("\x1b[m\x1b[1;1H");
  }
  ~VirtualTerminal() { vterm_free(Terminal); }
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  void Feed(const std::string& bytes) { vterm_input_write(Terminal, bytes.data(), bytes.size()); }

  VTermScreenCell Cell(int column, int row) const {
    VTermScreenCell cell = {};
    vterm_screen_get_cell(Screen, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }

  uint32_t Glyph(int column, int row) const {
    uint32_t glyph = Cell(column, row).chars[0];
    return glyph == 0 ? ' ' : glyph;
  }

  void Cursor(int& column, int& row) const {
    VTermPos position = {};
    vterm_state_get_cursorpos(vterm_obtain_state(Terminal), &position);
    column = position.col + 1;
    row = position.row + 1;
  }

  bool CursorVisible = true;
  bool AltScreenUsed = false;
  const int Columns;
  const int Rows;

 private:
  static int OnProperty(VTermProp property, VTermValue* value, void* self) {
    auto* terminal = static_cast<VirtualTerminal*>(self);
    if (property == VTERM_PROP_CURSORVISIBLE) terminal->CursorVisible = value->boolean != 0;
    if (property == VTERM_PROP_ALTSCREEN && value->boolean != 0) terminal->AltScreenUsed = true;
    return 1;
  }

  static constexpr VTermScreenCallbacks Callbacks = {nullptr, nullptr, nullptr, OnProperty,
                                                     nullptr, nullptr, nullptr, nullptr};
  VTerm* Terminal = nullptr;
  VTermScreen* Screen = nullptr;
};

// Index of a libvterm colour, -1 for the terminal's default.
int ColourIndex(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return -1;
  if (!VTERM_COLOR_IS_INDEXED(&colour)) return -2;
  return colour.indexed.idx;
}

int AnsiOf(int pc) { return (pc & 0xA) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

// Checks that the terminal shows the console's glyphs and colours (16 colours; backgrounds only
// when foregrounds is false) in the part that fits; reports the first few cells that differ.
void ExpectTerminalShowsConsole(const VirtualTerminal& terminal, bool foregrounds = true) {
  int mismatches = 0;
  int rows = std::min(terminal.Rows, ConsoleRows());
  int columns = std::min(terminal.Columns, ConsoleColumns());
  for (int row = 1; row <= rows && mismatches < 5; ++row) {
    for (int column = 1; column <= columns && mismatches < 5; ++column) {
      const ScreenCell& cell = ScreenCellAt(column, row);
      VTermScreenCell shown = terminal.Cell(column, row);
      uint32_t glyph = terminal.Glyph(column, row);
      bool blank = cell.Char == 0x00 || cell.Char == ' ';
      bool same =
          glyph == Cp437CodePoint(cell.Char) &&
          ColourIndex(shown.bg, false) == AnsiOf((cell.Attr >> 4) & 7) &&
          (blank || !foregrounds || ColourIndex(shown.fg, true) == AnsiOf(cell.Attr & 0x0F));
      if (!same) {
        ++mismatches;
        ADD_FAILURE() << "cell (" << column << ", " << row << ") shows U+" << std::hex << glyph
                      << " fg " << ColourIndex(shown.fg, true) << " bg "
                      << ColourIndex(shown.bg, false) << ", console has " << int{cell.Char}
                      << " attr " << int{cell.Attr};
      }
    }
  }
}

// The form as the program draws it at start.
void DrawForm() {
  CheckScreenSize();
  DrawScreen();
  ShowForm();
}

class PresenterUnder : public testing::TestWithParam<const char*> {};

TEST_P(PresenterUnder, FirstPaintShowsTheFormOnAnUnclearedTerminal) {
  StartPresenting(GetParam());
  DrawForm();
  PresentConsole();
  std::string bytes = TakePresenterOutput();
  VirtualTerminal terminal(80, 25);
  terminal.Feed(bytes);
  if (std::string(GetParam()) == "screen" || std::string(GetParam()) == "linux") {
    return;  // 8 colours: checked by the colour table below
  }
  ExpectTerminalShowsConsole(terminal);
  EXPECT_FALSE(terminal.CursorVisible);
  EXPECT_FALSE(terminal.AltScreenUsed);
}

TEST_P(PresenterUnder, SendsNothingWhenNothingChanged) {
  StartPresenting(GetParam());
  DrawForm();
  PresentConsole();
  TakePresenterOutput();
  PresentConsole();
  EXPECT_EQ(Hex(TakePresenterOutput()), "");
  ShowForm();  // rewrites every field with what it already shows
  PresentConsole();
  EXPECT_EQ(Hex(TakePresenterOutput()), "");
}

TEST_P(PresenterUnder, SendsOneChangedCellAndAMove) {
  StartPresenting(GetParam());
  DrawForm();
  PresentConsole();
  VirtualTerminal terminal(80, 25);
  terminal.Feed(TakePresenterOutput());
  MoveCursor(21, 1);
  SetForeground(10);
  PutChar('X');
  PresentConsole();
  std::string bytes = TakePresenterOutput();
  EXPECT_EQ(ShownText(bytes), "X") << Hex(bytes);
  EXPECT_LE(bytes.size(), 24u) << Hex(bytes);
  terminal.Feed(bytes);
  EXPECT_EQ(terminal.Glyph(26, 6), uint32_t{'X'});
  EXPECT_EQ(ColourIndex(terminal.Cell(26, 6).fg, true),
            std::string(GetParam()) == "screen" || std::string(GetParam()) == "linux" ? 2 : 10);
  PutChar('Y');  // right after the last one: no move at all
  PresentConsole();
  bytes = TakePresenterOutput();
  EXPECT_EQ(bytes, "Y") << Hex(bytes);
}

TEST_P(PresenterUnder, PutsTheCursorWhereTheConsoleHasIt) {
  StartPresenting(GetParam());
  DrawForm();
  PresentConsole();
  VirtualTerminal terminal(80, 25);
  terminal.Feed(TakePresenterOutput());
  SetConsoleCursorVisible(true);
  MoveCursor(30, 3);
  PresentConsole();
  std::string bytes = TakePresenterOutput();
  // At most the blank under the cursor is written again, in its own foreground.
  const std::string text = ShownText(bytes);
  EXPECT_TRUE(text.empty() || text == " \b") << Hex(bytes);
  const uint32_t under = terminal.Glyph(35, 8);
  terminal.Feed(bytes);
  EXPECT_EQ(terminal.Glyph(35, 8), under);
  int column = 0;
  int row = 0;
  terminal.Cursor(column, row);
  EXPECT_EQ(column, 35);
  EXPECT_EQ(row, 8);
  EXPECT_TRUE(terminal.CursorVisible);
  MoveCursor(30, 3);
  PresentConsole();
  EXPECT_EQ(Hex(TakePresenterOutput()), "");  // already there
}

// A terminal that cannot hide its cursor (vt100 has no civis) shows it at the console's cursor
// after every flush even while the program has it hidden, not where the last drawing ended.
TEST(Presenter, MovesTheCursorOnATerminalThatCannotHideIt) {
  StartPresenting("vt100");
  DrawForm();
  SetConsoleCursorVisible(false);
  MoveCursor(30, 3);
  PresentConsole();
  VirtualTerminal terminal(80, 25);
  terminal.Feed(TakePresenterOutput());
  int column = 0;
  int row = 0;
  terminal.Cursor(column, row);
  EXPECT_EQ(column, 35);
  EXPECT_EQ(row, 8);
}

TEST_P(PresenterUnder, RepaintsWhatFitsAfterAResize) {
  StartPresenting(GetParam());
  DrawForm();
  PresentConsole();
  TakePresenterOutput();
  const int sizes[][2] = {{100, 30}, {60, 20}, {80, 25}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
    RepaintConsole(size[0], size[1]);
    PresentConsole();
    VirtualTerminal terminal(size[0], size[1]);
    terminal.Feed(TakePresenterOutput());
    if (std::string(GetParam()) == "xterm-256color" || std::string(GetParam()) == "tmux-256color") {
      ExpectTerminalShowsConsole(terminal);
    }
    EXPECT_EQ(terminal.Glyph(1, 1), Cp437CodePoint(0xC9));
  }
}

// Whether bytes hold an erase of the line's end or of a count of characters.
bool HoldsErase(const std::string& bytes) {
  for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    size_t end = bytes.find_first_not_of("0123456789", at + 2);
    if (end != std::string::npos && (bytes[end] == 'K' || bytes[end] == 'X')) return true;
  }
  return false;
}

// A session's screen changes, each shown as the console has it: erases only where the terminal
// erases in the current background, relative moves that land where the cursor belongs, and a
// clear of a screen that becomes mostly blank.
TEST_P(PresenterUnder, ScreenChangesShowAsTheConsoleHasThem) {
  const std::string term = GetParam();
  const bool backgroundErase = term == "xterm-256color" || term == "linux";
  const bool sixteenColours = term == "xterm-256color" || term == "tmux-256color";
  StartPresenting(GetParam());
  DrawForm();
  PresentConsole();
  VirtualTerminal terminal(80, 25);
  terminal.Feed(TakePresenterOutput());
  struct Step {
    const char* What;
    void (*Change)();
  };
  const Step steps[] = {
      {"status message", [] { ShowStatus("The MAXIMUM column allowed is 9."); }},
      {"status cleared", [] { ClearStatus(); }},
      {"text typed in a field",
       [] {
         SetConsoleCursorVisible(true);
         SetForeground(10);
         MoveCursor(21, 1);
         PutText("Ada Lovelace");
       }},
      {"cursor back along the row", [] { MoveCursor(23, 1); }},
      {"cursor far back along the row", [] { MoveCursor(2, 1); }},
      {"cursor down and to the right", [] { MoveCursor(40, 4); }},
      {"field emptied again",
       [] {
         MoveCursor(21, 1);
         SetForeground(15);
         PutText("            ");
         MoveCursor(21, 1);
       }},
      {"farewell",
       [] {
         SetWindow(1, 1, 80, 25);
         SetBackground(0);
         ClearWindow();
         PutText("Thank You for using Stikwell.");
         NewLine();
         NewLine();
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.What);
    step.Change();
    PresentConsole();
    const std::string bytes = TakePresenterOutput();
    terminal.Feed(bytes);
    ExpectTerminalShowsConsole(terminal, sixteenColours);
    if (ConsoleCursorVisible()) {
      int column = 0;
      int row = 0;
      terminal.Cursor(column, row);
      EXPECT_EQ(column, ConsoleCursorScreenColumn()) << Hex(bytes);
      EXPECT_EQ(row, ConsoleCursorScreenRow()) << Hex(bytes);
    }
    // Without bce an erase would leave the terminal's own background, not the form's black.
    if (!backgroundErase) {
      EXPECT_FALSE(HoldsErase(bytes)) << Hex(bytes);
    }
    if (backgroundErase && std::string(step.What) == "status cleared") {
      EXPECT_TRUE(HoldsErase(bytes)) << "a run of blanks is erased, not spaced: " << Hex(bytes);
    }
    if (backgroundErase && std::string(step.What) == "farewell") {
      char clear[TerminfoStringCapacity];
      CopyTerminfoString("clear", clear);
      EXPECT_NE(bytes.find(clear), std::string::npos) << "cleared, not blanked cell by cell";
    }
  }
}

const char* const Terminals[] = {"xterm-256color", "tmux-256color", "screen", "linux"};

INSTANTIATE_TEST_SUITE_P(Terminals, PresenterUnder, testing::ValuesIn(Terminals),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

// Number of characters in UTF-8 text.
size_t CharacterCount(const std::string& text) {
  size_t count = 0;
  for (unsigned char byte : text) count += (byte & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// The first screen fits the budget. The terminal's clear stands for blank cells only where it
// fills with the current background (bce); elsewhere it only wipes others' text and every cell is
// sent.
TEST(Presenter, ClearsWithTheTerminalOnlyWhenItErasesInTheBackground) {
  StartPresenting("xterm-256color");
  DrawForm();
  PresentConsole();
  std::string withBce = TakePresenterOutput();
  EXPECT_NE(withBce.find("\x1b[40m\x1b[H\x1b[2J"), std::string::npos) << Hex(withBce);
  EXPECT_LT(CharacterCount(ShownText(withBce)), 80u * 25u);
  EXPECT_LT(withBce.size(), 4096u);
  StartPresenting("tmux-256color");
  DrawForm();
  PresentConsole();
  std::string withoutBce = TakePresenterOutput();
  EXPECT_NE(withoutBce.find("\x1b[m\x0f\x1b[H\x1b[J"), std::string::npos) << Hex(withoutBce);
  EXPECT_EQ(CharacterCount(ShownText(withoutBce)), 80u * 25u);
  VirtualTerminal terminal(80, 25);
  terminal.Feed(withoutBce);
  ExpectTerminalShowsConsole(terminal);
}

// Every byte 00h-FFh in cells, in colour and in plain ASCII: no control byte of the content
// reaches the terminal, and each shows as its glyph. The presenter's own moves may be carriage
// returns, line feeds and backspaces, which are never cell content.
TEST(Presenter, SendsNoControlByteOfCellContent) {
  for (bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "ASCII");
    StartPresenting("xterm-256color", 80, 25, false, utf8);
    SetWindow(1, 1, 80, 25);
    for (int code = 0; code < 256; ++code) {
      if (code == 0x07 || code == 0x08 || code == 0x0A || code == 0x0D)
        continue;  // acted on, never stored
      MoveCursor(1 + code % 16, 1 + code / 16);
      SetForeground(code % 16);
      PutChar(static_cast<unsigned char>(code));
    }
    PresentConsole();
    std::string bytes = TakePresenterOutput();
    std::string text = ShownText(bytes);
    for (size_t i = 0; i < text.size(); ++i) {
      unsigned char byte = static_cast<unsigned char>(text[i]);
      if (byte == '\r' || byte == '\n' || byte == '\b') continue;
      ASSERT_FALSE(byte < 0x20 || byte == 0x7F) << "control byte " << int{byte} << " at " << i;
      if (!utf8) {
        ASSERT_LT(byte, 0x80) << "at " << i;
      }
      // A C1 control in UTF-8 is C2 80..C2 9F.
      if (byte == 0xC2 && i + 1 < text.size()) {
        ASSERT_FALSE(static_cast<unsigned char>(text[i + 1]) < 0xA0) << "C1 control at " << i;
      }
    }
    if (!utf8) continue;
    VirtualTerminal terminal(80, 25);
    terminal.Feed(bytes);
    for (int code = 0; code < 256; ++code) {
      if (code == 0x07 || code == 0x08 || code == 0x0A || code == 0x0D) continue;
      EXPECT_EQ(terminal.Glyph(1 + code % 16, 1 + code / 16),
                Cp437CodePoint(static_cast<unsigned char>(code)))
          << "byte " << code;
    }
  }
}

// Plain ASCII stands in for glyphs outside UTF-8: box pieces as + - | =, the title's guillemets
// as << and >>.
TEST(Presenter, DrawsBoxesInPlainAsciiOutsideUtf8) {
  StartPresenting("xterm-256color", 80, 25, false, false);
  DrawForm();
  PresentConsole();
  VirtualTerminal terminal(80, 25);
  terminal.Feed(TakePresenterOutput());
  const struct {
    int Column, Row;
    char Shown;
  } cells[] = {{1, 1, '+'},  {2, 1, '='},  {1, 2, '|'},  {1, 4, '+'},  {2, 4, '-'},
               {13, 2, '<'}, {14, 2, '<'}, {33, 2, '>'}, {34, 2, '>'}, {3, 6, '1'}};
  for (const auto& cell : cells) {
    EXPECT_EQ(terminal.Glyph(cell.Column, cell.Row), uint32_t(cell.Shown))
        << cell.Column << "," << cell.Row;
  }
}

// How attributes look with 16 colours, with 8 (bright is bold) and on a monochrome console.
TEST(Presenter, MapsAttributesToColoursAndMonochrome) {
  // clang-format off
  const struct {
    uint8_t Attr;
    int Fg16, Bg16;             // xterm-256color
    int Fg8, Bg8; bool Bold8;   // screen: 8 colours
    bool MonoBold, MonoReverse, MonoUnderline;
  } cases[] = {
    // attr   16 colours  8 colours        monochrome
    { 0x07,   7, 0,       7, 0, false,    false, false, false },  // light grey on black
    { 0x0E,  11, 0,       3, 0, true,     true,  false, false },  // yellow: bright brown
    { 0x01,   4, 0,       4, 0, false,    false, false, true  },  // blue, underlined on monochrome
    { 0x04,   1, 0,       1, 0, false,    false, false, false },  // red
    { 0x0B,  14, 0,       6, 0, true,     true,  false, false },  // light cyan
    { 0x0D,  13, 0,       5, 0, true,     true,  false, false },  // light magenta
    { 0x1E,  11, 4,       3, 4, true,     true,  true,  false },  // yellow on blue: reverse on monochrome
    { 0x70,   0, 7,       0, 7, false,    false, true,  false },  // reverse video
    { 0x09,  12, 0,       4, 0, true,     true,  false, true  },  // bright blue: bright underline
  };
  // clang-format on
  const struct {
    const char* Terminal;
    bool Monochrome;
  } modes[] = {{"xterm-256color", false}, {"screen", false}, {"xterm-256color", true}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(std::string(mode.Terminal) + (mode.Monochrome ? " monochrome" : ""));
    StartPresenting(mode.Terminal, 80, 25, mode.Monochrome);
    SetWindow(1, 1, 80, 25);
    int column = 1;
    for (const auto& row : cases) {
      MoveCursor(column, 1);
      SetForeground(row.Attr & 0x0F);
      SetBackground(row.Attr >> 4);
      PutText("Xy");
      column += 3;
    }
    PresentConsole();
    VirtualTerminal terminal(80, 25);
    terminal.Feed(TakePresenterOutput());
    column = 1;
    for (const auto& row : cases) {
      SCOPED_TRACE("attr " + std::to_string(row.Attr));
      for (int offset = 0; offset < 2; ++offset) {
        VTermScreenCell cell = terminal.Cell(column + offset, 1);
        int fg = ColourIndex(cell.fg, true);
        int bg = ColourIndex(cell.bg, false);
        if (mode.Monochrome) {
          EXPECT_EQ(fg, -1);
          EXPECT_EQ(bg, -1);
          EXPECT_EQ(cell.attrs.bold != 0, row.MonoBold);
          EXPECT_EQ(cell.attrs.reverse != 0, row.MonoReverse);
          EXPECT_EQ(cell.attrs.underline != 0, row.MonoUnderline);
        } else if (std::string(mode.Terminal) == "screen") {
          EXPECT_EQ(fg, row.Fg8);
          EXPECT_EQ(bg, row.Bg8);
          EXPECT_EQ(cell.attrs.bold != 0, row.Bold8);
        } else {
          EXPECT_EQ(fg, row.Fg16);
          EXPECT_EQ(bg, row.Bg16);
          EXPECT_EQ(cell.attrs.bold != 0, false);
        }
      }
      column += 3;
    }
  }
}

// Before the screen is placed, text goes out as a plain stream at the terminal's own cursor;
// the first placing takes the screen over.
TEST(Presenter, StreamsTextBeforeTheScreenIsPlaced) {
  StartPresenting("xterm-256color", 79, 25);
  PutText("Too small \x1b[2J\x01\x9b");
  PutChar(0x07);
  NewLine();
  PresentConsole();
  std::string bytes = TakePresenterOutput();
  const std::string keypadTransmit = "\x1b[?1h\x1b=";
  EXPECT_EQ(Hex(bytes),
            Hex(keypadTransmit + "Too small \xe2\x86\x90[2J\xe2\x98\xba\xc2\xa2\a\r\n"));
  PresentConsole();
  EXPECT_EQ(Hex(TakePresenterOutput()), "");  // the bell rang once, with the stream
  ClearWindow();
  PutText("Placed");
  PresentConsole();
  bytes = TakePresenterOutput();
  EXPECT_EQ(ShownText(bytes).substr(0, 6), "Placed") << Hex(bytes);
  EXPECT_EQ(ShownText(bytes).find('\a'), std::string::npos);
}

// A bell rung on the placed screen is one BEL, sent once.
TEST(Presenter, RingsTheBellOnce) {
  StartPresenting("xterm-256color");
  DrawForm();
  PresentConsole();
  TakePresenterOutput();
  PutChar(0x07);
  PutChar(0x07);
  PresentConsole();
  EXPECT_EQ(Hex(TakePresenterOutput()), "<07>");
  PresentConsole();
  EXPECT_EQ(Hex(TakePresenterOutput()), "");
}

// The bytes that give the terminal back reset attributes, show the cursor, reset its colour and
// leave keypad mode, and clear nothing; at the exit, what the last flush already sent is left
// out, and the cursor's colour is reset only once it was set.
TEST(Presenter, RestoresWithoutClearing) {
  StartPresenting("xterm-256color");
  char bytes[256];
  std::string restore(bytes, static_cast<size_t>(FormatRestoreBytes(bytes, sizeof bytes)));
  EXPECT_EQ(Hex(restore), Hex("\x1b(B\x1b[m\x1b[?12l\x1b[?25h\x1b]112\a\x1b[?1l\x1b>"));
  std::string unknown(bytes,
                      static_cast<size_t>(FormatRestoreBytesAfterFlush(bytes, sizeof bytes)));
  EXPECT_EQ(Hex(unknown), Hex("\x1b(B\x1b[m\x1b[?12l\x1b[?25h\x1b[?1l\x1b>"))
      << "nothing is known shown before a flush, and no colour was set";

  // After a flush that showed the cursor, the exit does not show it again.
  DrawForm();
  SetConsoleCursorVisible(true);
  PresentConsole();
  TakePresenterOutput();
  std::string atExit(bytes, static_cast<size_t>(FormatRestoreBytesAfterFlush(bytes, sizeof bytes)));
  EXPECT_EQ(Hex(atExit), Hex("\x1b(B\x1b[m\x1b]112\a\x1b[?1l\x1b>"));
}

// The terminal's cursor and the foreground the terminal has in the cell under it.
int ForegroundUnderCursor(const VirtualTerminal& terminal) {
  int column = 0;
  int row = 0;
  terminal.Cursor(column, row);
  return ColourIndex(terminal.Cell(column, row).fg, true);
}

// The PC colour of the console's cell under its cursor, as the terminal numbers it.
int ConsoleForegroundUnderCursor() {
  return AnsiOf(ScreenCellAt(ConsoleCursorScreenColumn(), ConsoleCursorScreenRow()).Attr & 0x0F);
}

// Typing in message line 1 with the cursor shown: at its start, after typed text, back on a
// typed character, after the text again, and on a field emptied again.
struct CursorStep {
  const char* What;
  void (*Change)();
};
const CursorStep TypingSteps[] = {
    {"field entered",
     [] {
       SetConsoleCursorVisible(true);
       MoveCursor(21, 1);
     }},
    {"text typed",
     [] {
       SetForeground(10);
       PutText("abc");
     }},
    {"back on the text", [] { MoveCursor(22, 1); }},
    {"after the text again", [] { MoveCursor(24, 1); }},
    {"one more typed", [] { PutText("d"); }},
    {"field emptied",
     [] {
       MoveCursor(21, 1);
       SetForeground(11);
       PutText("    ");
       MoveCursor(21, 1);
     }},
};

// On a terminal that erases in its default foreground (alacritty), the cell under the cursor
// still carries the console's foreground there at every step, so that a block cursor drawn in
// the cell's foreground shows: the cell is written, never erased, and what the presenter
// believes a cell holds is what the terminal really drew.
TEST(Presenter, CursorCellKeepsItsForegroundWhereErasesTakeTheDefaultOne) {
  for (const char* term : {"alacritty", "xterm-256color"}) {
    SCOPED_TRACE(term);
    StartPresenting(term);
    DrawForm();
    PresentConsole();
    VirtualTerminal terminal(80, 25);
    terminal.Feed(EraseInDefaultForeground(TakePresenterOutput()));
    for (const CursorStep& step : TypingSteps) {
      SCOPED_TRACE(step.What);
      step.Change();
      PresentConsole();
      const std::string bytes = TakePresenterOutput();
      terminal.Feed(EraseInDefaultForeground(bytes));
      EXPECT_EQ(ForegroundUnderCursor(terminal), ConsoleForegroundUnderCursor()) << Hex(bytes);
      ExpectTerminalShowsConsole(terminal);
    }
  }
}

// Where the entry can set and reset the cursor's colour (Cs and Cr), the cursor takes the
// colour of the console's cell under it while it is shown, as the PC's does, and every way out
// resets it; after a stop the repaint sets it again. Elsewhere nothing of it is sent.
TEST(Presenter, GivesTheCursorTheColourOfItsCellWhereTheTerminalCanResetIt) {
  const struct {
    const char* Terminal;
    bool Settable;
  } cases[] = {{"xterm-256color", true},
               {"tmux-256color", true},
               {"rxvt-unicode-256color", false},  // sets it (OSC 12) but cannot reset it
               {"linux", false}};
  const char* const LightCyan = "rgb:55/ff/ff";
  const char* const LightGreen = "rgb:55/ff/55";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Terminal);
    StartPresenting(c.Terminal);
    DrawForm();
    PresentConsole();
    std::string bytes = TakePresenterOutput();
    EXPECT_EQ(CursorColourAfter(bytes), "") << "the cursor is hidden: its colour is left alone";
    SetConsoleCursorVisible(true);
    MoveCursor(21, 1);
    PresentConsole();
    bytes += TakePresenterOutput();
    EXPECT_EQ(CursorColourAfter(bytes), c.Settable ? LightCyan : "");
    SetForeground(10);
    PutText("ab");
    MoveCursor(21, 1);
    PresentConsole();
    bytes += TakePresenterOutput();
    EXPECT_EQ(CursorColourAfter(bytes), c.Settable ? LightGreen : "");
    PresentConsole();
    EXPECT_EQ(TakePresenterOutput(), "") << "the colour is sent only when it changes";
    char restore[256];
    // A signal's way out (prepared at the start) and the program's end after its last flush.
    const std::string given(restore, static_cast<size_t>(FormatRestoreBytes(restore, 256)));
    EXPECT_EQ(CursorColourAfter(bytes + given), "");
    const std::string atEnd(restore,
                            static_cast<size_t>(FormatRestoreBytesAfterFlush(restore, 256)));
    EXPECT_EQ(CursorColourAfter(bytes + atEnd), "");
    // A stop gives the terminal back; the continue repaints and sets the colour again.
    bytes += given;
    RepaintConsole(80, 25);
    PresentConsole();
    bytes += TakePresenterOutput();
    EXPECT_EQ(CursorColourAfter(bytes), c.Settable ? LightGreen : "");
  }
}

// The farewell as the last screen: the whole screen cleared in the terminal's own colours (a
// terminal whose background is not black shows its own there, and the shell writes on in it),
// the thank-you line in the colours the last action left, the spaces between its words
// included, the cursor below it in the terminal's own colour, and the pen reset after it.
TEST(Presenter, LeavesTheFarewellInTheTerminalsOwnColours) {
  const struct {
    const char* Terminal;
    bool StatusShown;  // light magenta after a status message, light cyan after the form
  } cases[] = {{"xterm-256color", false}, {"xterm-256color", true}, {"tmux-256color", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Terminal) + (c.StatusShown ? " after a status message" : ""));
    StartPresenting(c.Terminal);
    DrawForm();
    if (c.StatusShown) ShowStatus("There are NO printer(s) installed!");
    SetConsoleCursorVisible(true);
    MoveCursor(21, 1);
    PresentConsole();
    VirtualTerminal terminal(80, 25);
    terminal.Feed(TakePresenterOutput());
    SayGoodbye();
    PresentLastScreen();
    std::string bytes = TakePresenterOutput();
    char restore[256];
    bytes += std::string(restore, static_cast<size_t>(FormatRestoreBytesAfterFlush(restore, 256)));
    terminal.Feed(bytes);
    int textEnd = 0;  // the thank-you line's last character
    for (int column = 1; column <= 80; ++column) {
      if (ScreenCellAt(column, 1).Char != ' ') textEnd = column;
    }
    ASSERT_GT(textEnd, 30);
    const int textColour = AnsiOf(c.StatusShown ? 13 : 11);
    int mismatches = 0;
    for (int row = 1; row <= 25 && mismatches < 5; ++row) {
      for (int column = 1; column <= 80 && mismatches < 5; ++column) {
        const bool text = row == 1 && column <= textEnd;
        VTermScreenCell cell = terminal.Cell(column, row);
        const uint32_t glyph = terminal.Glyph(column, row);
        const int bg = ColourIndex(cell.bg, false);
        const int fg = ColourIndex(cell.fg, true);
        const bool right = glyph == Cp437CodePoint(ScreenCellAt(column, row).Char) &&
                           (text ? bg == 0 && (glyph == ' ' || fg == textColour) : bg == -1);
        if (!right) {
          ++mismatches;
          ADD_FAILURE() << "cell (" << column << ", " << row << ") U+" << std::hex << glyph
                        << std::dec << " fg " << fg << " bg " << bg << (text ? ", text" : "");
        }
      }
    }
    int column = 0;
    int row = 0;
    terminal.Cursor(column, row);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 1);
    EXPECT_TRUE(terminal.CursorVisible);
    EXPECT_EQ(CursorColourAfter(bytes), "");
    terminal.Feed("$ ");  // the shell's prompt
    EXPECT_EQ(ColourIndex(terminal.Cell(1, 3).fg, true), -1);
    EXPECT_EQ(ColourIndex(terminal.Cell(1, 3).bg, false), -1);
  }
}

}  // namespace
