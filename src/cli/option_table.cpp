// The options and the procedures that store their values, each value checked on its own.

#include "cli/option_table.h"

#include <strings.h>

#include <charconv>
#include <string_view>

#include "cli/preview_run.h"
#include "entry/field_rules.h"
#include "files/form_values.h"
#include "files/limit_texts.h"
#include "lists/list_encoding.h"

namespace {

// A whole decimal number from text, or nothing.
std::optional<int32_t> ParseDecimal(std::string_view text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

Outcome StoreMode(CommandLine& line, RunMode mode) {
  if (line.ModeGiven && line.Mode != mode)
    return Failure(ExitUsage, "--print and --test cannot be used together");
  line.Mode = mode;
  line.ModeGiven = true;
  return {};
}

Outcome StoreLine(CommandLine& line, int n, const char* value) {
  const char* fault = MessageLineFault(value);
  if (fault != nullptr) return Failure(ExitUsage, fault);
  line.Fields.Lines[n - 1] = value;
  return {};
}

Outcome StoreColumnValue(std::optional<int16_t>& field, const char* value) {
  std::optional<int32_t> number = ParseDecimal(value);
  if (!number || !ColumnValueFits(*number))
    return Failure(ExitUsage, FilledText<"must be a number from 1 to %", LargestColumn>.Chars);
  field = static_cast<int16_t>(*number);
  return {};
}

Outcome StoreAmount(CommandLine& line, const char* value) {
  std::optional<int32_t> number = ParseDecimal(value);
  if (!number || !RowCountFits(*number))
    return Failure(ExitUsage,
                   FilledText<"must be a number from % to %", FewestRows, MostRows>.Chars);
  line.Fields.Amount = *number;
  return {};
}

Outcome StorePortOption(CommandLine& line, const char* value) {
  LabelFormRecord probe = {};
  if (!StorePort(probe, value)) return Failure(ExitUsage, "must be LPT1, LPT2 or LPT3");
  line.Fields.Port = value;
  return {};
}

// Most labels a list prints for each record.
constexpr int32_t MaxCopies = 99999;

Outcome StoreCopies(CommandLine& line, const char* value) {
  std::optional<int32_t> number = ParseDecimal(value);
  if (!number || *number < 1 || *number > MaxCopies)
    return Failure(ExitUsage, FilledText<"must be a number from 1 to %", MaxCopies>.Chars);
  line.List.Copies = *number;
  return {};
}

Outcome StoreCharset(CommandLine& line, const char* value) {
  if (strcasecmp(value, "ascii") == 0) {
    line.List.Charset = ListCharset::Ascii;
  } else if (strcasecmp(value, "cp437") == 0) {
    line.List.Charset = ListCharset::Cp437;
  } else {
    return Failure(ExitUsage, "must be ascii or cp437");
  }
  return {};
}

// The delimiters a CSV list may have, by the names --delimiter takes.
struct DelimiterName {
  const char* Name;
  char Delimiter;
};

// clang-format off
constexpr DelimiterName DelimiterNames[] = {
  // name    delimiter
  { ",",     ',' },
  { ";",     ';' },
  { "|",     '|' },
  { "\t",    '\t' },
  { "tab",   '\t' },
};
// clang-format on

Outcome StoreDelimiter(CommandLine& line, const char* value) {
  for (const DelimiterName& row : DelimiterNames) {
    if (strcasecmp(value, row.Name) == 0) {
      line.List.Delimiter = row.Delimiter;
      return {};
    }
  }
  return Failure(ExitUsage, "must be , ; | or tab");
}

Outcome StoreEncoding(CommandLine& line, const char* value) {
  if (!IsKnownEncoding(value))
    return Failure(ExitUsage, "not an encoding iconv knows (iconv -l lists them)");
  line.List.Encoding = value;
  return {};
}

Outcome StoreRecords(CommandLine& line, const char* value) {
  RecordRange range;
  if (!ParseRecordRange(value, range))
    return Failure(ExitUsage, "must be N, N- or N-M (records N, N to the last, N to M; from 1)");
  line.List.Records = range;
  return {};
}

// Most labels a job may hold.
constexpr long long MaxJobSize = 999999999;

Outcome StoreJobSize(CommandLine& line, const char* value) {
  long long number = 0;
  const std::string_view text(value);
  auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc{} || stop != text.data() + text.size() || number < 1 ||
      number > MaxJobSize)
    return Failure(ExitUsage, FilledText<"must be a number from 1 to %", MaxJobSize>.Chars);
  line.JobSize = number;
  return {};
}

Outcome StorePreview(CommandLine& line, const char* value) {
  if (!IsPreviewPath(value)) return Failure(ExitUsage, "must end in .png or .pdf");
  line.PreviewPath = value;
  return {};
}

// The help of the options whose values have limits, which it names.
constexpr const char* Line1Help =
    FilledText<"message line 1 (at most % printable ASCII characters)", LabelLineWidth>.Chars;
constexpr const char* ColumnsHelp = FilledText<"labels across, 1 to %", LargestColumn>.Chars;
constexpr const char* StartHelp =
    FilledText<"starting column, 1 to % (columns + start at most %)", LargestColumn,
               LargestColumnSum>.Chars;
constexpr const char* AmountHelp =
    FilledText<"label rows to print, % to %", FewestRows, MostRows>.Chars;
constexpr const char* CopiesHelp =
    FilledText<"with --list: labels per record, 1 to % (default 1)", MaxCopies>.Chars;
constexpr const char* CutHelp =
    FilledText<"with --list: cut label lines at % characters", LabelLineWidth>.Chars;

}  // namespace

