// Any bytes as a print server's answer about a printer, read into the status byte of the printer
// check as the CUPS target reads it, without a server. The first byte picks the shape: an IPP
// message read by the library from the rest (what a server could send), or attributes made from
// the rest (printer-state-reasons keywords, printer-state, printer-is-accepting-jobs,
// printer-state-message, each with a value tag that may be the wrong one). Checks: the byte is
// always 90h, B0h or 10h, a printer that is not ready leaves a reason without a control
// character, and the made attributes give what the rules say: a paper-out keyword (media-empty or
// media-needed, bare or with -error, -warning or -report) B0h, else stopped (printer-state 5) or
// not accepting jobs 10h, else 90h; values of the wrong tag count for nothing.

#include <cups/cups.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "transport/core/cups_job.h"
#include "transport/core/cups_target.h"

namespace {

// The rest of the input, read a piece at a time.
struct Input {
  const uint8_t* Data;
  size_t Size;
  size_t At = 0;

  uint8_t Byte() { return At < Size ? Data[At++] : 0; }
  // A string of the length the next byte gives (at most 31), of any bytes but NUL.
  std::string Text() {
    std::string text;
    for (int length = Byte() & 0x1F; length > 0 && At < Size; --length) {
      const char c = static_cast<char>(Byte());
      if (c != '\0') text += c;
    }
    return text;
  }
};

// Hands the library the rest of the input as the message it reads.
ssize_t ReadInput(void* context, ipp_uchar_t* buffer, size_t bytes) {
  Input& input = *static_cast<Input*>(context);
  const size_t count = std::min(bytes, input.Size - input.At);
  std::memcpy(buffer, input.Data + input.At, count);
  input.At += count;
  return static_cast<ssize_t>(count);
}

// The keywords a made answer picks from, the paper-out ones among them.
const char* const Keywords[] = {"media-empty",
                                "media-empty-error",
                                "media-needed-warning",
                                "media-needed-report",
                                "media-jam",
                                "paused",
                                "media-low",
                                "none",
                                "media-empty-errors"};

bool MeansPaperOut(const std::string& keyword) {
  for (const char* reason : {"media-empty", "media-needed"}) {
    for (const char* suffix : {"", "-error", "-warning", "-report"}) {
      if (keyword == std::string(reason) + suffix) return true;
    }
  }
  return false;
}

// Makes attributes from the input and the status byte the rules give them.
uint8_t MakeAttributes(Input& input, ipp_t* attributes) {
  const uint8_t shape = input.Byte();
  bool paperOut = false;
  const int count = shape & 0x03;
  if (count > 0) {
    const bool keywordTag = (shape & 0x04) == 0;
    std::vector<std::string> values;
    for (int i = 0; i < count; ++i) {
      const uint8_t pick = input.Byte();
      values.push_back(pick < 0xC0 ? Keywords[pick % std::size(Keywords)] : input.Text());
    }
    std::vector<const char*> texts;
    for (const std::string& value : values) {
      texts.push_back(value.c_str());
      paperOut |= keywordTag && MeansPaperOut(value);
    }
    ippAddStrings(attributes, IPP_TAG_PRINTER, keywordTag ? IPP_TAG_KEYWORD : IPP_TAG_NAME,
                  "printer-state-reasons", count, nullptr, texts.data());
  }
  bool stopped = false;
  if ((shape & 0x08) != 0) {
    const int state = 3 + input.Byte() % 3;  // idle, processing, stopped
    const bool enumTag = (shape & 0x10) == 0;
    ippAddInteger(attributes, IPP_TAG_PRINTER, enumTag ? IPP_TAG_ENUM : IPP_TAG_INTEGER,
                  "printer-state", state);
    stopped = enumTag && state == IPP_PSTATE_STOPPED;
  }
  bool refusing = false;
  if ((shape & 0x20) != 0) {
    const bool accepting = (input.Byte() & 1) != 0;
    ippAddBoolean(attributes, IPP_TAG_PRINTER, "printer-is-accepting-jobs", accepting ? 1 : 0);
    refusing = !accepting;
  }
  if ((shape & 0x40) != 0) {
    const std::string message = input.Text();
    ippAddString(attributes, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-state-message", nullptr,
                 message.c_str());
  }
  if (paperOut) return 0xB0;
  return stopped || refusing ? 0x10 : 0x90;
}

// Whether text holds a control character that would act on a terminal.
bool HoldsControl(const char* text) {
  for (const char* at = text; *at != '\0'; ++at) {
    const auto byte = static_cast<unsigned char>(*at);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Input input = {data + 1, size - 1};
  ipp_t* attributes = ippNew();
  int expected = -1;
  if ((data[0] & 1) != 0) {
    ippReadIO(&input, ReadInput, 1, nullptr, attributes);
  } else {
    expected = MakeAttributes(input, attributes);
  }
  CupsJob.Reason[0] = '\0';
  const uint8_t status = StatusFromAttributes(attributes);
  ippDelete(attributes);
  if (status != 0x90 && status != 0xB0 && status != 0x10) std::abort();
  if (expected >= 0 && status != expected) std::abort();
  if (status != 0x90 && (CupsJob.Reason[0] == '\0' || HoldsControl(CupsJob.Reason))) std::abort();
  return 0;
}
