// Menu keys 1 to 5: a message line is edited in place inside its brackets with the line editor.

#include "entry/message_entry.h"

#include "app/label_form.h"
#include "entry/field_rules.h"
#include "entry/line_editor.h"
#include "platform/text_console.h"
#include "screen/form_screen.h"

namespace {

// The edit buffer shared by the five message lines.
ScratchText MessageEditBuffer = {};

// The editor's cursor index into the edit buffer, set to the first character before every edit.
int16_t MessageEditPos = 1;

}  // namespace

// Copies the line into the edit buffer, edits it light green on blue and stores what Enter kept.
void EditMessageLine(int16_t n) {
  if (n < 1 || n > MessageLineCount) return;
  MessageText& line = LabelForm.MessageLine[n - 1];
  AssignString(MessageEditBuffer, line);
  MoveCursor(FieldValueColumn, n);
  SetForeground(LightGreen);
  SetBackground(Blue);
  SetCursorVisible(true);
  MessageEditPos = 1;
  EditLine(MessageEditBuffer, MessageLineLimit, MessageEditPos);
  SetCursorVisible(false);
  SetBackground(Black);
  AssignString(line, MessageEditBuffer);
  ShowForm();
}
