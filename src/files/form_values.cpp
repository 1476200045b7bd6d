// Outside values into the form, judged by the entries' own rules.

#include "files/form_values.h"

#include "entry/field_rules.h"
#include "entry/printer_entry.h"
#include "files/limit_texts.h"

const char* MessageLineFault(std::string_view text) {
  if (text.size() > static_cast<size_t>(LabelLineWidth))
    return FilledText<"is longer than % characters", LabelLineWidth>.Chars;
  for (char character : text) {
    if (!MessageCharAllowed(static_cast<unsigned char>(character)))
      return "holds a character that is not printable ASCII";
  }
  return nullptr;
}

void StoreMessageLine(LabelFormRecord& form, int n, std::string_view text) {
  MessageText& line = form.MessageLine[n - 1];
  ClearString(line);
  for (char character : text) AppendChar(line, static_cast<unsigned char>(character));
}

bool StorePort(LabelFormRecord& form, std::string_view name) {
  ScratchText typed = {};
  if (name.size() > sizeof typed.Chars) return false;
  for (char character : name) AppendChar(typed, static_cast<unsigned char>(character));
  UpperCaseText(typed);
  PortText port = {};
  AssignString(port, typed);
  int16_t index = FindPrinterIndex(port);
  if (index < 0 || typed.Length != port.Length) return false;
  form.PrinterName = port;
  form.PrinterIndex = index;
  return true;
}

std::string_view PortName(const LabelFormRecord& form) {
  return {reinterpret_cast<const char*>(form.PrinterName.Chars), form.PrinterName.Length};
}

std::string_view MessageLineText(const LabelFormRecord& form, int n) {
  const MessageText& line = form.MessageLine[n - 1];
  return {reinterpret_cast<const char*>(line.Chars), line.Length};
}
