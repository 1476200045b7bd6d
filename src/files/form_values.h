#pragma once
// Putting outside values into the form: message lines and the port as text, checked by the
// rules of the form's entries before they are stored.

#include <string_view>

#include "form/label_form.h"

// Why text cannot be a message line, or null when it can.
const char* MessageLineFault(std::string_view text);

// Stores text, which passed MessageLineFault, as message line n (1..5) of form.
void StoreMessageLine(LabelFormRecord& form, int n, std::string_view text);

// Stores the port named name (LPT1, LPT2 or LPT3, in any case) in form; false, and form
// unchanged, for any other name.
bool StorePort(LabelFormRecord& form, std::string_view name);

// The text "LPT1".."LPT3" of form's port.
std::string_view PortName(const LabelFormRecord& form);

// Message line n (1..5) of form as text.
std::string_view MessageLineText(const LabelFormRecord& form, int n);
