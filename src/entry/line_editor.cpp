// The one-line text editor: a working copy of the line, the cursor index into it and the insert
// mode, changed by one small procedure per key and shown on one row of the active window.

#include "entry/line_editor.h"

#include "platform/bios.h"
#include "platform/text_console.h"

namespace {

// The only character the word movements and word deletion treat as a blank.
constexpr unsigned char Blank = ' ';

// Longest line the working copy holds.
constexpr int WorkCapacity = 255;

// The editor's state during one call of EditLine; set afresh at the start of every call.
struct LineEditorState {
  ScratchText Work = {};     // the working copy of the line
  int StartColumn = 1;       // window column of the line's first character
  int StartRow = 1;          // window row of the line
  int MaxLen = 0;            // longest the working copy may grow, within the window's width
  int Pos = 1;               // cursor index into the working copy, 1..length + 1
  bool InsertMode = true;    // typed characters are inserted (true) or overwrite (false)
  bool Finished = false;     // Enter or Esc was read
  bool Accepted = false;     // Enter was read: the working copy becomes the text
  bool PastedBreak = false;  // a pasted line break ended the edit
};

LineEditorState Editor;

// The working copy's current length.
int WorkLength() { return Editor.Work.Length; }

// Whether the character at a 1-based index is a blank; an index past the end is a non-blank.
bool IsBlankAt(int index) {
  return index >= 1 && index <= WorkLength() && Editor.Work.Chars[index - 1] == Blank;
}

// Removes the character at a 1-based index of the working copy.
void DeleteCharAt(int index) {
  ScratchText& work = Editor.Work;
  for (int i = index; i < work.Length; ++i) work.Chars[i - 1] = work.Chars[i];
  --work.Length;
}

// Inserts a character before a 1-based index of the working copy, which has room for it.
void InsertCharAt(int index, unsigned char character) {
  ScratchText& work = Editor.Work;
  for (int i = work.Length; i >= index; --i) work.Chars[i] = work.Chars[i - 1];
  work.Chars[index - 1] = character;
  ++work.Length;
}

// Puts the screen cursor on the cell of the cursor index.
void PlaceCursor() { MoveCursor(Editor.StartColumn + Editor.Pos - 1, Editor.StartRow); }

// Writes the whole working copy from the start position; the cursor ends just after it.
void RedrawLine() {
  MoveCursor(Editor.StartColumn, Editor.StartRow);
  PutText(Editor.Work);
}

// Writes blanks at the cursor, erasing what a shorter line no longer covers.
void WriteBlanks(int count) {
  for (int i = 0; i < count; ++i) PutChar(Blank);
}

// A printable key: inserted while there is room, else written over the character at the cursor.
void TypeCharacter(unsigned char character) {
  int length = WorkLength();
  if (length < Editor.MaxLen && (Editor.InsertMode || Editor.Pos == length + 1)) {
    InsertCharAt(Editor.Pos, character);
    ++Editor.Pos;
    RedrawLine();
  } else if (!Editor.InsertMode && Editor.Pos <= Editor.MaxLen && Editor.Pos <= length) {
    Editor.Work.Chars[Editor.Pos - 1] = character;
    PutChar(character);
    ++Editor.Pos;
  }
}

// Insert: flips between insert and overwrite.
void ToggleInsertMode() { Editor.InsertMode = !Editor.InsertMode; }

// Enter: the edit ends and the working copy is kept.
void AcceptLine() {
  Editor.Accepted = true;
  Editor.Finished = true;
}

// A pasted line break: the edit ends as with Enter, and the caller goes on with the paste.
void AcceptAtPastedLineBreak() {
  AcceptLine();
  Editor.PastedBreak = true;
}

// Esc: the edit ends and the caller's text stays as it was.
void AbandonLine() { Editor.Finished = true; }

// Left arrow: one character back.
void MoveLeft() {
  if (Editor.Pos > 1) --Editor.Pos;
}

// Right arrow: one character on, at most to just past the end.
void MoveRight() {
  if (Editor.Pos <= WorkLength()) ++Editor.Pos;
}

// Home: to the first character.
void MoveHome() { Editor.Pos = 1; }

// End: to just past the last character.
void MoveEnd() { Editor.Pos = WorkLength() + 1; }

// Backspace: deletes the character before the cursor.
void DeleteBeforeCursor() {
  if (Editor.Pos <= 1) return;
  --Editor.Pos;
  DeleteCharAt(Editor.Pos);
  RedrawLine();
  WriteBlanks(1);
}

// Delete: deletes the character at the cursor.
void DeleteAtCursor() {
  if (Editor.Pos > WorkLength()) return;
  DeleteCharAt(Editor.Pos);
  RedrawLine();
  WriteBlanks(1);
}

// Ctrl-W: deletes the rest of the word at the cursor and the blanks after it, or only the blanks
// when the cursor stands on one.
void DeleteWord() {
  int before = WorkLength();
  if (IsBlankAt(Editor.Pos)) {
    while (Editor.Pos <= WorkLength() && IsBlankAt(Editor.Pos)) DeleteCharAt(Editor.Pos);
  } else {
    while (Editor.Pos <= WorkLength() && !IsBlankAt(Editor.Pos)) DeleteCharAt(Editor.Pos);
    while (Editor.Pos <= WorkLength() && IsBlankAt(Editor.Pos)) DeleteCharAt(Editor.Pos);
  }
  RedrawLine();
  WriteBlanks(before - WorkLength());
}

// Ctrl-E: deletes from the cursor to the end of the line, blanking those cells in place.
void DeleteToLineEnd() {
  if (Editor.Pos > WorkLength()) return;
  int deleted = WorkLength() - Editor.Pos + 1;
  CutString(Editor.Work, Editor.Pos - 1);
  WriteBlanks(deleted);
}

// Ctrl-Left: to the start of the last word that begins before the cursor, or to the first
// character when there is none.
void MoveWordLeft() {
  int& pos = Editor.Pos;
  if (pos <= 1) return;
  if (pos == 2 && !IsBlankAt(2) && IsBlankAt(1)) {
    pos = 1;
    return;
  }
  if (IsBlankAt(pos - 1) || IsBlankAt(pos)) {
    do {
      --pos;
    } while (pos > 1 && IsBlankAt(pos));
  }
  while (!IsBlankAt(pos) && pos > 1) --pos;
  if (IsBlankAt(pos) && !IsBlankAt(pos + 1)) ++pos;
}

// Ctrl-Right: to the start of the first word that begins after the cursor, or just past the end.
void MoveWordRight() {
  int& pos = Editor.Pos;
  while (pos <= WorkLength() && !IsBlankAt(pos)) ++pos;
  while (pos <= WorkLength() && IsBlankAt(pos)) ++pos;
}

// One key of the editor and the procedure it runs.
struct EditorKey {
  KeyCode Code;
  void (*Handle)();
};

// The editing keys; printable characters are handled apart, and every other key is ignored.
// clang-format off
constexpr EditorKey EditorKeys[] = {
  // key code           handler
  {KeyCodeInsert,       ToggleInsertMode},
  {KeyCodeEnter,        AcceptLine},
  {KeyCodePastedLineBreak, AcceptAtPastedLineBreak},
  {KeyCodeEsc,          AbandonLine},
  {KeyCodeLeft,         MoveLeft},
  {KeyCodeRight,        MoveRight},
  {KeyCodeHome,         MoveHome},
  {KeyCodeEnd,          MoveEnd},
  {KeyCodeBackspace,    DeleteBeforeCursor},
  {KeyCodeDelete,       DeleteAtCursor},
  {KeyCodeCtrlW,        DeleteWord},
  {KeyCodeCtrlE,        DeleteToLineEnd},
  {KeyCodeCtrlLeft,     MoveWordLeft},
  {KeyCodeCtrlRight,    MoveWordRight},
};
// clang-format on

// Runs the action of one key code.
void RunEditorKey(KeyCode code) {
  if (code >= KeyCodeFirstPrintable && code <= KeyCodeLastPrintable) {
    TypeCharacter(static_cast<unsigned char>(code));
    return;
  }
  for (const EditorKey& key : EditorKeys) {
    if (key.Code == code) {
      key.Handle();
      return;
    }
  }
}

// Sets the editor up at the cursor: working copy, insert mode, limit, cursor index, first drawing.
void StartEdit(const ScratchText& text, int16_t maxLen, int16_t pos) {
  Editor.StartColumn = CursorColumn();
  Editor.StartRow = CursorRow();
  AssignString(Editor.Work, text);
  Editor.InsertMode = true;
  Editor.Finished = false;
  Editor.Accepted = false;
  Editor.PastedBreak = false;
  int usableWidth = (WindowRight() - WindowLeft() + 1) - Editor.StartColumn;
  int limit = maxLen < 0 ? 0 : (maxLen > WorkCapacity ? WorkCapacity : maxLen);
  Editor.MaxLen = limit > usableWidth ? usableWidth : limit;
  CutString(Editor.Work, Editor.MaxLen);
  Editor.Pos = pos;
  if (Editor.Pos < 1) Editor.Pos = 1;
  if (Editor.Pos > WorkLength() + 1) Editor.Pos = WorkLength() + 1;
  RedrawLine();
  PlaceCursor();
}

}  // namespace

// AL when the key has a character code, else the scan code from AH moved into the high byte.
KeyCode ReadKeyCode() {
  uint16_t keyWord = BiosReadKey();
  auto character = static_cast<uint8_t>(keyWord & 0xFF);
  auto scanCode = static_cast<uint8_t>(keyWord >> 8);
  return character != 0 ? character : static_cast<KeyCode>(scanCode * 256);
}

// Sets up, runs one key at a time until Enter or Esc, and hands back the line and cursor index.
void EditLine(ScratchText& text, int16_t maxLen, int16_t& pos) {
  StartEdit(text, maxLen, pos);
  while (!Editor.Finished) {
    RunEditorKey(ReadKeyCode());
    PlaceCursor();
  }
  if (Editor.Accepted) AssignString(text, Editor.Work);
  pos = static_cast<int16_t>(Editor.Pos);
}

EditEnding LastEditEnding() {
  if (Editor.PastedBreak) return EditEnding::PastedLineBreak;
  return Editor.Accepted ? EditEnding::Enter : EditEnding::Esc;
}
