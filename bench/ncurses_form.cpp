// The start-up benchmark's yardstick: a minimal ncurses program that draws the same first screen
// as the program (the framed form at 80x25 in its colours), then waits for a key and ends. Like
// the program it draws on the controlling terminal, so that standard output stays free. It uses
// nothing of the C++ library, so that it loads only ncurses and the C library.

#include <curses.h>

#include <clocale>
#include <cstdio>

namespace {

constexpr int Width = 80;

// Colour pairs: frames, labels, values, title and menu keys.
enum Pair : short { Frame = 1, Label, Value, Title };

// A frame's top, middle or bottom row: its ends around a run of one piece.
void DrawFrameRow(int row, const char* left, const char* fill, const char* right) {
  attrset(COLOR_PAIR(Frame));
  mvaddstr(row, 0, left);
  for (int column = 1; column < Width - 1; ++column) addstr(fill);
  addstr(right);
}

// A row inside a frame: the sides, then the label and the bracketed value in their colours.
void DrawInnerRow(int row, const char* side, const char* label, const char* value) {
  attrset(COLOR_PAIR(Frame));
  mvaddstr(row, 0, side);
  mvaddstr(row, Width - 1, side);
  attrset(COLOR_PAIR(Label));
  mvaddstr(row, 1, label);
  if (value[0] != '\0') {
    attrset(COLOR_PAIR(Value));
    addstr(value);
  }
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  FILE* tty = std::fopen("/dev/tty", "r+");
  if (tty == nullptr) return 1;
  newterm(nullptr, tty, tty);
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  curs_set(0);
  start_color();
  init_pair(Frame, COLOR_WHITE, COLOR_BLACK);
  init_pair(Label, COLOR_CYAN, COLOR_BLACK);
  init_pair(Value, COLOR_GREEN, COLOR_BLACK);
  init_pair(Title, COLOR_YELLOW, COLOR_BLACK);
  bkgd(COLOR_PAIR(Label));
  DrawFrameRow(0, "╔", "═", "╗");
  DrawInnerRow(1, "║", "", "");
  attrset(COLOR_PAIR(Title) | A_BOLD);
  mvaddstr(1, 12, "««  Stikwell 1.0.0  »»");
  DrawFrameRow(2, "╚", "═", "╝");
  DrawFrameRow(3, "┌", "─", "┐");
  const char* const fields[][2] = {
      {"", ""},
      {" 1. Message line 1:    ", "[                                  ]"},
      {" 2. Message line 2:    ", "[                                  ]"},
      {" 3. Message line 3:    ", "[                                  ]"},
      {" 4. Message line 4:    ", "[                                  ]"},
      {" 5. Message line 5:    ", "[                                  ]"},
      {" 6. Number of columns: ", "[1]"},
      {" 7. Starting column:   ", "[1]"},
      {" 8. Amount to print:   ", "[1    ]"},
      {" 9. Assign printer to: ", "[LPT1]"},
      {"", ""},
      {" T. Test printer and align labels.", ""},
      {" P. Print labels", ""},
      {" Q. Quit and exit to DOS", ""},
      {"", ""},
  };
  int row = 4;
  for (const auto& field : fields) DrawInnerRow(row++, "│", field[0], field[1]);
  DrawFrameRow(row++, "└", "─", "┘");
  DrawFrameRow(row++, "╔", "═", "╗");
  DrawInnerRow(row, "║", "", "");
  attrset(COLOR_PAIR(Title) | A_BOLD);
  mvaddstr(row++, 1, "Status:");
  DrawInnerRow(row++, "║", "", "");
  DrawFrameRow(row, "╚", "═", "╝");
  refresh();
  getch();
  endwin();
  return 0;
}
