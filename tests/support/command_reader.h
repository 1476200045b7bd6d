#pragma once
// What the strict readers of the line-based printer languages (epl, tspl) share: a stream split
// into command lines, each read from its start with a place that steps along it, and the first
// fault kept with its line.

#include <string>

// The reading's place: the line being read and what is left of it, and the first fault.
struct CommandReader {
  std::string Line;
  size_t At = 0;
  int LineNumber = 0;
  std::string Error;
};

// How a language ends its command lines, and what is said of a line that breaks the rule.
struct CommandLineEnd {
  const char* End;         // what ends every line
  const char* Missing;     // the fault of a last line without End
  const char* Strays;      // bytes a line may not hold
  const char* StrayFault;  // the fault of a line holding one of Strays
};

// Keeps "line N: text: the line" as the reading's fault unless it has one; false.
bool Fail(CommandReader& reader, const std::string& text);

// Steps over text, or fails that it was expected.
bool Take(CommandReader& reader, const char* text);

// A plain decimal of at most ten digits from low to high.
bool ReadNumber(CommandReader& reader, long long low, long long high, long long& value);
bool ReadInt(CommandReader& reader, long long low, long long high, int& value);

// Whether the whole line is read; else fails that more follows the command.
bool AtEnd(CommandReader& reader);

// Reads stream's lines in turn with readLine(reader), which returns false on a fault, until the
// stream ends or a line fails; a line without its end or with a stray byte fails the reading.
template <typename ReadLine>
void ReadCommandLines(CommandReader& reader, const std::string& stream, const CommandLineEnd& end,
                      ReadLine readLine) {
  const std::string ending = end.End;
  size_t start = 0;
  while (start < stream.size()) {
    const size_t stop = stream.find(ending, start);
    ++reader.LineNumber;
    reader.Line =
        stream.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
    reader.At = 0;
    if (stop == std::string::npos) {
      Fail(reader, end.Missing);
      break;
    }
    if (reader.Line.find_first_of(end.Strays) != std::string::npos) {
      Fail(reader, end.StrayFault);
      break;
    }
    if (!readLine(reader)) break;
    start = stop + ending.size();
  }
}
