#pragma once
// The characters of a list: UTF-8 text turned into the bytes a label line prints.

#include <string>
#include <string_view>

#include "form/label_form.h"
#include "lists/label_list.h"

// Turns the UTF-8 (or ASCII) text of one label line into its printer bytes: printable ASCII as
// it is, and with Cp437 each other character that code page 437 has as its byte. Trailing blanks
// are dropped, since the label pads its lines with blanks anyway. False, with what is wrong in
// error, for a control character, a character the charset refuses, bytes that are not UTF-8,
// or more than 34 characters.
bool ConvertLabelLine(std::string_view text, ListCharset charset, MessageText& line,
                      std::string& error);

// True when text holds nothing but blanks (spaces and tabs).
bool IsBlankText(std::string_view text);
