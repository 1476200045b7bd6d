#pragma once
// The form on the terminal kept in a form file: every change the form accepts is saved.

#include <string>

#include "form/label_form.h"

// Runs the form from start's values and saves the form to path after every accepted change; a
// failed save is told on the status line and the form goes on.
[[noreturn]] void RunFormSavedTo(const std::string& path, const LabelFormRecord& start);

// The status line text for a failed save of path: "Cannot save PATH: REASON", with every
// character outside printable ASCII shown as '?' and cut to width characters.
std::string SaveFailureText(const std::string& path, const std::string& reason, int width);
