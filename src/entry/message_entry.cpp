// Menu keys 1 to 5: a message line is edited in place inside its brackets with the line editor.

#include "entry/message_entry.h"

#include "entry/field_rules.h"
#include "entry/line_editor.h"
#include "form/label_form.h"
#include "platform/text_console.h"
#include "screen/form_screen.h"

namespace {

// The edit buffer shared by the five message lines.
ScratchText MessageEditBuffer = {};

// The editor's cursor index into the edit buffer, set to the first character before every edit.
int16_t MessageEditPos = 1;

// Edits message line n from the edit buffer, light green on blue, and stores what Enter or a
// pasted line break kept; Esc leaves the stored line as it was.
void EditBufferedLine(int16_t n) {
  MessageText& line = LabelForm.MessageLine[n - 1];
  MoveCursor(FieldValueColumn, n);
  SetForeground(LightGreen);
  SetBackground(Blue);
  SetCursorVisible(true);
  MessageEditPos = 1;
  EditLine(MessageEditBuffer, LabelLineWidth, MessageEditPos);
  SetCursorVisible(false);
  SetBackground(Black);
  if (LastEditEnding() != EditEnding::Esc) AssignString(line, MessageEditBuffer);
}

}  // namespace

// Edits the line from its stored text. A paste that runs past a line break goes on in the lines
// below, each begun empty, up to the last line; what is pasted beyond it is dropped.
void EditMessageLine(int16_t n, void (*lineKept)()) {
  if (n < 1 || n > MessageLineCount) return;
  AssignString(MessageEditBuffer, LabelForm.MessageLine[n - 1]);
  EditBufferedLine(n);
  while (LastEditEnding() == EditEnding::PastedLineBreak && n < MessageLineCount) {
    lineKept();  // a line the paste ended is kept before the next one is begun
    ++n;
    CutString(MessageEditBuffer, 0);
    EditBufferedLine(n);
  }
  ShowForm();
}
