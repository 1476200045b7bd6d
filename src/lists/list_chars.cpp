// UTF-8 decoding and the check of each character against the label's character set, with the
// code page 437 bytes taken from the program's own glyph table.

#include "lists/list_chars.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/cp437.h"
#include "base/utf8.h"
#include "form/label_geometry.h"
#include "lists/unicode_ignorable.h"

namespace {

// Stands for a byte sequence that is not UTF-8.
constexpr uint32_t NotUtf8 = 0xFFFFFFFF;

// Decodes the character at text[at] and moves at past it; NotUtf8 (at moved past the bad byte)
// for an invalid, overlong or surrogate sequence or one beyond U+10FFFF.
uint32_t DecodeCharacter(std::string_view text, size_t& at) {
  auto first = static_cast<unsigned char>(text[at++]);
  const Utf8Lead* lead = FindUtf8Lead(first);
  if (lead == nullptr) return NotUtf8;
  uint32_t point = first & lead->Bits;
  for (int i = 0; i < lead->Following; ++i) {
    if (at >= text.size() || !IsUtf8Continuation(static_cast<unsigned char>(text[at])))
      return NotUtf8;
    point = (point << 6) | (static_cast<unsigned char>(text[at]) & 0x3F);
    ++at;
  }
  return IsUtf8Scalar(point, lead->Least) ? point : NotUtf8;
}

// True when code page 437 has point only as the glyph of a control code (01h-1Fh, 7Fh).
bool IsControlGlyph(uint32_t point) {
  for (int code = 0x01; code < 0x20; ++code) {
    if (Cp437CodePoint(static_cast<unsigned char>(code)) == point) return true;
  }
  return Cp437CodePoint(0x7F) == point;
}

// The combining marks, which take no place of their own on a fixed-pitch label line either.
// clang-format off
constexpr CodeRange CombiningRanges[] = {
  // first    last       what (Unicode block)
  { 0x0300,   0x036F },  // combining diacritical marks
  { 0x1AB0,   0x1AFF },  // combining diacritical marks extended
  { 0x1DC0,   0x1DFF },  // combining diacritical marks supplement
  { 0x20D0,   0x20FF },  // combining marks for symbols
  { 0xFE20,   0xFE2F },  // combining half marks
};
// clang-format on

// True when point lies in one of ranges.
template <size_t Count>
bool IsInRanges(const CodeRange (&ranges)[Count], uint32_t point) {
  for (const CodeRange& range : ranges) {
    if (point >= range.First && point <= range.Last) return true;
  }
  return false;
}

// "U+0301": a character a message names without showing it.
std::string NameCode(uint32_t point) {
  char code[16];
  snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(point));
  return code;
}

// What is wrong with the character point, not ASCII, on a UTF-8 label line; empty when it prints.
std::string CheckUtf8Character(uint32_t point) {
  if (IsEscapedPoint(point))
    return "character " + NameCode(point) + " is a bidirectional or line control";
  if (IsInRanges(CombiningRanges, point) || IsInRanges(DefaultIgnorableRanges, point)) {
    return "character " + NameCode(point) +
           " takes no place of its own (a combining mark or zero-width character)";
  }
  if (IsInRanges(NoncharacterRanges, point))
    return "character " + NameCode(point) + " is a noncharacter, which no text may hold";
  return "";
}

// "U+00E9 (é)": a character as a message names it; the character itself is valid UTF-8 that
// is no control character, so it is shown too.
std::string NameCharacter(uint32_t point, std::string_view text, size_t from, size_t to) {
  return NameCode(point) + " (" + std::string(text.substr(from, to - from)) + ")";
}

