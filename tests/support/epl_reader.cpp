// The strict EPL2 reading: an empty line, I8,0,001 and R once, then forms of q, Q, N, A lines and
// P. Numbers are plain decimals; A data is quoted, with \" and \\ its only escapes.

#include "support/epl_reader.h"

#include "support/command_reader.h"

namespace {

// Quoted data: bytes from 20h but 7Fh, a backslash before a double quote or a backslash only.
bool ReadData(CommandReader& reader, std::string& text) {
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

bool ReadText(CommandReader& reader, EplText& text) {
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

bool ReadLine(CommandReader& reader, Place& place, EplReading& reading) {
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

// A line feed ends a line; a carriage return is not written at all.
constexpr CommandLineEnd EplLineEnd = {"\n", "a line without its line feed", "\r",
                                       "a carriage return"};

}  // namespace

EplReading ReadEpl(const std::string& stream) {
  EplReading reading;
  CommandReader reader;
  Place place = Place::Start;
  ReadCommandLines(reader, stream, EplLineEnd,
                   [&](CommandReader& line) { return ReadLine(line, place, reading); });
  if (reader.Error.empty() && place != Place::Width && place != Place::Setup)
    Fail(reader, "a form without P");
  reading.Error = reader.Error;
  if (!reading.Error.empty()) reading.Forms.clear();
  return reading;
}
