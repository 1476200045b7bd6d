// The strict ZPL reading: a command is a caret and two letters (^A takes its font as the second
// character), then comma-separated decimal arguments; field data runs from ^FD to ^FS and has its
// _XX escapes undone. Line breaks between commands are allowed, nothing else is.

#include "support/zpl_reader.h"

#include <cctype>
#include <string_view>

namespace {

// The reading's position in the stream and the format being read.
struct Reader {
  explicit Reader(const std::string& stream) : Stream(stream) {}
  const std::string& Stream;
  size_t At = 0;
  std::string Error;
  bool InFormat = false;
  bool FieldHex = false;  // ^FH seen since the last ^FS
  ZplField Field;
  bool FieldOpen = false;  // ^FO seen, ^FS not yet
};

bool Fail(Reader& reader, const std::string& text) {
  if (reader.Error.empty()) reader.Error = "at byte " + std::to_string(reader.At) + ": " + text;
  return false;
}

// Reads a decimal number of at most 9 digits in [low, high].
bool ReadNumber(Reader& reader, long long low, long long high, long long& value) {
  size_t start = reader.At;
  value = 0;
  while (reader.At < reader.Stream.size() &&
         std::isdigit(static_cast<unsigned char>(reader.Stream[reader.At])) &&
         reader.At - start < 9) {
    value = value * 10 + (reader.Stream[reader.At] - '0');
    ++reader.At;
  }
  if (reader.At == start) return Fail(reader, "a number is missing");
  if (value < low || value > high)
    return Fail(reader, "number " + std::to_string(value) + " out of range");
  return true;
}

bool Expect(Reader& reader, char c) {
  if (reader.At < reader.Stream.size() && reader.Stream[reader.At] == c) {
    ++reader.At;
    return true;
  }
  return Fail(reader, std::string("expected '") + c + "'");
}

// Reads "x,y" into two ints in [0, high].
bool ReadPair(Reader& reader, long long high, int& x, int& y) {
  long long a = 0;
  long long b = 0;
  if (!ReadNumber(reader, 0, high, a) || !Expect(reader, ',') || !ReadNumber(reader, 0, high, b))
    return false;
  x = static_cast<int>(a);
  y = static_cast<int>(b);
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads field data up to ^FS; a caret or tilde inside it, a control byte, or a broken escape
// fails.
bool ReadFieldData(Reader& reader, std::string& text) {
  const std::string& s = reader.Stream;
  for (;;) {
    if (reader.At >= s.size()) return Fail(reader, "field data without ^FS");
    const char c = s[reader.At];
    if (c == '^') {
      if (s.compare(reader.At, 3, "^FS") != 0) return Fail(reader, "a caret in field data");
      return true;
    }
    if (c == '~') return Fail(reader, "a tilde in field data");
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return Fail(reader, "a control byte in field data");
    if (c == '_' && reader.FieldHex) {
      if (reader.At + 2 >= s.size()) return Fail(reader, "a broken escape");
      const int high = HexValue(s[reader.At + 1]);
      const int low = HexValue(s[reader.At + 2]);
      if (high < 0 || low < 0) return Fail(reader, "a broken escape");
      text += static_cast<char>(high * 16 + low);
      reader.At += 3;
      continue;
    }
    text += c;
    ++reader.At;
  }
}

// Reads one command after its caret into the formats.
bool ReadCommand(Reader& reader, std::vector<ZplLabelFormat>& formats) {
  const std::string& s = reader.Stream;
  if (reader.At + 2 > s.size()) return Fail(reader, "a command cut off");
  const std::string_view name(s.data() + reader.At, 2);
  const size_t commandAt = reader.At;
  reader.At += 2;
  if (name == "XA") {
    if (reader.InFormat) return Fail(reader, "^XA inside a format");
    reader.InFormat = true;
    formats.emplace_back();
    return true;
  }
  if (!reader.InFormat) {
    reader.At = commandAt;
    return Fail(reader, "a command outside a format");
  }
  ZplLabelFormat& format = formats.back();
  long long value = 0;
  if (name == "XZ") {
    if (reader.FieldOpen) return Fail(reader, "^XZ inside a field");
    reader.InFormat = false;
    return true;
  }
  if (name == "CI") {
    if (!ReadNumber(reader, 28, 28, value)) return false;
    format.Utf8 = true;
    return true;
  }
  if (name == "PW") {
    if (!ReadNumber(reader, 2, 32000, value)) return false;
    format.PrintWidth = static_cast<int>(value);
    return true;
  }
  if (name == "LL") {
    if (!ReadNumber(reader, 1, 32000, value)) return false;
    format.LabelLength = static_cast<int>(value);
    return true;
  }
  if (name == "LH") return ReadPair(reader, 32000, format.HomeX, format.HomeY);
  if (name == "PQ") {
    if (!ReadNumber(reader, 1, 99999999, value)) return false;
    format.Copies = value;
    return true;
  }
  if (name == "FO") {
    if (reader.FieldOpen) return Fail(reader, "^FO inside a field");
    reader.Field = {};
    reader.FieldOpen = true;
    return ReadPair(reader, 32000, reader.Field.X, reader.Field.Y);
  }
  if (name[0] == 'A') {
    if (!reader.FieldOpen) return Fail(reader, "^A outside a field");
    if (std::string_view("ABCDEFGH").find(name[1]) == std::string_view::npos)
      return Fail(reader, "not a bitmap font");
    reader.Field.Font = name[1];
    int height = 0;
    int width = 0;
    if (!Expect(reader, 'N') || !Expect(reader, ',') || !ReadPair(reader, 32000, height, width))
      return false;
    reader.Field.Height = height;
    reader.Field.Width = width;
    return true;
  }
  if (name == "FH") {
    if (!reader.FieldOpen) return Fail(reader, "^FH outside a field");
    reader.FieldHex = true;
    return true;
  }
  if (name == "FD") {
    if (!reader.FieldOpen || reader.Field.Font == 0) return Fail(reader, "^FD without ^FO and ^A");
    if (!reader.FieldHex) return Fail(reader, "^FD without ^FH");
    return ReadFieldData(reader, reader.Field.Text);
  }
  if (name == "FS") {
    if (!reader.FieldOpen) return Fail(reader, "^FS without a field");
    format.Fields.push_back(reader.Field);
    reader.FieldOpen = false;
    reader.FieldHex = false;
    return true;
  }
  reader.At = commandAt;
  return Fail(reader, "unknown command ^" + std::string(name));
}

}  // namespace

ZplReading ReadZpl(const std::string& stream) {
  ZplReading reading;
  Reader reader(stream);
  while (reader.At < stream.size()) {
    const char c = stream[reader.At];
    if ((c == '\n' || c == '\r') && !reader.FieldOpen) {
      ++reader.At;
      continue;
    }
    if (c != '^') {
      Fail(reader, "a byte outside a command");
      break;
    }
    ++reader.At;
    if (!ReadCommand(reader, reading.Formats)) break;
  }
  if (reader.Error.empty() && reader.InFormat) Fail(reader, "a format without ^XZ");
  reading.Error = reader.Error;
  return reading;
}

long long PrintedLabels(const ZplReading& reading) {
  long long labels = 0;
  for (const ZplLabelFormat& format : reading.Formats) labels += format.Copies;
  return labels;
}
