#pragma once
// The one-line text editor of the message lines: edits a line in place on the screen at the
// cursor, with insert and overwrite, cursor and word movement, and character, word and tail
// deletion, reading raw key codes from the BIOS keyboard service.

#include <cstdint>

#include "platform/counted_string.h"

// A key as the editor sees it: the character code (1..255) of a key that has one, otherwise the
// key's scan code times 256.
using KeyCode = uint16_t;

// The key codes the editor acts on (IBM PC keyboard scan codes for the keys without a character).
inline constexpr KeyCode KeyCodeFirstPrintable = 0x0020;  // space
inline constexpr KeyCode KeyCodeLastPrintable = 0x007E;   // tilde
inline constexpr KeyCode KeyCodeCtrlE = 0x0005;
inline constexpr KeyCode KeyCodeBackspace = 0x0008;
inline constexpr KeyCode KeyCodePastedLineBreak = 0x000A;  // a line break inside pasted text
inline constexpr KeyCode KeyCodeEnter = 0x000D;
inline constexpr KeyCode KeyCodeCtrlW = 0x0017;
inline constexpr KeyCode KeyCodeEsc = 0x001B;
inline constexpr KeyCode KeyCodeHome = 0x4700;
inline constexpr KeyCode KeyCodeLeft = 0x4B00;
inline constexpr KeyCode KeyCodeRight = 0x4D00;
inline constexpr KeyCode KeyCodeEnd = 0x4F00;
inline constexpr KeyCode KeyCodeInsert = 0x5200;
inline constexpr KeyCode KeyCodeDelete = 0x5300;
inline constexpr KeyCode KeyCodeCtrlLeft = 0x7300;
inline constexpr KeyCode KeyCodeCtrlRight = 0x7400;

// Waits for a key with the BIOS keyboard service and returns its key code; Ctrl-Break gives 0.
KeyCode ReadKeyCode();

// Edits text at the cursor until Enter or Esc. Enter stores the edited line in text, Esc leaves
// text as it was; pos is the 1-based cursor index going in and coming out. The line is kept to
// maxLen characters and to the window's width right of the start column, so it never wraps.
// The caller sets the colours and the cursor's visibility. A pasted line break ends the edit as
// Enter does.
void EditLine(ScratchText& text, int16_t maxLen, int16_t& pos);

// How an edit ended: by Enter, by Esc, or at a line break in pasted text, after which the paste
// goes on.
enum class EditEnding { Enter, Esc, PastedLineBreak };

// How the last EditLine ended.
EditEnding LastEditEnding();
