// The strict EPL2 reading: an empty line, I8,0,001 and R once, then forms of q, Q, N, A lines and
// P. Numbers are plain decimals; A data is quoted, with \" and \\ its only escapes.

#include "support/epl_reader.h"

#include <cctype>
#include <cstring>

namespace {

// The reading's place: the line being read and what is left of it.
struct Reader {
  std::string Line;
  size_t At = 0;
  int LineNumber = 0;
  std::string Error;
};

bool Fail(Reader& reader, const std::string& text) {
  if (reader.Error.empty())
    reader.Error = "line " + std::to_string(reader.LineNumber) + ": " + text + ": " + reader.Line;
  return false;
}

bool Take(Reader& reader, const char* text) {
  const size_t length = std::strlen(text);
  if (reader.Line.compare(reader.At, length, text) != 0)
    return Fail(reader, std::string("expected '") + text + "'");
  reader.At += length;
  return true;
}

bool ReadNumber(Reader& reader, long long low, long long high, long long& value) {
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

bool ReadInt(Reader& reader, long long low, long long high, int& value) {
  long long number = 0;
  if (!ReadNumber(reader, low, high, number)) return false;
  value = static_cast<int>(number);
  return true;
}

bool AtEnd(Reader& reader) {
  return reader.At == reader.Line.size() || Fail(reader, "more after the command");
}

// Quoted data: bytes from 20h but 7Fh, a backslash before a double quote or a backslash only.
bool ReadData(Reader& reader, std::string& text) {
  if (!Take(reader, "\"")) return false;
  for (;;) {
    if (reader.At >= reader.Line.size()) return Fail(reader, "data without its quote");
    const auto c = static_cast<unsigned char>(reader.Line[reader.At++]);
    if (c == '"') return true;
    if (c < 0x20 || c == 0x7F) return Fail(reader, "a control byte in data");
    if (c == '\\') {
      if (reader.At >= reader.Line.size()) return Fail(reader, "a backslash at the end");
      const char next = reader.Line[reader.At++];
      if (next != '"' && next != '\\') return Fail(reader, "a backslash before another byte");
      text += next;
      continue;
    }
    text += static_cast<char>(c);
  }
}

bool ReadText(Reader& reader, EplText& text) {
  int font = 0;
  int across = 0;
  int down = 0;
  if (!Take(reader, "A") || !ReadInt(reader, 0, 99999, text.X) || !Take(reader, ",") ||
      !ReadInt(reader, 0, 99999, text.Y) || !Take(reader, ",0,") || !ReadInt(reader, 1, 4, font) ||
      !Take(reader, ",") || !ReadInt(reader, 1, 8, across) || !Take(reader, ",") ||
      !ReadInt(reader, 1, 9, down) || !Take(reader, ",N,") || !ReadData(reader, text.Text) ||
      !AtEnd(reader))
    return false;
  if (across == 7) return Fail(reader, "no such magnification");
  if (across != down) return Fail(reader, "magnified unevenly");
  if (text.Text.empty()) return Fail(reader, "an empty field");
  text.Font = static_cast<char>('0' + font);
  text.Magnification = across;
  return true;
}

// Where in a job the reading is.
enum class Place { Start, Setup, Width, Length, Clear, Texts };

bool ReadLine(Reader& reader, Place& place, EplReading& reading) {
  const std::string& line = reader.Line;
  if (place == Place::Start) {
    place = Place::Setup;
    return line.empty() || Fail(reader, "the job does not start with an empty line");
  }
  if (place == Place::Setup && line.starts_with("I")) {
    reading.Cp437 = true;
    return Take(reader, "I8,0,001") && AtEnd(reader);
  }
  if (place == Place::Setup && line.starts_with("R")) {
    return Take(reader, "R") && ReadInt(reader, 0, 9999, reading.ReferenceX) && Take(reader, ",") &&
           ReadInt(reader, 0, 9999, reading.ReferenceY) && AtEnd(reader);
  }
  if ((place == Place::Setup || place == Place::Width) && line.starts_with("q")) {
    EplForm& form = reading.Forms.emplace_back();
    place = Place::Length;
    return Take(reader, "q") && ReadInt(reader, 1, 99999, form.WidthDots) && AtEnd(reader);
  }
  if (place == Place::Length) {
    EplForm& form = reading.Forms.back();
    place = Place::Clear;
    return Take(reader, "Q") && ReadInt(reader, 1, 99999, form.LengthDots) && Take(reader, ",") &&
           ReadInt(reader, 0, 9999, form.GapDots) && AtEnd(reader);
  }
  if (place == Place::Clear) {
    place = Place::Texts;
    return Take(reader, "N") && AtEnd(reader);
  }
  if (place == Place::Texts && line.starts_with("A")) {
    EplText text;
    if (!ReadText(reader, text)) return false;
    reading.Forms.back().Texts.push_back(text);
    return true;
  }
  if (place == Place::Texts && line.starts_with("P")) {
    place = Place::Width;
    return Take(reader, "P") && ReadNumber(reader, 1, 65535, reading.Forms.back().Copies) &&
           AtEnd(reader);
  }
  return Fail(reader, "not a command here");
}

}  // namespace

EplReading ReadEpl(const std::string& stream) {
  EplReading reading;
  Reader reader;
  Place place = Place::Start;
  size_t start = 0;
  while (start < stream.size()) {
    const size_t end = stream.find('\n', start);
    ++reader.LineNumber;
    reader.Line = stream.substr(start, end == std::string::npos ? std::string::npos : end - start);
    reader.At = 0;
    if (end == std::string::npos) {
      Fail(reader, "a line without its line feed");
      break;
    }
    if (reader.Line.find('\r') != std::string::npos) {
      Fail(reader, "a carriage return");
      break;
    }
    if (!ReadLine(reader, place, reading)) break;
    start = end + 1;
  }
  if (reader.Error.empty() && place != Place::Width && place != Place::Setup)
    Fail(reader, "a form without P");
  reading.Error = reader.Error;
  if (!reading.Error.empty()) reading.Forms.clear();
  return reading;
}
