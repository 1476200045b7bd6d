// Any bytes as a printer's answer to ~HS, whole and cut at every length: the reader must always
// give one of its three status bytes, say an answer is whole only once three strings have ended,
// and read an answer made from the input's flags as the flags say, not ready before out of paper.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "labels/zpl_status.h"

namespace {

// The three strings of an answer whose flags are the low bits of flags and whose other fields
// are text (no STX, ETX or comma), as a Zebra sends them.
std::string MakeAnswer(uint8_t flags, const std::string& text) {
  auto flag = [flags](int bit) { return (flags >> bit & 1) != 0 ? '1' : '0'; };
  return std::string("\x02") + text + "," + flag(0) + "," + flag(1) + ",1245\x03\r\n\x02" +
         "001,0," + flag(2) + "," + flag(3) + ",0\x03\r\n\x02" + "1234,0\x03\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* answer = reinterpret_cast<const char*>(data);
  int ends = 0;
  for (size_t length = 0; length <= size; ++length) {
    if (length > 0 && answer[length - 1] == '\x03') ++ends;
    bool complete = false;
    const uint8_t status = ZplStatusByte(answer, static_cast<int>(length), complete);
    if (status != 0x90 && status != 0xB0 && status != 0x10) std::abort();
    if (complete && ends < 3) std::abort();
    if (!complete && status != 0x90) std::abort();
  }
  if (size == 0) return 0;
  std::string text;
  for (size_t i = 1; i < size; ++i) {
    const char c = answer[i];
    if (c != '\x02' && c != '\x03' && c != ',') text += c;
  }
  const std::string made = MakeAnswer(data[0], text);
  bool complete = false;
  const uint8_t status = ZplStatusByte(made.data(), static_cast<int>(made.size()), complete);
  const bool notReady = (data[0] & 0x0E) != 0;
  const bool outOfPaper = (data[0] & 0x01) != 0;
  const uint8_t expected = notReady ? 0x10 : outOfPaper ? 0xB0 : 0x90;
  if (!complete || status != expected) std::abort();
  return 0;
}
