#pragma once
// The presenter: shows the console's cells on the terminal, sending only what changed since the
// terminal last showed them. It reads its capabilities from the loaded terminfo entry and hands
// its output, a flush at a time, to the writer the host gives it.

// Receives the bytes of one flush (or of a part, when a flush outgrows the output buffer).
using TerminalWriter = void (*)(const char* bytes, int count);

// Whether the loaded terminfo entry can show colours (8 or more, and a way to set them).
bool TerminfoShowsColours();

// Whether the loaded terminfo entry can place the cursor, without which nothing can be shown.
bool TerminfoPlacesCursor();

// Takes the capabilities from the loaded terminfo entry and forgets what the terminal shows.
// terminalColumns x terminalRows is the terminal's size; the console may be smaller.
void StartPresenter(bool utf8, bool monochrome, int terminalColumns, int terminalRows,
                    TerminalWriter writer);

// Erases only where the background is the terminal's default, whatever the entry says of
// background colour erase: for terminals whose erase does not fill with the current background
// although their entry claims it (GNU screen with its default "defbce off").
void DistrustBackColourErase();

// Sends the terminal what changed: text streamed before the screen was placed, then cells, the
// cursor and the bell. Hands everything to the writer before it returns.
void PresentConsole();

// The last flush before the terminal goes back to the shell at the program's regular end: as
// PresentConsole, but a screen cleared for it is cleared in the terminal's own colours, its text
// (each row from its first to its last character) drawn in the console's colours, and the cursor
// left in the terminal's own colour; the shell then writes on a screen of its own colours.
void PresentLastScreen();

// The terminal was resized or may have lost what it showed: the next PresentConsole repaints
// everything that fits.
void RepaintConsole(int terminalColumns, int terminalRows);

// Moves the terminal's cursor to screen position (column, row) when the screen is placed, and
// hands the bytes to the writer.
void PresentCursorAt(int column, int row);

// Bytes that give the terminal back: attributes reset, cursor visible and its colour reset,
// keypad local.
// Returns their length; they fit in capacity or are cut.
int FormatRestoreBytes(char* bytes, int capacity);

// The same after a flush, less what the terminal is known to show already: the attributes reset
// or the cursor visible are not sent again, the cursor's colour reset only when it was set.
int FormatRestoreBytesAfterFlush(char* bytes, int capacity);

// Bytes that move the cursor to screen position (column, row); returns their length.
int FormatCursorMove(int column, int row, char* bytes, int capacity);