// clang-format off
extern const OptionRow OptionRows[] = {
  // long       short  value   help                                                        store
  { "print",    'p', nullptr, "check the printer and print the labels (no screen)",
    [](CommandLine& l, const char*) { return StoreMode(l, RunMode::Print); } },
  { "test",     't', nullptr, "check the printer and print the test label (no screen)",
    [](CommandLine& l, const char*) { return StoreMode(l, RunMode::Test); } },
  { "line1",    0,   "TEXT",  Line1Help,
    [](CommandLine& l, const char* v) { return StoreLine(l, 1, v); } },
  { "line2",    0,   "TEXT",  "message line 2",
    [](CommandLine& l, const char* v) { return StoreLine(l, 2, v); } },
  { "line3",    0,   "TEXT",  "message line 3",
    [](CommandLine& l, const char* v) { return StoreLine(l, 3, v); } },
  { "line4",    0,   "TEXT",  "message line 4",
    [](CommandLine& l, const char* v) { return StoreLine(l, 4, v); } },
  { "line5",    0,   "TEXT",  "message line 5",
    [](CommandLine& l, const char* v) { return StoreLine(l, 5, v); } },
  { "columns",  'c', "N",     ColumnsHelp,
    [](CommandLine& l, const char* v) { return StoreColumnValue(l.Fields.Columns, v); } },
  { "start",    's', "N",     StartHelp,
    [](CommandLine& l, const char* v) { return StoreColumnValue(l.Fields.Start, v); } },
  { "amount",   'n', "N",     AmountHelp,
    StoreAmount },
  { "port",     'P', "LPTn",  "printer port: LPT1, LPT2 or LPT3 (any case)",
    StorePortOption },
  { "list",     'l', "FILE",  "with --print/--preview: a label per record; - is stdin",
    [](CommandLine& l, const char* v) { l.List.Path = v; return Outcome(); } },
  { "csv",      0,   nullptr, "read the list as CSV (default for FILE ending in .csv)",
    [](CommandLine& l, const char*) { l.List.Csv = true; return Outcome(); } },
  { "header",   0,   nullptr, "CSV list: the first row names the fields, not printed",
    [](CommandLine& l, const char*) { l.List.Header = true; return Outcome(); } },
  { "copies",   0,   "N",     CopiesHelp,
    StoreCopies },
  { "charset",  0,   "NAME",  "with --list: ascii (default) or cp437 for non-ASCII",
    StoreCharset },
  { "delimiter", 0,  "C",     "CSV list: the field delimiter , ; | or tab",
    StoreDelimiter },
  { "tsv",      0,   nullptr, "read the list as CSV with tabs (default for FILE.tsv)",
    [](CommandLine& l, const char*) { l.List.Tsv = true; return Outcome(); } },
  { "encoding", 0,   "NAME",  "with --list: its encoding if not UTF-8 (cp1252...)",
    StoreEncoding },
  { "records",  0,   "N-M",   "with --list: print only records N to M (N, N-, N-M)",
    StoreRecords },
  { "cut",      0,   nullptr, CutHelp,
    [](CommandLine& l, const char*) { l.List.Cut = true; return Outcome(); } },
  { "printers", 0,   "FILE",  "the printers file (see Printers below)",
    [](CommandLine& l, const char* v) { l.PrintersPath = v; return Outcome(); } },
  { "preview",  0,   "FILE",  "draw what the port would print into FILE.png/.pdf",
    StorePreview },
  { "job-size", 0,   "N",     "with --print: jobs of at most N labels (whole rows)",
    StoreJobSize },
  { "journal",  0,   "FILE",  "with --print: keep each job's state in FILE",
    [](CommandLine& l, const char* v) { l.JournalPath = v; return Outcome(); } },
  { "resume",   0,   "FILE",  "send again the jobs FILE says did not complete",
    [](CommandLine& l, const char* v) { l.ResumePath = v; return Outcome(); } },
  { "help",     'h', nullptr, "show this help and exit",
    [](CommandLine& l, const char*) { l.Help = true; return Outcome(); } },
  { "version",  'V', nullptr, "show the version and exit",
    [](CommandLine& l, const char*) { l.Version = true; return Outcome(); } },
};
// clang-format on

extern const int OptionRowCount = static_cast<int>(std::size(OptionRows));
