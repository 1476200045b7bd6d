// The status line below the form, where every message to the user appears.

#include "platform/text_console.h"
#include "screen/form_screen.h"

void ShowStatus(const char* text) {
  MoveCursor(StatusColumn, StatusRow);
  ClearToLineEnd();
  SetForeground(LightMagenta);
  PutText(text);
  NewLine();
}

void ClearStatus() {
  MoveCursor(StatusColumn, StatusRow);
  ClearToLineEnd();
}
