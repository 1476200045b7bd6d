#pragma once
// The command line: the option table, parsed the GNU way with getopt_long into what this run
// does and which form values it sets, and the usage text made from the same table.

#include <cstdint>
#include <optional>
#include <string>

#include "form/label_form.h"
#include "lists/label_list.h"
#include "outcome/outcome.h"

// What a run does.
enum class RunMode {
  Form,   // the form on the terminal
  Print,  // the labels, without a screen
  Test,   // the test label, without a screen
};

// Form values given on the command line, each already checked on its own.
struct FieldOptions {
  std::optional<std::string> Lines[MessageLineCount];  // --line1..--line5
  std::optional<int16_t> Columns;                      // --columns
  std::optional<int16_t> Start;                        // --start
  std::optional<int32_t> Amount;                       // --amount
  std::optional<std::string> Port;                     // --port, as typed
};

// The options of a label list, each already checked on its own.
struct ListRequest {
  std::optional<std::string> Path;      // --list FILE; "-" is standard input
  bool Csv = false;                     // --csv
  bool Header = false;                  // --header
  std::optional<int32_t> Copies;        // --copies
  std::optional<ListCharset> Charset;   // --charset
  std::optional<char> Delimiter;        // --delimiter
  bool Tsv = false;                     // --tsv
  std::optional<std::string> Encoding;  // --encoding
  std::optional<RecordRange> Records;   // --records
  bool Cut = false;                     // --cut
};

// Everything the command line asks for.
struct CommandLine {
  RunMode Mode = RunMode::Form;
  bool ModeGiven = false;                   // --print or --test was given
  bool Help = false;                        // --help: the usage, nothing else
  bool Version = false;                     // --version: the version, nothing else
  std::optional<std::string> FormPath;      // the FORM argument
  std::optional<std::string> PreviewPath;   // --preview FILE: draw, do not print
  std::optional<std::string> PrintersPath;  // --printers FILE
  FieldOptions Fields;
  ListRequest List;
  std::optional<long long> JobSize;        // --job-size N: labels per job
  std::optional<std::string> JournalPath;  // --journal FILE
  std::optional<std::string> ResumePath;   // --resume FILE
};

// The command line read, or the usage error that stopped the reading.
struct ParsedCommandLine {
  CommandLine Line;
  Outcome Error;
};

// Reads argv the GNU way (--opt=value, --, bundled short options, options after FORM); the first
// --help or --version ends the reading.
ParsedCommandLine ParseCommandLine(int argc, char** argv);

// The list to print as the list options ask for it: CSV with --csv, --tsv, --delimiter or a FILE
// ending in .csv or .tsv; LinesGiven when the command line gave a message line.
ListOptions MakeListOptions(const CommandLine& line);

// Puts the field options over form's values; a usage error when columns and start together do not
// fit, naming the option that was given.
Outcome ApplyFieldOptions(const FieldOptions& fields, LabelFormRecord& form);

// The text of --help.
std::string UsageText();

// The text of --version.
std::string VersionText();
