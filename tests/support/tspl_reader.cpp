// The strict TSPL reading: the setup (DIRECTION 0, REFERENCE, CODEPAGE 437) once, then images of
// SIZE, GAP, CLS, TEXT lines and PRINT. Numbers are plain decimals, lengths "N.N mm".

#include "support/tspl_reader.h"

#include "support/command_reader.h"

namespace {

// "N.N mm", a length to a tenth of a millimetre, above 0 unless zero is allowed.
bool ReadMm(CommandReader& reader, bool zero, double& mm) {
  long long whole = 0;
  long long tenth = 0;
  if (!ReadNumber(reader, 0, 10000, whole)) return false;
  if (reader.At < reader.Line.size() && reader.Line[reader.At] == '.') {
    ++reader.At;
    const size_t start = reader.At;
    if (!ReadNumber(reader, 0, 9, tenth) || reader.At - start != 1) return Fail(reader, "a tenth");
  }
  mm = static_cast<double>(whole) + static_cast<double>(tenth) / 10;
  if (!zero && mm <= 0) return Fail(reader, "a length of nothing");
  return Take(reader, " mm");
}

// TEXT content up to its closing quote: bytes from 20h but 7Fh, \["] for a double quote, and no
// other "\[".
bool ReadContent(CommandReader& reader, std::string& text) {
  for (;;) {
    if (reader.At >= reader.Line.size()) return Fail(reader, "content without its quote");
    const auto c = static_cast<unsigned char>(reader.Line[reader.At]);
    if (c == '"') {
      ++reader.At;
      return true;
    }
    if (c < 0x20 || c == 0x7F) return Fail(reader, "a control byte in content");
    if (reader.Line.compare(reader.At, 2, "\\[") == 0) {
      if (reader.Line.compare(reader.At, 4, "\\[\"]") != 0) return Fail(reader, "an escape");
      text += '"';
      reader.At += 4;
      continue;
    }
    text += static_cast<char>(c);
    ++reader.At;
  }
}

bool ReadText(CommandReader& reader, TsplText& text) {
  long long x = 0;
  long long y = 0;
  long long font = 0;
  long long across = 0;
  long long down = 0;
  if (!Take(reader, "TEXT ") || !ReadNumber(reader, 0, 99999, x) || !Take(reader, ",") ||
      !ReadNumber(reader, 0, 99999, y) || !Take(reader, ",\"") || !ReadNumber(reader, 1, 5, font) ||
      !Take(reader, "\",0,") || !ReadNumber(reader, 1, 10, across) || !Take(reader, ",") ||
      !ReadNumber(reader, 1, 10, down) || !Take(reader, ",\"") || !ReadContent(reader, text.Text) ||
      !AtEnd(reader))
    return false;
  if (across != down) return Fail(reader, "magnified unevenly");
  if (text.Text.empty()) return Fail(reader, "an empty TEXT");
  text.X = static_cast<int>(x);
  text.Y = static_cast<int>(y);
  text.Font = static_cast<char>('0' + font);
  text.Magnification = static_cast<int>(across);
  return true;
}

// Joins text to the last of texts when the writer cut one line there: the last ends in a
// backslash, text starts with '[' where the last one's cells end.
bool JoinsLast(const std::vector<TsplText>& texts, const TsplText& text) {
  if (texts.empty()) return false;
  const TsplText& last = texts.back();
  return last.Y == text.Y && last.Font == text.Font && last.Magnification == text.Magnification &&
         last.Text.back() == '\\' && text.Text.front() == '[' &&
         text.X == last.X + static_cast<int>(last.Text.size()) * TsplFontWidth(last.Font) *
                                last.Magnification;
}

// The state of the reading: where in a job it is.
enum class Place { Setup, Size, Gap, Cls, Texts };

bool ReadLine(CommandReader& reader, Place& place, TsplReading& reading) {
  const std::string& line = reader.Line;
  if (place == Place::Setup && line.starts_with("DIRECTION")) {
    return Take(reader, "DIRECTION 0") && AtEnd(reader);
  }
  if (place == Place::Setup && line.starts_with("REFERENCE")) {
    long long x = 0;
    long long y = 0;
    if (!Take(reader, "REFERENCE ") || !ReadNumber(reader, 0, 9999, x) || !Take(reader, ",") ||
        !ReadNumber(reader, 0, 9999, y) || !AtEnd(reader))
      return false;
    reading.ReferenceX = static_cast<int>(x);
    reading.ReferenceY = static_cast<int>(y);
    return true;
  }
  if (place == Place::Setup && line.starts_with("CODEPAGE")) {
    reading.Cp437 = true;
    return Take(reader, "CODEPAGE 437") && AtEnd(reader);
  }
  if ((place == Place::Setup || place == Place::Size) && line.starts_with("SIZE")) {
    TsplImage& image = reading.Images.emplace_back();
    place = Place::Gap;
    return Take(reader, "SIZE ") && ReadMm(reader, false, image.WidthMm) && Take(reader, ",") &&
           ReadMm(reader, false, image.HeightMm) && AtEnd(reader);
  }
  if (place == Place::Gap) {
    double offset = 0;
    place = Place::Cls;
    return Take(reader, "GAP ") && ReadMm(reader, true, reading.Images.back().GapMm) &&
           Take(reader, ",") && ReadMm(reader, true, offset) && AtEnd(reader);
  }
  if (place == Place::Cls) {
    place = Place::Texts;
    return Take(reader, "CLS") && AtEnd(reader);
  }
  if (place == Place::Texts && line.starts_with("TEXT")) {
    TsplText text;
    if (!ReadText(reader, text)) return false;
    std::vector<TsplText>& texts = reading.Images.back().Texts;
    if (JoinsLast(texts, text))
      texts.back().Text += text.Text;
    else
      texts.push_back(text);
    return true;
  }
  if (place == Place::Texts && line.starts_with("PRINT")) {
    long long sets = 0;
    long long copies = 0;
    place = Place::Size;
    if (!Take(reader, "PRINT ") || !ReadNumber(reader, 1, 999999999, sets) || !Take(reader, ",") ||
        !ReadNumber(reader, 1, 999999999, copies) || !AtEnd(reader))
      return false;
    reading.Images.back().Copies = sets * copies;
    return true;
  }
  return Fail(reader, "not a command here");
}

// CR LF ends a line; a CR or LF alone is not written at all.
constexpr CommandLineEnd TsplLineEnd = {"\r\n", "a line without CR LF", "\r\n", "a lone CR or LF"};

}  // namespace

int TsplFontWidth(char font) {
  constexpr int Widths[] = {8, 12, 16, 24, 32};
  return font >= '1' && font <= '5' ? Widths[font - '1'] : 0;
}

TsplReading ReadTspl(const std::string& stream) {
  TsplReading reading;
  CommandReader reader;
  Place place = Place::Setup;
  ReadCommandLines(reader, stream, TsplLineEnd,
                   [&](CommandReader& line) { return ReadLine(line, place, reading); });
  if (reader.Error.empty() && place != Place::Size && place != Place::Setup)
    Fail(reader, "an image without PRINT");
  reading.Error = reader.Error;
  if (!reading.Error.empty()) reading.Images.clear();
  return reading;
}
