// The ~HS answer: three strings, each framed by STX and ETX and followed by CR LF. String 1 holds
// "aaa,b,c,..." with b the paper out flag and c the pause flag; string 2 "mmm,n,o,p,..." with o
// the head up flag and p the ribbon out flag (ZPL II Programming Guide, ~HS).

#include "labels/zpl_status.h"

#include <cstdio>

#include "transport/bios_printer.h"

namespace {

constexpr char Stx = 0x02;
constexpr char Etx = 0x03;

// The query, sent as it is, and how long the printer has to answer; silence means a one-way
// link.
constexpr char StatusQuestion[] = "~HS";
constexpr int ZplStatusWaitMs = 2000;

// The flags of the answer that stop printing, by string and field (both 0-based), and whether
// the printer is out of paper or not ready when the flag is 1.
struct StatusFlag {
  int String;
  int Field;
  bool NotReady;
  const char* Words;  // what the report calls it
};

constexpr uint8_t OutOfPaperStatus = PrinterNotBusy | PrinterOutOfPaperBit | PrinterSelected;
constexpr uint8_t NotReadyStatus = PrinterSelected;
constexpr uint8_t ReadyStatus = PrinterNotBusy | PrinterSelected;

// clang-format off
constexpr StatusFlag StatusFlags[] = {
  // string  field  not ready  words
  { 0,       1,     false,     "paper out"  },
  { 0,       2,     true,      "paused"     },
  { 1,       2,     true,      "head open"  },  // head up
  { 1,       3,     true,      "ribbon out" },
};
// clang-format on

// Fields kept of each string.
constexpr int FieldsKept = 4;
constexpr int StringCount = 3;

// The first character of each kept field of each string, 0 where a field was not seen.
using AnswerFlags = char[StringCount][FieldsKept];

// Reads the fields of an answer into flags; the number of strings that ended.
int ReadAnswerFlags(const char* answer, int length, AnswerFlags& flags) {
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
  return strings;
}

}  // namespace

extern const PrinterStatusQuery ZplStatusQuery = {StatusQuestion,
                                                  static_cast<int>(sizeof StatusQuestion - 1),
                                                  ZplStatusWaitMs, ZplStatusByte, ZplStatusWords};

uint8_t ZplStatusByte(const char* answer, int length, bool& complete) {
  AnswerFlags flags = {};
  complete = ReadAnswerFlags(answer, length, flags) == StringCount;
  if (!complete) return ReadyStatus;
  // The flags as a whole: a printer that is not ready is that whatever else it reports, since
  // the printer check asks readiness before paper.
  bool notReady = false;
  bool outOfPaper = false;
  for (const StatusFlag& flag : StatusFlags) {
    if (flags[flag.String][flag.Field] != '1') continue;
    if (flag.NotReady)
      notReady = true;
    else
      outOfPaper = true;
  }
  if (notReady) return NotReadyStatus;
  return outOfPaper ? OutOfPaperStatus : ReadyStatus;
}

const char* ZplStatusWords(const char* answer, int length) {
  AnswerFlags flags = {};
  if (ReadAnswerFlags(answer, length, flags) != StringCount) return nullptr;
  static char words[64];
  int used = 0;
  for (const StatusFlag& flag : StatusFlags) {
    if (flags[flag.String][flag.Field] != '1') continue;
    used += std::snprintf(words + used, sizeof words - static_cast<size_t>(used), "%s%s",
                          used == 0 ? "the printer reports " : ", ", flag.Words);
  }
  return used > 0 ? words : nullptr;
}
