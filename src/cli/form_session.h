#pragma once
// The form on the terminal kept in a form file: every change the form accepts is saved.

#include <string>

#include "form/label_form.h"

// Runs the form from start's values and saves it to the form file at path, opened by
// OpenFormStore, after every accepted change: file's values (the file's own, without the field
// options) with the fields changed in the form. Whatever stops a save is told on the status line
// and the form goes on.
[[noreturn]] void RunFormSavedTo(const std::string& path, const LabelFormRecord& file,
                                 const LabelFormRecord& start);

// The status line text for text that names the form file: every character that could act on the
// terminal escaped, every other one outside printable ASCII shown as '?', cut to width characters.
std::string FormStatusText(const std::string& text, int width);
