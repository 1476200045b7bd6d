#pragma once
// The printers file: what each port LPT1..LPT3 prints on, as a small TOML document read with
// toml++: the target, the printer's language and the loaded stock. Read before the terminal or a
// printer is touched.

#include <optional>
#include <string>
#include <vector>

#include "labels/label_language.h"
#include "lists/label_list.h"
#include "outcome/outcome.h"

// One port's table of the printers file.
struct PrinterPortEntry {
  int Port = 0;  // 1..3
  std::string Target;
  const LabelLanguage* Language = nullptr;
  PortLanguageSettings Settings;
};

// The ports a printers file configures, or the error (65, 66) that stopped its reading.
struct PrintersFileRead {
  std::vector<PrinterPortEntry> Ports;
  Outcome Error;                      // the failure, or none
  std::vector<std::string> Warnings;  // what may be a mistake, said without stopping the run
};

// Reads and checks the printers file at path; errors name path, the line and the key.
PrintersFileRead ReadPrintersFile(const std::string& path);

// Checks text, the content of the printers file at path; errors name path, the line and the key.
PrintersFileRead ParsePrintersText(const std::string& path, const std::string& text);

// The printers file to read: given (--printers), else $XDG_CONFIG_HOME/stikwell/printers.toml
// (~/.config/ when that is not set), else /etc/stikwell/printers.toml, of those that exist; none
// when neither default exists. A default whose folder cannot be searched is passed over, with a
// warning added to warnings when given.
std::optional<std::string> FindPrintersFile(const std::optional<std::string>& given,
                                            std::vector<std::string>* warnings = nullptr);

// Checks STIKWELL_LPT1..3 and reads the printers file that FindPrintersFile picks, configuring
// the ports it names except those that a variable sets; the error when a variable names no
// target it can be (65), or the file cannot be read (66) or holds something invalid (65). Status
// 0 with reasons: the warnings to say before the run goes on.
Outcome LoadPrinters(const std::optional<std::string>& given);

// What a list's characters outside ASCII become on port (1..3) when --charset does not say: as
// the port's language says for its settings (a text port's charset; UTF-8 for a language that
// takes Unicode text).
ListCharset PortListCharset(int port);
