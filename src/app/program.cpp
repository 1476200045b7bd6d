// Start-up, the menu loop with its key table, and the farewell.

#include "app/program.h"

#include "app/label_form.h"
#include "entry/message_entry.h"
#include "entry/number_entry.h"
#include "entry/printer_entry.h"
#include "platform/program_exit.h"
#include "platform/text_console.h"
#include "printing/label_printing.h"
#include "screen/form_screen.h"
#include "version.h"

namespace {

// Smallest screen the form fits on.
constexpr int MinimumColumns = 80;
constexpr int MinimumRows = 25;

// One row of the key table: the character read and the action it starts.
struct MenuKey {
  unsigned char Key;
  void (*Action)();
};

// clang-format off
constexpr MenuKey MenuKeys[] = {
  // key   action
  { '1', [] { EditMessageLine(1); } },
  { '2', [] { EditMessageLine(2); } },
  { '3', [] { EditMessageLine(3); } },
  { '4', [] { EditMessageLine(4); } },
  { '5', [] { EditMessageLine(5); } },
  { '6', [] { EnterNumberField(NumberField::ColumnCount); } },
  { '7', [] { EnterNumberField(NumberField::StartColumn); } },
  { '8', [] { EnterNumberField(NumberField::RowCount); } },
  { '9', EnterPrinterName },
  { 'T', PrintTestLabel },
  { 't', PrintTestLabel },
  { 'P', PrintLabels },
  { 'p', PrintLabels },
  { 'Q', SayGoodbye },
  { 'q', SayGoodbye },
};
// clang-format on

// Called after an action that changed the form's values; null when nothing is to be told.
void (*FormChangeHook)() = nullptr;

// The form's values when the hook was last told of them, or at the start.
LabelFormRecord NotedValues = {};

// Runs the start-up up to the menu loop with the form's values from start, or the defaults.
[[noreturn]] void RunProgramWith(const LabelFormRecord* start) {
  AttachConsole();
  CheckScreenSize();
  DrawScreen();
  SetFormDefaults();
  if (start != nullptr) {
    LabelForm = *start;
    LabelForm.QuitRequested = false;
  }
  ShowForm();
  RunMenuLoop();
  EndProgram(0);
}

}  // namespace

void CheckScreenSize() {
  SetBreakAbort(false);
  ScreenColumns = static_cast<int16_t>(ConsoleColumns());
  ScreenRows = static_cast<int16_t>(ConsoleRows());
  if (ScreenColumns < MinimumColumns) {
    PutText("This program does not work in environments with 79 column or less");
    NewLine();
    EndProgram(1);
  }
  if (ScreenRows < MinimumRows) {
    PutText("This program does not work in environments with 24 row or less");
    NewLine();
    EndProgram(1);
  }
}

void RunMenuAction(unsigned char key) {
  for (const MenuKey& entry : MenuKeys) {
    if (entry.Key == key) {
      entry.Action();
      return;
    }
  }
}

void RunMenuLoop() {
  NotedValues = LabelForm;
  while (!LabelForm.QuitRequested) {
    RunMenuAction(ReadMenuKey());
    NoteFormChange();
  }
}

void NoteFormChange() {
  if (FormChangeHook != nullptr && !SameFormValues(NotedValues, LabelForm)) FormChangeHook();
  NotedValues = LabelForm;
}

void SetFormChangeHook(void (*hook)()) { FormChangeHook = hook; }

void SayGoodbye() {
  SetWindow(1, 1, ScreenColumns, ScreenRows);
  ClearWindow();
  PutText("Thank You for using " STIKWELL_PRODUCT " " STIKWELL_VERSION ".");
  NewLine();
  NewLine();
  SetCursorVisible(true);
  LabelForm.QuitRequested = true;
}

void RunProgram() { RunProgramWith(nullptr); }

void RunProgramFrom(const LabelFormRecord& start) { RunProgramWith(&start); }
