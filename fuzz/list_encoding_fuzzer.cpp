// Any bytes read as a list in another encoding, through the decoder and the line reader, handed
// over in pieces of any size (packets of a sequenced socket, one per read), so that characters
// are split across reads. The first byte picks the encoding (UTF-16LE, UTF-16BE, UTF-32LE,
// Windows-1252, Shift JIS, GB18030, EUC-KR, ISO-2022-JP) and the second the piece sizes. Checks,
// against iconv converting the whole list at once: a list it converts gives no bad line and the
// same lines (without CR LF ends and the byte-order mark before the first); a list it refuses, or
// that ends within a character, gives at least one bad line; every bad line names a column; every
// line read is valid UTF-8, and the lines are numbered one after the other.

#include <iconv.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "lists/list_lines.h"

namespace {

// Most pieces one list is handed over in.
constexpr size_t MaxPackets = 64;

constexpr const char* Encodings[] = {"UTF-16LE",  "UTF-16BE", "UTF-32LE", "CP1252",
                                     "SHIFT_JIS", "GB18030",  "EUC-KR",   "ISO-2022-JP"};

// The whole of bytes in UTF-8, converted at once; false when iconv refuses a byte or the bytes end
// within a character.
bool ConvertAtOnce(const char* encoding, std::string_view bytes, std::string& converted) {
  iconv_t converter = iconv_open("UTF-8", encoding);
  if (reinterpret_cast<intptr_t>(converter) == -1) std::abort();
  std::string out(bytes.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* at = out.data();
  size_t outLeft = out.size();
  bool converts = iconv(converter, &in, &inLeft, &at, &outLeft) != static_cast<size_t>(-1);
  converts =
      converts && iconv(converter, nullptr, nullptr, &at, &outLeft) != static_cast<size_t>(-1);
  iconv_close(converter);
  out.resize(static_cast<size_t>(at - out.data()));
  converted = out;
  return converts && inLeft == 0;
}

// The lines the reader should hand out of a list that converts to text.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string line(text.substr(0, end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lines.empty() && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    lines.push_back(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

// True when text is valid UTF-8.
bool IsValidUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const Utf8Lead* lead = FindUtf8Lead(static_cast<unsigned char>(text[at++]));
    if (lead == nullptr) return false;
    uint32_t point = static_cast<unsigned char>(text[at - 1]) & lead->Bits;
    for (int i = 0; i < lead->Following; ++i, ++at) {
      if (at >= text.size() || !IsUtf8Continuation(static_cast<unsigned char>(text[at])))
        return false;
      point = (point << 6) | (static_cast<unsigned char>(text[at]) & 0x3F);
    }
    if (!IsUtf8Scalar(point, lead->Least)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 16384) return 0;
  const char* encoding = Encodings[data[0] % (sizeof Encodings / sizeof Encodings[0])];
  const std::string_view list(reinterpret_cast<const char*>(data + 2), size - 2);
  // Few enough packets for the socket's buffer to hold them all.
  const size_t piece = std::max<size_t>(1 + data[1] % 64, list.size() / MaxPackets + 1);
  int ends[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return 0;
  for (size_t at = 0; at < list.size(); at += piece) {
    const std::string_view part = list.substr(at, piece);
    if (send(ends[1], part.data(), part.size(), MSG_DONTWAIT) !=
        static_cast<ssize_t>(part.size())) {
      close(ends[0]);
      close(ends[1]);
      return 0;
    }
  }
  close(ends[1]);

  ListDecoder decoder;
  if (!StartDecoder(decoder, encoding)) std::abort();
  LineReader reader;
  StartLines(reader, ends[0]);
  reader.Decoder = &decoder;
  std::vector<std::string> lines;
  bool bad = false;
  std::string_view line;
  ListFault fault;
  for (ListRead read; (read = ReadLine(reader, line, fault)) != ListRead::End;) {
    if (read == ListRead::Stopped) std::abort();
    if (reader.Number != static_cast<long>(lines.size()) + 1) std::abort();
    if (!IsValidUtf8(line)) std::abort();
    if (read == ListRead::Bad) {
      if (fault.Line != reader.Number || !fault.Text.starts_with("column ")) std::abort();
      bad = true;
    }
    lines.emplace_back(line);
  }
  StopDecoder(decoder);
  close(ends[0]);

  std::string converted;
  if (!ConvertAtOnce(encoding, list, converted)) {
    if (!bad) std::abort();
  } else if (bad || lines != SplitLines(converted)) {
    std::abort();
  }
  return 0;
}
