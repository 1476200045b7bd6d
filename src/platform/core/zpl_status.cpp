// The ~HS answer: three strings, each framed by STX and ETX and followed by CR LF. String 1 holds
// "aaa,b,c,..." with b the paper out flag and c the pause flag; string 2 "mmm,n,o,p,..." with o
// the head up flag and p the ribbon out flag (ZPL II Programming Guide, ~HS).

#include "platform/core/zpl_status.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "base/clock.h"
#include "platform/bios.h"

namespace {

constexpr char Stx = 0x02;
constexpr char Etx = 0x03;

// The query, sent as it is.
constexpr char StatusQuery[] = "~HS";

// Longest answer read: the three strings are about 90 bytes.
constexpr int AnswerSize = 256;

// The flags of the answer that stop printing, by string and field (both 0-based).
struct StatusFlag {
  int String;
  int Field;
  uint8_t Status;
};

constexpr uint8_t OutOfPaperStatus = PrinterNotBusy | PrinterOutOfPaperBit | PrinterSelected;
constexpr uint8_t NotReadyStatus = PrinterSelected;
constexpr uint8_t ReadyStatus = PrinterNotBusy | PrinterSelected;

// clang-format off
constexpr StatusFlag StatusFlags[] = {
  // string  field  status when the flag is 1
  { 0,       1,     OutOfPaperStatus },  // paper out
  { 0,       2,     NotReadyStatus   },  // pause
  { 1,       2,     NotReadyStatus   },  // head up (open)
  { 1,       3,     NotReadyStatus   },  // ribbon out
};
// clang-format on

// Fields kept of each string.
constexpr int FieldsKept = 4;
constexpr int StringCount = 3;

// Whether descriptor took the whole query.
bool SendQuery(int descriptor) {
  const int length = static_cast<int>(sizeof StatusQuery - 1);
  ssize_t written = -1;
  while ((written = write(descriptor, StatusQuery, length)) < 0 && errno == EINTR) {
  }
  return written == length;
}

}  // namespace

uint8_t ZplStatusByte(const char* answer, int length, bool& complete) {
  // Field values: '1' set, anything else clear; -1 where a field was not seen.
  char flags[StringCount][FieldsKept] = {};
  int string = -1;
  int field = 0;
  bool inString = false;
  int strings = 0;
  for (int i = 0; i < length; ++i) {
    char c = answer[i];
    if (c == Stx && strings < StringCount) {
      string = strings;
      field = 0;
      inString = true;
    } else if (c == Etx && inString) {
      inString = false;
      ++strings;
    } else if (inString && c == ',') {
      ++field;
    } else if (inString && field < FieldsKept && flags[string][field] == 0) {
      flags[string][field] = c;
    }
  }
  complete = strings == StringCount;
  if (!complete) return ReadyStatus;
  for (const StatusFlag& flag : StatusFlags) {
    if (flags[flag.String][flag.Field] == '1') return flag.Status;
  }
  return ReadyStatus;
}

uint8_t AskZplStatus(int descriptor) {
  if (!SendQuery(descriptor)) return ReadyStatus;
  char answer[AnswerSize];
  int length = 0;
  const long long deadline = NowMilliseconds() + ZplStatusWaitMs;
  while (length < AnswerSize) {
    long long left = deadline - NowMilliseconds();
    if (left <= 0) break;
    pollfd watch = {descriptor, POLLIN, 0};
    int ready = poll(&watch, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    ssize_t count = read(descriptor, answer + length, static_cast<size_t>(AnswerSize - length));
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) break;
    length += static_cast<int>(count);
    bool complete = false;
    uint8_t status = ZplStatusByte(answer, length, complete);
    if (complete) return status;
  }
  return ReadyStatus;
}
