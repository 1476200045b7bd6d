// The option table, getopt_long over it, and the usage text made from it. Every option is one row:
// adding an option is adding a row and the procedure that stores its value.

#include "cli/command_line.h"

#include <getopt.h>
#include <strings.h>

#include <charconv>
#include <string_view>
#include <vector>

#include "cli/form_values.h"
#include "entry/field_rules.h"
#include "version.h"

namespace {

// Stores an option's value in the command line; returns why the value is wrong, or empty.
using OptionStore = std::string (*)(CommandLine& line, const char* value);

// One option: its names, its value's name in the usage (null when it takes none), its help line
// and what it stores.
struct OptionRow {
  const char* Long;
  char Short;  // 0: no short form
  const char* ValueName;
  const char* Help;
  OptionStore Store;
};

// A whole decimal number from text, or nothing.
std::optional<int32_t> ParseDecimal(std::string_view text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

std::string StoreMode(CommandLine& line, RunMode mode) {
  if (line.ModeGiven && line.Mode != mode) return "--print and --test cannot be used together";
  line.Mode = mode;
  line.ModeGiven = true;
  return {};
}

std::string StoreLine(CommandLine& line, int n, const char* value) {
  const char* fault = MessageLineFault(value);
  if (fault != nullptr) return fault;
  line.Fields.Lines[n - 1] = value;
  return {};
}

std::string StoreColumnValue(std::optional<int16_t>& field, const char* value) {
  std::optional<int32_t> number = ParseDecimal(value);
  if (!number || !ColumnValueFits(*number)) return "must be a number from 1 to 9";
  field = static_cast<int16_t>(*number);
  return {};
}

std::string StoreAmount(CommandLine& line, const char* value) {
  std::optional<int32_t> number = ParseDecimal(value);
  if (!number || !RowCountFits(*number)) return "must be a number from 1 to 99999";
  line.Fields.Amount = *number;
  return {};
}

std::string StorePortOption(CommandLine& line, const char* value) {
  LabelFormRecord probe = {};
  if (!StorePort(probe, value)) return "must be LPT1, LPT2 or LPT3";
  line.Fields.Port = value;
  return {};
}

// Most labels a list prints for each record.
constexpr int32_t MaxCopies = 99999;

std::string StoreCopies(CommandLine& line, const char* value) {
  std::optional<int32_t> number = ParseDecimal(value);
  if (!number || *number < 1 || *number > MaxCopies) return "must be a number from 1 to 99999";
  line.List.Copies = *number;
  return {};
}

std::string StoreCharset(CommandLine& line, const char* value) {
  if (strcasecmp(value, "ascii") == 0) {
    line.List.Charset = ListCharset::Ascii;
  } else if (strcasecmp(value, "cp437") == 0) {
    line.List.Charset = ListCharset::Cp437;
  } else {
    return "must be ascii or cp437";
  }
  return {};
}

// clang-format off
const OptionRow OptionRows[] = {
  // long       short  value   help                                                        store
  { "print",    'p', nullptr, "check the printer and print the labels (no screen)",
    [](CommandLine& l, const char*) { return StoreMode(l, RunMode::Print); } },
  { "test",     't', nullptr, "check the printer and print the test label (no screen)",
    [](CommandLine& l, const char*) { return StoreMode(l, RunMode::Test); } },
  { "line1",    0,   "TEXT",  "message line 1 (at most 34 printable ASCII characters)",
    [](CommandLine& l, const char* v) { return StoreLine(l, 1, v); } },
  { "line2",    0,   "TEXT",  "message line 2",
    [](CommandLine& l, const char* v) { return StoreLine(l, 2, v); } },
  { "line3",    0,   "TEXT",  "message line 3",
    [](CommandLine& l, const char* v) { return StoreLine(l, 3, v); } },
  { "line4",    0,   "TEXT",  "message line 4",
    [](CommandLine& l, const char* v) { return StoreLine(l, 4, v); } },
  { "line5",    0,   "TEXT",  "message line 5",
    [](CommandLine& l, const char* v) { return StoreLine(l, 5, v); } },
  { "columns",  'c', "N",     "labels across, 1 to 9",
    [](CommandLine& l, const char* v) { return StoreColumnValue(l.Fields.Columns, v); } },
  { "start",    's', "N",     "starting column, 1 to 9 (columns + start at most 10)",
    [](CommandLine& l, const char* v) { return StoreColumnValue(l.Fields.Start, v); } },
  { "amount",   'n', "N",     "label rows to print, 1 to 99999",
    StoreAmount },
  { "port",     'P', "LPTn",  "printer port: LPT1, LPT2 or LPT3 (any case)",
    StorePortOption },
  { "list",     'l', "FILE",  "with --print: one label per record of FILE; - is stdin",
    [](CommandLine& l, const char* v) { l.List.Path = v; return std::string(); } },
  { "csv",      0,   nullptr, "read the list as CSV (default for FILE ending in .csv)",
    [](CommandLine& l, const char*) { l.List.Csv = true; return std::string(); } },
  { "header",   0,   nullptr, "CSV list: the first row names the fields, not printed",
    [](CommandLine& l, const char*) { l.List.Header = true; return std::string(); } },
  { "copies",   0,   "N",     "with --list: labels per record, 1 to 99999 (default 1)",
    StoreCopies },
  { "charset",  0,   "NAME",  "with --list: ascii (default) or cp437 for non-ASCII",
    StoreCharset },
  { "printers", 0,   "FILE",  "the printers file (see Printers below)",
    [](CommandLine& l, const char* v) { l.PrintersPath = v; return std::string(); } },
  { "help",     'h', nullptr, "show this help and exit",
    [](CommandLine& l, const char*) { l.Help = true; return std::string(); } },
  { "version",  'V', nullptr, "show the version and exit",
    [](CommandLine& l, const char*) { l.Version = true; return std::string(); } },
};
// clang-format on

// getopt_long's value for row i: its short letter, or a number past every character.
constexpr int LongOnlyBase = 256;

int OptionValue(int i) { return OptionRows[i].Short != 0 ? OptionRows[i].Short : LongOnlyBase + i; }

// The row whose getopt_long value is value, or null.
const OptionRow* FindOptionRow(int value) {
  for (int i = 0; i < static_cast<int>(std::size(OptionRows)); ++i) {
    if (OptionValue(i) == value) return &OptionRows[i];
  }
  return nullptr;
}

// getopt_long's tables made from the rows; the short string starts with ':' so that a missing
// value is told apart from an unknown option.
struct GetoptTables {
  std::vector<option> Long;
  std::string Short = ":";
};

GetoptTables MakeGetoptTables() {
  GetoptTables tables;
  for (int i = 0; i < static_cast<int>(std::size(OptionRows)); ++i) {
    const OptionRow& row = OptionRows[i];
    int hasValue = row.ValueName != nullptr ? required_argument : no_argument;
    tables.Long.push_back({row.Long, hasValue, nullptr, OptionValue(i)});
    if (row.Short != 0) {
      tables.Short += row.Short;
      if (row.ValueName != nullptr) tables.Short += ':';
    }
  }
  tables.Long.push_back({nullptr, 0, nullptr, 0});
  return tables;
}

// The usage error for what getopt_long returned as '?' or ':'.
CliError OptionError(int result, char** argv) {
  const OptionRow* row = FindOptionRow(optopt);
  const std::string typed = argv[optind - 1];
  if (result == ':' && row != nullptr)
    return MakeError(ExitUsage, "option '--" + std::string(row->Long) + "' needs a value");
  if (row != nullptr)
    return MakeError(ExitUsage, "option '--" + std::string(row->Long) + "' takes no value");
  if (optopt != 0 && typed.rfind("--", 0) != 0)
    return MakeError(ExitUsage, std::string("unknown option '-") + static_cast<char>(optopt) + "'");
  return MakeError(ExitUsage, "unknown or ambiguous option '" + typed + "'");
}

// The usage error for a wrong value of an option.
CliError ValueError(const OptionRow& row, const char* value, const std::string& reason) {
  if (row.ValueName == nullptr) return MakeError(ExitUsage, reason);
  return MakeError(ExitUsage, "--" + std::string(row.Long) + " '" + value + "': " + reason);
}

// The usage error when columns and start do not fit together, naming the option(s) given.
CliError ColumnsError(const FieldOptions& fields, const LabelFormRecord& form) {
  std::string given;
  if (fields.Columns) given += "--columns " + std::to_string(form.ColumnCount);
  if (fields.Columns && fields.Start) given += " and ";
  if (fields.Start) given += "--start " + std::to_string(form.StartColumn);
  if (!fields.Columns) given += " with columns " + std::to_string(form.ColumnCount);
  if (!fields.Start) given += " with start " + std::to_string(form.StartColumn);
  return MakeError(ExitUsage, given + ": columns + start must be at most 10");
}

// The usage error of list options that do not go together, or none.
CliError ListOptionsError(const CommandLine& line) {
  const ListRequest& list = line.List;
  if (!list.Path) {
    const char* stray = list.Csv       ? "--csv"
                        : list.Header  ? "--header"
                        : list.Copies  ? "--copies"
                        : list.Charset ? "--charset"
                                       : nullptr;
    if (stray == nullptr) return {};
    return MakeError(ExitUsage, std::string(stray) + " needs --list");
  }
  if (line.Mode != RunMode::Print) return MakeError(ExitUsage, "--list needs --print");
  if (line.Fields.Amount)
    return MakeError(ExitUsage,
                     "--amount cannot be used with --list (--copies sets the labels "
                     "for each record)");
  for (int n = 1; n <= MessageLineCount; ++n) {
    if (line.Fields.Lines[n - 1])
      return MakeError(ExitUsage, "--line" + std::to_string(n) +
                                      " cannot be used with --list (the records are the lines)");
  }
  if (list.Header && MakeListOptions(list).Format != ListFormat::Csv)
    return MakeError(ExitUsage, "--header needs a CSV list (--csv, or a FILE ending in .csv)");
  return {};
}

}  // namespace

ListOptions MakeListOptions(const ListRequest& list) {
  ListOptions options;
  options.Path = list.Path.value_or("-");
  options.Format = list.Csv ? ListFormat::Csv : FormatForPath(options.Path);
  options.Header = list.Header;
  options.Charset = list.Charset.value_or(ListCharset::Ascii);
  options.Copies = list.Copies.value_or(1);
  return options;
}

ParsedCommandLine ParseCommandLine(int argc, char** argv) {
  ParsedCommandLine parsed;
  GetoptTables tables = MakeGetoptTables();
  optind = 0;  // a fresh scan, with GNU's permutation
  opterr = 0;
  int result = 0;
  while ((result = getopt_long(argc, argv, tables.Short.c_str(), tables.Long.data(), nullptr)) !=
         -1) {
    if (result == '?' || result == ':') {
      parsed.Error = OptionError(result, argv);
      return parsed;
    }
    const OptionRow* row = FindOptionRow(result);
    if (row == nullptr) continue;
    std::string reason = row->Store(parsed.Line, optarg);
    if (!reason.empty()) {
      parsed.Error = ValueError(*row, optarg, reason);
      return parsed;
    }
    if (parsed.Line.Help || parsed.Line.Version) return parsed;
  }
  if (optind < argc) parsed.Line.FormPath = argv[optind++];
  if (optind < argc) {
    parsed.Error =
        MakeError(ExitUsage, "one FORM only; extra argument '" + std::string(argv[optind]) + "'");
    return parsed;
  }
  parsed.Error = ListOptionsError(parsed.Line);
  if (parsed.Error.Status != 0) return parsed;
  const FieldOptions& fields = parsed.Line.Fields;
  if (fields.Columns && fields.Start && !ColumnsFit(*fields.Columns, *fields.Start)) {
    LabelFormRecord form = {};
    form.ColumnCount = *fields.Columns;
    form.StartColumn = *fields.Start;
    parsed.Error = ColumnsError(fields, form);
  }
  return parsed;
}

CliError ApplyFieldOptions(const FieldOptions& fields, LabelFormRecord& form) {
  for (int n = 1; n <= MessageLineCount; ++n) {
    if (fields.Lines[n - 1]) StoreMessageLine(form, n, *fields.Lines[n - 1]);
  }
  if (fields.Columns) form.ColumnCount = *fields.Columns;
  if (fields.Start) form.StartColumn = *fields.Start;
  if (fields.Amount) form.RowCount = *fields.Amount;
  if (fields.Port) StorePort(form, *fields.Port);
  if ((fields.Columns || fields.Start) && !ColumnsFit(form.ColumnCount, form.StartColumn))
    return ColumnsError(fields, form);
  return {};
}

// Column at which the help lines of the options start.
constexpr size_t HelpColumn = 24;

std::string UsageText() {
  std::string text =
      "Usage: stikwell [OPTION]... [FORM]\n"
      "  or:  stikwell --print [OPTION]... [FORM]\n"
      "  or:  stikwell --test [OPTION]... [FORM]\n"
      "  or:  stikwell --print --list FILE [OPTION]... [FORM]\n"
      "Print the same five lines on every label of continuous label stock.\n"
      "\n"
      "With no option, show the form on the terminal. FORM is a form file: the form\n"
      "starts from its values and saves every change to it; --print and --test only\n"
      "read it. With --list, each record of FILE is one label: text records\n"
      "separated by blank lines, or CSV rows, of one to five lines.\n"
      "The field options set their value for this run, over FORM's.\n"
      "\n";
  for (const OptionRow& row : OptionRows) {
    std::string names = "      --";
    if (row.Short != 0) {
      names[2] = '-';
      names[3] = row.Short;
      names[4] = ',';
    }
    names.append(row.Long);
    if (row.ValueName != nullptr) names.append("=").append(row.ValueName);
    names.resize(names.size() < HelpColumn ? HelpColumn : names.size() + 1, ' ');
    text.append(names).append(row.Help).append("\n");
  }
  text +=
      "\n"
      "Exit status: 0 done; 1 no terminal or it is too small; 2..162 a failed printer\n"
      "operation (its DOS error number); 64 usage error; 65 invalid form file,\n"
      "printers file or list; 66 one of them cannot be read; 69 no printer installed;\n"
      "75 printer not ready or out of paper; 128+n ended by signal n; 255 Ctrl-C while\n"
      "printing in the form.\n"
      "\n"
      "Printers: LPTn prints plain text to $STIKWELL_LPTn (a file, a device,\n"
      "'|command', socket://HOST[:PORT] or a CUPS queue), else as the printers file\n"
      "(--printers, ~/.config/stikwell/printers.toml, /etc/stikwell/printers.toml)\n"
      "says, else to /dev/lp(n-1). Full documentation: man stikwell\n";
  return text;
}

std::string VersionText() { return "stikwell " STIKWELL_VERSION "\n"; }
