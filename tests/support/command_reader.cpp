// The command line reading that the epl and tspl readers share.

#include "support/command_reader.h"

#include <cctype>
#include <cstring>

bool Fail(CommandReader& reader, const std::string& text) {
  if (reader.Error.empty())
    reader.Error = "line " + std::to_string(reader.LineNumber) + ": " + text + ": " + reader.Line;
  return false;
}

bool Take(CommandReader& reader, const char* text) {
  const size_t length = std::strlen(text);
  if (reader.Line.compare(reader.At, length, text) != 0)
    return Fail(reader, std::string("expected '") + text + "'");
  reader.At += length;
  return true;
}

bool ReadNumber(CommandReader& reader, long long low, long long high, long long& value) {
  const size_t start = reader.At;
  value = 0;
  while (reader.At < reader.Line.size() && reader.At - start < 10 &&
         std::isdigit(static_cast<unsigned char>(reader.Line[reader.At]))) {
    value = value * 10 + (reader.Line[reader.At++] - '0');
  }
  if (reader.At == start) return Fail(reader, "a number is missing");
  if (value < low || value > high) return Fail(reader, "a number out of range");
  return true;
}

bool ReadInt(CommandReader& reader, long long low, long long high, int& value) {
  long long number = 0;
  if (!ReadNumber(reader, low, high, number)) return false;
  value = static_cast<int>(number);
  return true;
}

bool AtEnd(CommandReader& reader) {
  return reader.At == reader.Line.size() || Fail(reader, "more after the command");
}
