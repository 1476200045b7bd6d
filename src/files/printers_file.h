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
  Outcome Error;  // the failure, or none
};

// Reads and checks the printers file at path; errors name path, the line and the key.
PrintersFileRead ReadPrintersFile(const std::string& path);

// The printers file to read: given (--printers), else $XDG_CONFIG_HOME/stikwell/printers.toml
// (~/.config/ when that is not set), else /etc/stikwell/printers.toml, of those that exist; none
// when neither default exists.
std::optional<std::string> FindPrintersFile(const std::optional<std::string>& given);

// Reads the printers file that FindPrintersFile picks and configures the ports it names, except
// those that STIKWELL_LPTn sets; the error when it cannot be read or holds something invalid.
Outcome LoadPrinters(const std::optional<std::string>& given);

// What a list's characters outside ASCII become on port (1..3) when --charset does not say: as
// the port's language says for its settings (a text port's charset; UTF-8 for a language that
// takes Unicode text).
ListCharset PortListCharset(int port);
