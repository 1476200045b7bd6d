// The journal as text: a first line naming the format, then one line per fact, fields separated
// by tabs, each field with '%', tabs and control characters written as %XX; one "job" line per
// job and an "end" line with the number of jobs, so that a journal cut short at a line's end is
// not taken for a shorter run.

#include <cctype>
#include <charconv>
#include <cstdio>
#include <iterator>

#include "runs/journal.h"

namespace {

// The first line of every journal.
constexpr std::string_view Signature = "stikwell-journal\t1";

// The comment under it, for a person reading the file.
constexpr std::string_view Legend =
    "# job\tnumber\trows\trecords-or-rows\ttarget\tspooler-id\tstate\tprinter\treasons";

// Largest number a journal holds.
constexpr long long MaxNumber = 999999999999;

// The name of each state in the journal.
struct StateName {
  JobState State;
  const char* Name;
};

// clang-format off
constexpr StateName StateNames[] = {
  // state                   name
  { JobState::Unsent,        "unsent" },
  { JobState::Sending,       "sending" },
  { JobState::Pending,       "pending" },
  { JobState::Held,          "held" },
  { JobState::Processing,    "processing" },
  { JobState::Stopped,       "stopped" },
  { JobState::Canceled,      "canceled" },
  { JobState::Aborted,       "aborted" },
  { JobState::Completed,     "completed" },
};
// clang-format on

// field with '%', tabs and control characters as %XX.
std::string Escaped(std::string_view field) {
  std::string text;
  for (char c : field) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || c == '%') {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", byte);
      text += code;
    } else {
      text += c;
    }
  }
  return text;
}

// A line of fields.
std::string FieldLine(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& field : fields) {
    if (!line.empty()) line += '\t';
    line += field;
  }
  return line + '\n';
}

// A range "A-B".
std::string RangeField(long long first, long long last) {
  return std::to_string(first) + "-" + std::to_string(last);
}

// The line of a file the run read.
std::string StampLine(const char* key, const FileStamp& stamp) {
  if (stamp.Path.empty()) return {};
  return FieldLine({key, Escaped(stamp.Path), std::to_string(stamp.Size), stamp.Digest});
}

// The value of one hex digit, or -1.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// field with its %XX turned back; false for a bare control character or a broken %XX.
bool Unescaped(std::string_view field, std::string& text) {
  text.clear();
  for (size_t i = 0; i < field.size(); ++i) {
    const auto byte = static_cast<unsigned char>(field[i]);
    if (byte < 0x20 || byte == 0x7f) return false;
    if (field[i] != '%') {
      text += field[i];
      continue;
    }
    if (i + 2 >= field.size()) return false;
    const int high = HexValue(field[i + 1]);
    const int low = HexValue(field[i + 2]);
    if (high < 0 || low < 0) return false;
    text += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

// The fields of a line, split at tabs.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// A whole number from 0 to MaxNumber.
bool ParseNumber(std::string_view text, long long& number) {
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, number);
  return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0])) &&
         error == std::errc{} && stop == end && number >= 0 && number <= MaxNumber;
}

// A range "A-B" with 1 <= A <= B.
bool ParseRange(std::string_view text, long long& first, long long& last) {
  const size_t dash = text.find('-');
  if (dash == std::string_view::npos) return false;
  return ParseNumber(text.substr(0, dash), first) && ParseNumber(text.substr(dash + 1), last) &&
         first >= 1 && first <= last;
}

// 64 lower-case hex digits.
bool IsDigest(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'a' || c > 'f')) return false;
  }
  return true;
}

// The reader's place and what it found.
struct JournalReader {
  Journal Read;
  long long Jobs = 0;      // job lines read
  bool Ended = false;      // the end line was read
  bool TotalSeen = false;  // the total line was read
  std::string Fault;
};

// Notes fault in reader; false.
bool Refuse(JournalReader& reader, std::string fault) {
  reader.Fault = std::move(fault);
  return false;
}

// Reads a "list" or "form" line's fields after the key into stamp.
bool ReadStamp(const std::vector<std::string_view>& fields, FileStamp& stamp,
               JournalReader& reader) {
  if (!stamp.Path.empty()) return Refuse(reader, "a second " + std::string(fields[0]) + " line");
  if (fields.size() != 4 || !Unescaped(fields[1], stamp.Path) || stamp.Path.empty() ||
      !ParseNumber(fields[2], stamp.Size) || !IsDigest(fields[3])) {
    return Refuse(reader, "a " + std::string(fields[0]) + " line must be: PATH, SIZE, SHA-256");
  }
  stamp.Digest = fields[3];
  return true;
}

// Reads a "total" line.
bool ReadTotal(const std::vector<std::string_view>& fields, JournalReader& reader) {
  if (reader.TotalSeen) return Refuse(reader, "a second total line");
  Journal& journal = reader.Read;
  if (fields.size() != 3 || (fields[1] != "records" && fields[1] != "rows") ||
      !ParseNumber(fields[2], journal.Total) || journal.Total < 1) {
    reader.Fault = "a total line must be: records or rows, then a number from 1";
    return false;
  }
  journal.ListRun = fields[1] == "records";
  reader.TotalSeen = true;
  return true;
}

