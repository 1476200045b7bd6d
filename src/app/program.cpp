// Start-up, the menu loop with its key table, and the farewell.

#include "app/program.h"

#include "app/print_actions.h"
#include "entry/message_entry.h"
#include "entry/number_entry.h"
#include "entry/printer_entry.h"
#include "form/label_form.h"
#include "platform/program_exit.h"
#include "platform/text_console.h"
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
  { '1', [] { EditMessageLine(1, NoteFormChange); } },
  { '2', [] { EditMessageLine(2, NoteFormChange); } },
  { '3', [] { EditMessageLine(3, NoteFormChange); } },
  { '4', [] { EditMessageLine(4, NoteFormChange); } },
  { '5', [] { EditMessageLine(5, NoteFormChange); } },
  { '6', [] { EnterNumberField(NumberField::ColumnCount); } },
  { '7', [] { EnterNumberField(NumberField::StartColumn); } },
  { '8', [] { EnterNumberField(NumberField::RowCount); } },
  { '9', EnterPrinterName },
  { 'T', RunTestLabelAction },
  { 't', RunTestLabelAction },
  { 'P', RunLabelsAction },
  { 'p', RunLabelsAction },
  { 'Q', SayGoodbye },
  { 'q', SayGoodbye },
};
// clang-format on

// The menu loop's own state.
struct MenuLoopState {
  bool QuitRequested = false;           // set by the farewell; ends the menu loop
  FormChangeHook ChangeHook = nullptr;  // told after an action that changed the form's values
  LabelFormRecord NotedValues = {};     // the form's values when the hook was last told of them
};

MenuLoopState MenuLoop;

// Runs the start-up up to the menu loop with the form's values from start, or the defaults.
[[noreturn]] void RunProgramWith(const LabelFormRecord* start) {
  AttachConsole();
  CheckScreenSize();
  DrawScreen();
  SetFormDefaults();
  if (start != nullptr) LabelForm = *start;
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

bool RunMenuAction(unsigned char key) {
  MenuLoop.QuitRequested = false;
  for (const MenuKey& entry : MenuKeys) {
    if (entry.Key == key) {
      entry.Action();
      break;
    }
  }
  return !MenuLoop.QuitRequested;
}

void RunMenuLoop() {
  MenuLoop.NotedValues = LabelForm;
  while (RunMenuAction(ReadMenuKey())) NoteFormChange();
}

void NoteFormChange() {
  if (MenuLoop.ChangeHook != nullptr && !SameFormValues(MenuLoop.NotedValues, LabelForm))
    MenuLoop.ChangeHook(MenuLoop.NotedValues);
  MenuLoop.NotedValues = LabelForm;
}

void SetFormChangeHook(FormChangeHook hook) { MenuLoop.ChangeHook = hook; }

void SayGoodbye() {
  SetWindow(1, 1, ScreenColumns, ScreenRows);
  ClearWindow();
  PutText("Thank You for using " STIKWELL_PRODUCT " " STIKWELL_VERSION ".");
  NewLine();
  NewLine();
  SetCursorVisible(true);
  MenuLoop.QuitRequested = true;
}

void RunProgram() { RunProgramWith(nullptr); }

void RunProgramFrom(const LabelFormRecord& start) { RunProgramWith(&start); }
