#pragma once
// Program control: start-up with the screen-size check, the menu loop and the farewell.

#include "form/label_form.h"

// Switches off the break abort, measures the screen and ends the program with exit code 1 when
// it is smaller than 80 by 25.
void CheckScreenSize();

// Reads one menu key at a time and runs its action until the user quits.
void RunMenuLoop();

// Runs the menu action for one character read; any character outside the key table does nothing.
// Returns false once the action was the farewell, which ends the menu loop.
bool RunMenuAction(unsigned char key);

// The action of the Q key: the farewell screen.
void SayGoodbye();

// The whole program from attaching the console to the farewell; ends with exit code 0.
[[noreturn]] void RunProgram();

// The whole program as RunProgram, with the form starting from start's values instead of the
// defaults; start must hold valid values.
[[noreturn]] void RunProgramFrom(const LabelFormRecord& start);

// Tells the change hook when the form's values differ from those it was last told of. The menu
// loop calls it after every action; an action that accepts several values calls it after each.
void NoteFormChange();

// A procedure told of a change of the form's values, with the values before it.
using FormChangeHook = void (*)(const LabelFormRecord& before);

// Installs the procedure the menu loop calls after every action that changed the form's values,
// with the values it was last told of (or those at the start); null, the start, calls nothing.
void SetFormChangeHook(FormChangeHook hook);
