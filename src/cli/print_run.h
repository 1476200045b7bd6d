#pragma once
// --print and --test: the form's own printer checks and printing, without a screen.

#include "app/label_form.h"
#include "cli/command_line.h"

// Checks the printer and prints the labels (RunMode::Print) or the test label (RunMode::Test)
// of form, exactly as the form does; returns the exit status. A failed printer operation ends the
// program with its DOS number and the report on standard error.
int PrintWithoutScreen(RunMode mode, const LabelFormRecord& form);