// What is wrong with the character point at text[from, to) under charset; empty when it prints.
// Its printer byte goes into code (for Utf8, the first byte of its UTF-8 form).
std::string CheckCharacter(uint32_t point, std::string_view text, size_t from, size_t to,
                           ListCharset charset, unsigned char& code) {
  if (point == NotUtf8)
    return "bytes that are not UTF-8 (the list must be UTF-8 or ASCII, or its --encoding given)";
  if (IsControlPoint(point)) {
    char message[48];
    snprintf(message, sizeof message, "control character %02Xh", static_cast<unsigned>(point));
    return message;
  }
  if (point < 0x7F) {
    code = static_cast<unsigned char>(point);
    return "";
  }
  if (charset == ListCharset::Utf8) return CheckUtf8Character(point);
  int cp437 = Cp437FromCodePoint(point);
  const std::string name = NameCharacter(point, text, from, to);
  if (charset == ListCharset::Ascii) {
    return "character " + name + " is not printable ASCII" +
           (cp437 >= 0 ? "; --charset cp437 prints it" : "");
  }
  if (cp437 >= 0) {
    code = static_cast<unsigned char>(cp437);
    return "";
  }
  if (IsControlGlyph(point)) return "character " + name + " is a control code in code page 437";
  return "character " + name + " is not in code page 437";
}

// Copies text into line when every byte of it is printable ASCII, and says whether it was: eight
// bytes at a time, tested and stored as one word, the last eight taken whole even where they
// overlap the word before. A line it refuses holds a part of text; the caller clears it.
bool CopyPrintableAscii(std::string_view text, LabelLine& line) {
  const size_t size = text.size();
  if (size < sizeof(uint64_t)) {
    bool printable = true;
    for (size_t at = 0; at < size; ++at) {
      const char c = text[at];
      printable &= c >= 0x20 && c < 0x7F;
      line.Chars[at] = static_cast<unsigned char>(c);
    }
    line.Length = static_cast<uint8_t>(size);
    return printable;
  }
  for (size_t at = 0; at + sizeof(uint64_t) < size; at += sizeof(uint64_t)) {
    const uint64_t word = LoadWord(text.data() + at);
    if (HasUnprintableByte(word)) return false;
    std::memcpy(line.Chars + at, &word, sizeof word);
  }
  const uint64_t last = LoadWord(text.data() + size - sizeof(uint64_t));
  if (HasUnprintableByte(last)) return false;
  std::memcpy(line.Chars + size - sizeof(uint64_t), &last, sizeof last);
  line.Length = static_cast<uint8_t>(size);
  return true;
}

// ConvertLabelLine for a line that is not short printable ASCII: character by character. Kept
// apart so that the usual line does not pay for its frame.
[[gnu::noinline]] LineFit ConvertOtherLine(std::string_view text, ListCharset charset, bool cut,
                                           LabelLine& line, int& characters, ListFault& fault) {
  ClearString(line);
  characters = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t from = at;
    const uint32_t point = DecodeCharacter(text, at);
    unsigned char code = 0;
    std::string wrong = CheckCharacter(point, text, from, at, charset, code);
    if (!wrong.empty()) {
      fault.Text = std::move(wrong);
      return LineFit::Bad;
    }
    if (++characters > LabelLineWidth) continue;
    if (charset == ListCharset::Utf8) {
      std::memcpy(line.Chars + line.Length, text.data() + from, at - from);
      line.Length = static_cast<uint8_t>(line.Length + (at - from));
    } else {
      AppendChar(line, code);
    }
  }
  if (characters <= LabelLineWidth) return LineFit::Fits;
  if (!cut) return LineFit::TooLong;
  while (line.Length > 0 && line.Chars[line.Length - 1] == ' ') --line.Length;
  return LineFit::Cut;
}

}  // namespace

bool IsBlankText(std::string_view text) {
  for (char c : text) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

std::string TooLongText(int characters) {
  return "line of " + std::to_string(characters) + " characters; a label line holds " +
         std::to_string(LabelLineWidth);
}

LineFit ConvertLabelLine(std::string_view text, ListCharset charset, bool cut, LabelLine& line,
                         int& characters, ListFault& fault) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  text = text.substr(0, end);
  // The usual line, tested and copied in one pass.
  if (text.size() <= LabelLineWidth && CopyPrintableAscii(text, line)) return LineFit::Fits;
  return ConvertOtherLine(text, charset, cut, line, characters, fault);
}
