#pragma once
// The one-line text editor of the message lines: edits a line in place on the screen at the
// cursor, with insert and overwrite, cursor and word movement, and character, word and tail
// deletion, reading raw key codes from the BIOS keyboard service.

#include <cstdint>

#include "platform/counted_string.h"
#include "platform/key_words.h"

// A key as the editor sees it: the character code (1..255) of a key that has one, otherwise the
// key's scan code times 256.
using KeyCode = uint16_t;

// The key codes the editor acts on: the character of a key that has one, else its key word.
inline constexpr KeyCode KeyCodeFirstPrintable = ' ';
inline constexpr KeyCode KeyCodeLastPrintable = '~';
inline constexpr KeyCode KeyCodeCtrlE = KeyCharacter(KeyCtrlE);
inline constexpr KeyCode KeyCodeBackspace = KeyCharacter(KeyBackspace);
inline constexpr KeyCode KeyCodePastedLineBreak = KeyCharacter(KeyPastedLineBreak);
inline constexpr KeyCode KeyCodeEnter = KeyCharacter(KeyEnter);
inline constexpr KeyCode KeyCodeCtrlW = KeyCharacter(KeyCtrlW);
inline constexpr KeyCode KeyCodeEsc = KeyCharacter(KeyEsc);
inline constexpr KeyCode KeyCodeHome = KeyHome;
inline constexpr KeyCode KeyCodeLeft = KeyLeft;
inline constexpr KeyCode KeyCodeRight = KeyRight;
inline constexpr KeyCode KeyCodeEnd = KeyEnd;
inline constexpr KeyCode KeyCodeInsert = KeyInsert;
inline constexpr KeyCode KeyCodeDelete = KeyDelete;
inline constexpr KeyCode KeyCodeCtrlLeft = KeyCtrlLeft;
inline constexpr KeyCode KeyCodeCtrlRight = KeyCtrlRight;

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