// Reads a "job" line: the next job, its rows following the last job's.
bool ReadJob(const std::vector<std::string_view>& fields, JournalReader& reader) {
  if (!reader.TotalSeen) return Refuse(reader, "a job line before the total line");
  JournalJob job;
  long long number = 0;
  long long id = 0;
  if (fields.size() != 9 || !ParseNumber(fields[1], number) ||
      !ParseRange(fields[2], job.Range.FirstRow, job.Range.LastRow) ||
      !ParseRange(fields[3], job.Range.First, job.Range.Last) ||
      !Unescaped(fields[4], job.Target) || !ParseNumber(fields[5], id) || id > 2147483647 ||
      !FindJobState(fields[6], job.State) || !Unescaped(fields[7], job.Printer) ||
      !Unescaped(fields[8], job.Reasons)) {
    reader.Fault =
        "a job line must be: number, rows A-B, range A-B, target, spooler id, state, printer, "
        "reasons";
    return false;
  }
  job.Id = static_cast<int>(id);
  std::vector<JournalJob>& jobs = reader.Read.Jobs;
  const long long expectedRow = jobs.empty() ? 1 : jobs.back().Range.LastRow + 1;
  if (number != reader.Jobs + 1)
    return Refuse(reader, "job " + std::to_string(number) + " out of order");
  if (job.Range.FirstRow != expectedRow)
    return Refuse(reader, "job " + std::to_string(number) + " does not start at row " +
                              std::to_string(expectedRow));
  if (job.Range.Last > reader.Read.Total)
    return Refuse(reader, "job " + std::to_string(number) + " goes past the total");
  if (job.State >= JobState::Pending && !IsFinalState(job.State) && job.Id == 0)
    return Refuse(reader, "job " + std::to_string(number) + " is " + JobStateName(job.State) +
                              " without a spooler id");
  jobs.push_back(job);
  ++reader.Jobs;
  return true;
}

// Reads an "end" line, which closes the journal.
bool ReadEnd(const std::vector<std::string_view>& fields, JournalReader& reader) {
  long long count = 0;
  if (fields.size() != 2 || !ParseNumber(fields[1], count))
    return Refuse(reader, "an end line must be: the number of jobs");
  if (count != reader.Jobs || count == 0)
    return Refuse(reader, "the end line says " + std::to_string(count) + " jobs, the journal has " +
                              std::to_string(reader.Jobs));
  reader.Ended = true;
  return true;
}

// Reads one line after the first; false with the fault.
bool ReadLine(std::string_view line, JournalReader& reader) {
  if (reader.Ended) return Refuse(reader, "a line after the end line");
  if (!line.empty() && line[0] == '#') return true;
  const std::vector<std::string_view> fields = SplitFields(line);
  const std::string_view key = fields[0];
  Journal& journal = reader.Read;
  const bool header = !reader.TotalSeen;
  if (key == "folder" && header && journal.Folder.empty()) {
    if (fields.size() == 2 && Unescaped(fields[1], journal.Folder) && !journal.Folder.empty() &&
        journal.Folder[0] == '/')
      return true;
    return Refuse(reader, "a folder line must be: an absolute path");
  }
  if (key == "arg" && header) {
    std::string arg;
    if (fields.size() == 2 && Unescaped(fields[1], arg)) {
      journal.Args.push_back(arg);
      return true;
    }
    return Refuse(reader, "an arg line must be: one argument");
  }
  if (key == "list" && header) return ReadStamp(fields, journal.List, reader);
  if (key == "form" && header) return ReadStamp(fields, journal.Form, reader);
  if (key == "total") return ReadTotal(fields, reader);
  if (key == "job") return ReadJob(fields, reader);
  if (key == "end") return ReadEnd(fields, reader);
  reader.Fault = "not a line of a journal: '" + Escaped(key.substr(0, 40)) + "'";
  return false;
}

}  // namespace

const char* JobStateName(JobState state) {
  for (const StateName& row : StateNames) {
    if (row.State == state) return row.Name;
  }
  return "unknown";
}

bool FindJobState(std::string_view name, JobState& state) {
  for (const StateName& row : StateNames) {
    if (name == row.Name) {
      state = row.State;
      return true;
    }
  }
  return false;
}

bool IsFinalState(JobState state) { return state >= JobState::Canceled; }

std::string FormatJournal(const Journal& journal) {
  std::string text = std::string(Signature) + "\n" + std::string(Legend) + "\n";
  text += FieldLine({"folder", Escaped(journal.Folder)});
  for (const std::string& arg : journal.Args) text += FieldLine({"arg", Escaped(arg)});
  text += StampLine("list", journal.List);
  text += StampLine("form", journal.Form);
  text += FieldLine({"total", journal.ListRun ? "records" : "rows", std::to_string(journal.Total)});
  long long number = 0;
  for (const JournalJob& job : journal.Jobs) {
    text += FieldLine(
        {"job", std::to_string(++number), RangeField(job.Range.FirstRow, job.Range.LastRow),
         RangeField(job.Range.First, job.Range.Last), Escaped(job.Target), std::to_string(job.Id),
         JobStateName(job.State), Escaped(job.Printer), Escaped(job.Reasons)});
  }
  text += FieldLine({"end", std::to_string(number)});
  return text;
}

bool ParseJournal(std::string_view text, Journal& journal, long& line, std::string& fault) {
  JournalReader reader;
  line = 0;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    ++line;
    if (end == std::string_view::npos) {
      fault = "the line has no end: the journal is cut short";
      return false;
    }
    const std::string_view current = text.substr(start, end - start);
    start = end + 1;
    if (line == 1) {
      if (current == Signature) continue;
      fault = "not a Stikwell journal (the first line must be 'stikwell-journal<TAB>1')";
      return false;
    }
    if (!ReadLine(current, reader)) {
      fault = reader.Fault;
      return false;
    }
  }
  if (line == 0) {
    line = 1;
    fault = "the journal is empty";
    return false;
  }
  if (!reader.Ended || reader.Read.Folder.empty()) {
    ++line;
    fault = reader.Read.Folder.empty() ? "the journal has no folder line"
                                       : "the journal ends before its end line: it is cut short";
    return false;
  }
  journal = std::move(reader.Read);
  return true;
}
