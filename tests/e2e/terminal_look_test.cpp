// What the terminal shows of the program's screen beyond its characters: the text cursor stands
// in a cell of the colour that the PC has there, so that terminals that draw a block cursor in
// the cell's foreground show it, and takes that colour where the terminal can set and reset its
// cursor's colour, reset on every way out; and under GNU screen, whose erase does not fill with
// the current background whatever its terminfo entry claims, no coloured cell is made by erasing.

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <string>

#include "support/pty/e2e_support.h"
#include "support/pty/pty_session.h"
#include "support/terminal_quirks.h"

namespace {

// The terminal's indexes of PC colours 11 (light cyan) and 10 (light green): the bright colours
// with 16 colours or more, their dark ones (drawn bold) with 8.
struct Palette {
  int LightCyan;
  int LightGreen;
};
constexpr Palette SixteenColours = {14, 10};
constexpr Palette EightColours = {6, 2};

bool FormShown(PtySession& session) {
  return session.Screen().find("Q. Quit and exit to DOS") != std::string::npos;
}

// The cursor inside message line 1: at its start, after typed text, on a typed character and
// at the line's end again. Its cell has the foreground of the console's cell there: the light
// cyan of the field's blanks, the light green of what was typed.
TEST(TerminalLook, CursorCellHasTheForegroundOfTheCellUnderIt) {
  struct Case {
    std::string Term;
    Palette Colours;
  };
  const Case cases[] = {
      {"xterm-256color", SixteenColours},
      {"vte-256color", SixteenColours},
      {"screen.vte-256color", SixteenColours},
      {"xterm", EightColours},
  };
  struct Typing {
    const char* Keys;  // as an xterm sends them
    int Column;        // where the cursor stands after them, on row 6
    bool OnText;       // the cursor's cell holds a typed character
  };
  const Typing typings[] = {
      {"1", 26, false},
      {"abc", 29, false},
      {"\x1b[D\x1b[D", 27, true},
      {"\x1b[F", 29, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Term);
    PtyOptions options;
    options.Term = c.Term;
    PtySession session(options);
    ASSERT_TRUE(WaitUntil(session, [&] { return FormShown(session); }));
    for (const Typing& typing : typings) {
      SCOPED_TRACE(typing.Column);
      session.Send(typing.Keys);
      ASSERT_TRUE(WaitUntil(session,
                            [&] {
                              return session.CursorVisible() && session.CursorRow() == 6 &&
                                     session.CursorColumn() == typing.Column;
                            }))
          << session.Row(6) << " cursor " << session.CursorColumn() << "," << session.CursorRow();
      EXPECT_EQ(session.ForegroundAt(typing.Column, 6),
                typing.OnText ? c.Colours.LightGreen : c.Colours.LightCyan);
    }
    session.Send("\x1b");
    ASSERT_TRUE(WaitUntil(session, [&] { return !session.CursorVisible(); }));
    session.Send("q");
    ASSERT_TRUE(session.WaitForExit(GuardMs));
  }
}

// Reads the terminal's byte stream as a terminal would, far enough to know the background of the
// pen at each erase (ED, EL, ECH); counts the erases made while the background was not the
// terminal's default.
int ErasesInColour(const std::string& bytes) {
  bool colouredBackground = false;
  int count = 0;
  for (size_t at = 0; at + 1 < bytes.size(); ++at) {
    if (bytes[at] != '\x1b' || bytes[at + 1] != '[') continue;
    size_t end = at + 2;
    while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) != 0 ||
                                  bytes[end] == ';' || bytes[end] == '?')) {
      ++end;
    }
    if (end >= bytes.size()) break;
    const std::string parameters = bytes.substr(at + 2, end - at - 2);
    const char final = bytes[end];
    if (final == 'J' || final == 'K' || final == 'X') {
      if (colouredBackground) ++count;
    } else if (final == 'm') {
      // Parameters in order: 0 or none resets, 40-47 / 100-107 / 48;5;N colour the background,
      // 49 is the default.
      size_t start = 0;
      std::string rest = parameters + ";";
      bool afterExtended = false;
      int extendedLeft = 0;
      while (start < rest.size()) {
        const size_t semicolon = rest.find(';', start);
        const std::string word = rest.substr(start, semicolon - start);
        start = semicolon + 1;
        const int value = word.empty() ? 0 : std::stoi(word);
        if (extendedLeft > 0) {
          --extendedLeft;
          continue;
        }
        if (value == 38 || value == 48) {
          afterExtended = value == 48;
          extendedLeft = 2;
          if (afterExtended) colouredBackground = true;
          continue;
        }
        if (value == 0 || value == 49) colouredBackground = false;
        if ((value >= 40 && value <= 47) || (value >= 100 && value <= 107))
          colouredBackground = true;
      }
    }
    at = end;
  }
  return count;
}

