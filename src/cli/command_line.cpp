// getopt_long over the option table, and the checks of options that must go together.

#include "cli/command_line.h"

#include <getopt.h>

#include <cstring>
#include <string>
#include <vector>

#include "cli/option_table.h"
#include "entry/field_rules.h"
#include "files/form_values.h"
#include "files/limit_texts.h"

namespace {

// getopt_long's value for row i: its short letter, or a number past every character.
constexpr int LongOnlyBase = 256;

int OptionValue(int i) { return OptionRows[i].Short != 0 ? OptionRows[i].Short : LongOnlyBase + i; }

// The row whose getopt_long value is value, or null.
const OptionRow* FindOptionRow(int value) {
  for (int i = 0; i < OptionRowCount; ++i) {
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
  for (int i = 0; i < OptionRowCount; ++i) {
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

// The usage error for what getopt_long returned as '?' or ':'. An unknown letter, alone or in a
// bundle, is named by itself; an unknown long option as it was typed.
Outcome OptionError(int result, char** argv) {
  const OptionRow* row = FindOptionRow(optopt);
  if (result == ':' && row != nullptr)
    return Failure(ExitUsage, "option '--" + std::string(row->Long) + "' needs a value");
  if (row != nullptr)
    return Failure(ExitUsage, "option '--" + std::string(row->Long) + "' takes no value");
  if (optopt != 0)
    return Failure(ExitUsage, std::string("unknown option '-") + static_cast<char>(optopt) + "'");
  return Failure(ExitUsage, "unknown or ambiguous option '" + std::string(argv[optind - 1]) + "'");
}

// The usage error for a wrong value of an option.
Outcome ValueError(const OptionRow& row, const char* value, const std::string& reason) {
  if (row.ValueName == nullptr) return Failure(ExitUsage, reason);
  return Failure(ExitUsage, "--" + std::string(row.Long) + " '" + value + "': " + reason);
}

// The usage error when columns and start do not fit together, naming the option(s) given.
Outcome ColumnsError(const FieldOptions& fields, const LabelFormRecord& form) {
  std::string given;
  if (fields.Columns) given += "--columns " + std::to_string(form.ColumnCount);
  if (fields.Columns && fields.Start) given += " and ";
  if (fields.Start) given += "--start " + std::to_string(form.StartColumn);
  if (!fields.Columns) given += " with columns " + std::to_string(form.ColumnCount);
  if (!fields.Start) given += " with start " + std::to_string(form.StartColumn);
  return Failure(ExitUsage, given + ": " + ColumnsFitFault);
}

// The usage error of a preview with options that print, or none.
Outcome PreviewOptionsError(const CommandLine& line) {
  if (!line.PreviewPath) return {};
  if (line.ModeGiven) return Failure(ExitUsage, "--preview cannot be used with --print or --test");
  return {};
}

// The usage error of list options that do not go together, or none.
Outcome ListOptionsError(const CommandLine& line) {
  const ListRequest& list = line.List;
  if (!list.Path) {
    const char* stray = list.Csv         ? "--csv"
                        : list.Header    ? "--header"
                        : list.Copies    ? "--copies"
                        : list.Charset   ? "--charset"
                        : list.Delimiter ? "--delimiter"
                        : list.Tsv       ? "--tsv"
                        : list.Encoding  ? "--encoding"
                        : list.Records   ? "--records"
                        : list.Cut       ? "--cut"
                                         : nullptr;
    if (stray == nullptr) return {};
    return Failure(ExitUsage, std::string(stray) + " needs --list");
  }
  if (line.Mode != RunMode::Print && !line.PreviewPath)
    return Failure(ExitUsage, "--list needs --print or --preview");
  if (line.Fields.Amount)
    return Failure(ExitUsage,
                   "--amount cannot be used with --list (--copies sets the labels "
                   "for each record)");
  if (list.Tsv && list.Delimiter && *list.Delimiter != '\t')
    return Failure(ExitUsage, "--tsv and --delimiter cannot be used together");
  if (list.Header && MakeListOptions(line).Format != ListFormat::Csv)
    return Failure(ExitUsage, "--header needs a CSV list (--csv, or a FILE ending in .csv)");
  return {};
}

// The usage error of the options of a run in jobs that do not go together, or none; --resume
// stands alone ("--resume FILE" or "--resume=FILE").
Outcome JobOptionsError(const CommandLine& line, int argc, char** argv) {
  const bool jobs = line.JobSize || line.JournalPath;
  if (jobs && line.Mode != RunMode::Print) {
    return Failure(ExitUsage,
                   std::string(line.JobSize ? "--job-size" : "--journal") + " needs --print");
  }
  if (line.JournalPath && line.List.Path == std::string("-"))
    return Failure(ExitUsage,
                   "--journal needs a list file: standard input cannot be read again to resume");
  const bool alone = argc == 3 || (argc == 2 && std::strchr(argv[1], '=') != nullptr);
  if (line.ResumePath && !alone)
    return Failure(ExitUsage, "--resume takes no other options: the journal holds the run's own");
  return {};
}

}  // namespace

ListOptions MakeListOptions(const CommandLine& line) {
  const ListRequest& list = line.List;
  ListOptions options;
  options.Path = list.Path.value_or("-");
  const bool csv = list.Csv || list.Tsv || list.Delimiter.has_value();
  options.Format = csv ? ListFormat::Csv : FormatForPath(options.Path);
  options.Header = list.Header;
  options.Charset = list.Charset.value_or(ListCharset::Ascii);
  options.Copies = list.Copies.value_or(1);
  options.Delimiter = list.Tsv ? '\t' : list.Delimiter.value_or(0);
  options.Encoding = list.Encoding.value_or("");
  options.Records = list.Records.value_or(RecordRange{});
  options.Cut = list.Cut;
  for (const std::optional<std::string>& given : line.Fields.Lines)
    options.LinesGiven |= given.has_value();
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
    Outcome stored = row->Store(parsed.Line, optarg);
    if (stored.Failed()) {
      parsed.Error = ValueError(*row, optarg, stored.Reasons.front());
      return parsed;
    }
    if (parsed.Line.Help || parsed.Line.Version) return parsed;
  }
  if (optind < argc) parsed.Line.FormPath = argv[optind++];
  if (optind < argc) {
    parsed.Error =
        Failure(ExitUsage, "one FORM only; extra argument '" + std::string(argv[optind]) + "'");
    return parsed;
  }
  parsed.Error = PreviewOptionsError(parsed.Line);
  if (parsed.Error.Failed()) return parsed;
  parsed.Error = ListOptionsError(parsed.Line);
  if (parsed.Error.Failed()) return parsed;
  parsed.Error = JobOptionsError(parsed.Line, argc, argv);
  if (parsed.Error.Failed()) return parsed;
  const FieldOptions& fields = parsed.Line.Fields;
  if (fields.Columns && fields.Start && !ColumnsFit(*fields.Columns, *fields.Start)) {
    LabelFormRecord form = {};
    form.ColumnCount = *fields.Columns;
    form.StartColumn = *fields.Start;
    parsed.Error = ColumnsError(fields, form);
  }
  return parsed;
}

Outcome ApplyFieldOptions(const FieldOptions& fields, LabelFormRecord& form) {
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
