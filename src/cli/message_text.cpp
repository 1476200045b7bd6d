// Escaping the characters that act on a terminal instead of showing, in every message.

#include "cli/message_text.h"

#include <cstdint>
#include <cstdio>

#include "lists/list_chars.h"

namespace {

// A range of characters that a message shows as U+XXXX.
struct EscapedRange {
  uint32_t First;
  uint32_t Last;
};

// clang-format off
constexpr EscapedRange EscapedRanges[] = {
  // first    last       what (Unicode)
  { 0x0080,   0x009F },  // C1 controls (0x9B is CSI on many terminals)
  { 0x061C,   0x061C },  // Arabic letter mark
  { 0x200E,   0x200F },  // left-to-right and right-to-left marks
  { 0x2028,   0x2029 },  // line and paragraph separators
  { 0x202A,   0x202E },  // embeddings, overrides and their pop
  { 0x2066,   0x2069 },  // isolates and their pop
};
// clang-format on

// Whether a message shows point escaped.
bool IsEscapedCharacter(uint32_t point) {
  for (const EscapedRange& range : EscapedRanges) {
    if (point >= range.First && point <= range.Last) return true;
  }
  return false;
}

// Appends "\xHH" for byte.
void AppendByteEscape(std::string& text, unsigned char byte) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\x%02x", byte);
  text += escape;
}

// Appends "U+XXXX" for point.
void AppendCharacterEscape(std::string& text, uint32_t point) {
  char escape[16];
  std::snprintf(escape, sizeof escape, "U+%04X", static_cast<unsigned>(point));
  text += escape;
}

}  // namespace

std::string EscapeMessageText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F) {
      AppendByteEscape(shown, byte);
      ++at;
      continue;
    }
    if (byte < 0x80) {
      shown += static_cast<char>(byte);
      ++at;
      continue;
    }
    const size_t from = at;
    const uint32_t point = DecodeUtf8Character(text, at);
    if (point == NotUtf8) {
      AppendByteEscape(shown, byte);
      at = from + 1;
    } else if (IsEscapedCharacter(point)) {
      AppendCharacterEscape(shown, point);
    } else {
      shown.append(text, from, at - from);
    }
  }
  return shown;
}