// Under GNU screen (a screen* entry, or STY set by screen itself) the form is drawn without a
// single erase in colour, from the first flush through a message on the status line that is
// then cleared; with an xterm entry, whose bce holds, erasing in colour is the shorter way.
TEST(TerminalLook, UnderGnuScreenNoEraseReliesOnBackgroundColour) {
  struct Case {
    std::string Term;
    bool Sty;
    bool ColouredErases;
  };
  const Case cases[] = {
      {"screen.vte-256color", false, false},   {"screen.konsole-256color", false, false},
      {"screen.xterm-256color", false, false}, {"xterm-256color", true, false},
      {"xterm-256color", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Term + (c.Sty ? " with STY" : ""));
    PtyOptions options;
    options.Term = c.Term;
    if (c.Sty) options.Env = {{"STY", "4242.pts-0.host"}};
    PtySession session(options);
    ASSERT_TRUE(WaitUntil(session, [&] { return FormShown(session); }));
    // No printer: the message appears on the status line; a number entered clears it again.
    session.Send("t");
    ASSERT_TRUE(session.WaitForText("There are NO printer(s) installed!", GuardMs));
    session.Send("81\r");
    ASSERT_TRUE(WaitUntil(session, [&] {
      return session.Screen().find("There are NO printer(s)") == std::string::npos;
    }));
    session.Send("q");
    ASSERT_TRUE(session.WaitForExit(GuardMs));
    if (c.ColouredErases) {
      EXPECT_GT(ErasesInColour(session.TerminalBytes()), 0) << "the check would see none";
    } else {
      EXPECT_EQ(ErasesInColour(session.TerminalBytes()), 0);
    }
  }
}

// The cursor's colour, set while a field is edited, is reset on every way out: Q, an ending
// signal, a fatal report, and a stop (set again once the program is in the foreground again).
TEST(TerminalLook, EveryWayOutResetsTheCursorsColour) {
  const std::string LightCyan = "rgb:55/ff/ff";
  struct Way {
    const char* Name;
    std::string Printer;
    bool Stop;
    const char* Key;  // after the field is left again (and after the stop, if any); "" none
    int Signal;
    int ExitCode;
  };
  const Way ways[] = {
      {"Q", "/dev/null", false, "q", 0, 0},
      {"SIGTERM", "/dev/null", false, "", SIGTERM, 128 + SIGTERM},
      {"fatal report", "/dev/full", false, "p", 0, 159},
      {"stop, continue, Q", "/dev/null", true, "q", 0, 0},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.Name);
    PtyOptions options;
    options.Env = {{"STIKWELL_LPT1", way.Printer}};
    options.AsJob = way.Stop;
    options.ShellTakesStops = way.Stop;
    PtySession session(options);
    ASSERT_TRUE(WaitUntil(session, [&] { return FormShown(session); }));
    session.Send("1");
    ASSERT_TRUE(WaitUntil(session, [&] {
      return CursorColourAfter(session.TerminalBytes()) == LightCyan;
    })) << "the cursor takes the colour of the field's blanks";
    if (way.Stop) {
      session.Signal(SIGTSTP);
      ASSERT_TRUE(WaitUntil(
          session, [&] { return session.TerminalBytes().find("Stopped") != std::string::npos; }));
      EXPECT_EQ(CursorColourAfter(session.TerminalBytes()), "") << "reset at the stop";
      session.ShellForeground();
      ASSERT_TRUE(WaitUntil(session, [&] {
        return CursorColourAfter(session.TerminalBytes()) == LightCyan;
      })) << "set again after the continue";
    }
    if (way.Signal != 0) session.Signal(way.Signal);
    if (way.Key[0] != '\0') {
      session.Send("\x1b");
      ASSERT_TRUE(WaitUntil(session, [&] { return !session.CursorVisible(); }));
      session.Send(way.Key);
    }
    ASSERT_TRUE(session.WaitForExit(GuardMs));
    EXPECT_EQ(session.ExitCode(), way.ExitCode);
    EXPECT_EQ(CursorColourAfter(session.TerminalBytes()), "");
  }
}

}  // namespace
