// The key decoder: a byte-at-a-time state machine over escape sequences, UTF-8 and plain bytes.

#include "platform/codec/key_decoder.h"

#include <cstdint>

#include "base/utf8.h"
#include "platform/codec/glyphs.h"
#include "platform/codec/terminfo.h"
#include "platform/key_queue.h"
#include "platform/key_words.h"

namespace {

constexpr unsigned char Esc = 0x1B;
constexpr unsigned char CarriageReturn = 0x0D;
constexpr unsigned char LineFeed = 0x0A;
constexpr unsigned char Backspace = 0x08;
constexpr unsigned char Delete = 0x7F;
constexpr unsigned char Tab = 0x09;
constexpr unsigned char Bell = 0x07;

// The 8-bit introducers of CSI and SS3, and the string terminator of an 8-bit terminal.
constexpr unsigned char Csi8 = 0x9B;
constexpr unsigned char Ss38 = 0x8F;
constexpr unsigned char St8 = 0x9C;

// Bytes of a mouse report that follow ESC [ M (button, column, row).
constexpr int MouseReportBytes = 3;

// Marks of the bracketed paste's start and end in the sequence table; never queued.
constexpr uint16_t PasteStartMark = 0xFFF0;
constexpr uint16_t PasteEndMark = 0xFFF1;

// How long the decoder waits for the rest of a begun sequence, and for more of a paste.
constexpr int SequenceWaitMilliseconds = 500;
constexpr int PasteWaitMilliseconds = 1000;

// Longest sequence the table holds, and the most bytes of one sequence the decoder keeps.
constexpr int MaxSequenceLength = 16;
constexpr int MaxPendingLength = 32;
constexpr int MaxSequences = 160;

// Terminfo key capabilities and the key each one is.
// clang-format off
constexpr struct {
  const char* Name;
  uint16_t KeyWord;
} TerminfoKeys[] = {
  // capability  key
  { "kcuu1", KeyUp },        { "kcud1", KeyDown },       { "kcub1", KeyLeft },     { "kcuf1", KeyRight },
  { "khome", KeyHome },      { "kend",  KeyEnd },        { "kpp",   KeyPageUp },   { "knp",   KeyPageDown },
  { "kich1", KeyInsert },    { "kdch1", KeyDelete },     { "kcbt",  KeyShiftTab },
  { "kf1",  KeyF1 },         { "kf2",  KeyF1 + 0x100 },  { "kf3",  KeyF1 + 0x200 }, { "kf4",  KeyF1 + 0x300 },
  { "kf5",  KeyF1 + 0x400 }, { "kf6",  KeyF1 + 0x500 },  { "kf7",  KeyF1 + 0x600 }, { "kf8",  KeyF1 + 0x700 },
  { "kf9",  KeyF1 + 0x800 }, { "kf10", KeyF1 + 0x900 },  { "kf11", KeyF11 },        { "kf12", KeyF12 },
  { "kLFT5", KeyCtrlLeft },  { "kRIT5", KeyCtrlRight },  { "kHOM5", KeyCtrlHome },  { "kEND5", KeyCtrlEnd },
  { "kPRV5", KeyCtrlPageUp }, { "kNXT5", KeyCtrlPageDown },
};

// Sequences of common terminals that an entry may lack: xterm and VT220 in both cursor key
// modes, rxvt, the Linux console and screen/tmux (from their documentation and terminfo entries).
constexpr struct {
  const char* Sequence;
  uint16_t KeyWord;
} BuiltInSequences[] = {
  // sequence        key               // sequence        key
  { "\x1b[A",      KeyUp },            { "\x1bOA",      KeyUp },
  { "\x1b[B",      KeyDown },          { "\x1bOB",      KeyDown },
  { "\x1b[D",      KeyLeft },          { "\x1bOD",      KeyLeft },
  { "\x1b[C",      KeyRight },         { "\x1bOC",      KeyRight },
  { "\x1b[H",      KeyHome },          { "\x1bOH",      KeyHome },
  { "\x1b[F",      KeyEnd },           { "\x1bOF",      KeyEnd },
  { "\x1b[1~",     KeyHome },          { "\x1b[4~",     KeyEnd },
  { "\x1b[7~",     KeyHome },          { "\x1b[8~",     KeyEnd },
  { "\x1b[2~",     KeyInsert },        { "\x1b[3~",     KeyDelete },
  { "\x1b[5~",     KeyPageUp },        { "\x1b[6~",     KeyPageDown },
  { "\x1b[1;5D",   KeyCtrlLeft },      { "\x1b[1;5C",   KeyCtrlRight },
  { "\x1b[1;5H",   KeyCtrlHome },      { "\x1b[1;5F",   KeyCtrlEnd },
  { "\x1b[5;5~",   KeyCtrlPageUp },    { "\x1b[6;5~",   KeyCtrlPageDown },
  { "\x1bOd",      KeyCtrlLeft },      { "\x1bOc",      KeyCtrlRight },     // rxvt
  { "\x1b[7^",     KeyCtrlHome },      { "\x1b[8^",     KeyCtrlEnd },       // rxvt
  { "\x1b[5^",     KeyCtrlPageUp },    { "\x1b[6^",     KeyCtrlPageDown },  // rxvt
  { "\x1b[Z",      KeyShiftTab },
  { "\x1bOP",      KeyF1 },            { "\x1b[11~",    KeyF1 },
  { "\x1bOQ",      KeyF1 + 0x100 },    { "\x1b[12~",    KeyF1 + 0x100 },
  { "\x1bOR",      KeyF1 + 0x200 },    { "\x1b[13~",    KeyF1 + 0x200 },
  { "\x1bOS",      KeyF1 + 0x300 },    { "\x1b[14~",    KeyF1 + 0x300 },
  { "\x1b[15~",    KeyF1 + 0x400 },    { "\x1b[17~",    KeyF1 + 0x500 },
  { "\x1b[18~",    KeyF1 + 0x600 },    { "\x1b[19~",    KeyF1 + 0x700 },
  { "\x1b[20~",    KeyF1 + 0x800 },    { "\x1b[21~",    KeyF1 + 0x900 },
  { "\x1b[23~",    KeyF11 },           { "\x1b[24~",    KeyF12 },
  { "\x1b[[A",     KeyF1 },            { "\x1b[[B",     KeyF1 + 0x100 },    // Linux console
  { "\x1b[[C",     KeyF1 + 0x200 },    { "\x1b[[D",     KeyF1 + 0x300 },    // Linux console
  { "\x1b[[E",     KeyF1 + 0x400 },
  { "\x1bOM",      KeyEnter },                                               // keypad Enter
  { "\x1bOp",      0x0B30 },           { "\x1bOq",      0x0231 },           // keypad 0 1
  { "\x1bOr",      0x0332 },           { "\x1bOs",      0x0433 },           // keypad 2 3
  { "\x1bOt",      0x0534 },           { "\x1bOu",      0x0635 },           // keypad 4 5
  { "\x1bOv",      0x0736 },           { "\x1bOw",      0x0837 },           // keypad 6 7
  { "\x1bOx",      0x0938 },           { "\x1bOy",      0x0A39 },           // keypad 8 9
  { "\x1bOk",      0x0D2B },           { "\x1bOm",      0x0C2D },           // keypad + -
  { "\x1bOj",      0x092A },           { "\x1bOo",      0x352F },           // keypad * /
  { "\x1bOn",      0x342E },           { "\x1bOl",      0x332C },           // keypad . ,
  { "\x1b[200~",   PasteStartMark },   { "\x1b[201~",   PasteEndMark },     // bracketed paste
};
// clang-format on

// One escape sequence of the table and its key.
struct KeySequence {
  unsigned char Bytes[MaxSequenceLength];
  int Length;
  uint16_t KeyWord;
};

// Everything the decoder knows and holds between bytes.
struct KeyDecoderState {
  KeySequence Sequences[MaxSequences] = {};
  int SequenceCount = 0;
  bool Utf8 = true;
  unsigned char EraseByte = Delete;  // kbs when it is a single byte
  unsigned char Pending[MaxPendingLength] = {};
  int PendingLength = 0;
  bool Discarding = false;           // inside an over-long control sequence, until its final byte
  int Utf8Needed = 0;                // continuation bytes still to come
  uint32_t Utf8Point = 0;            // the character decoded so far
  uint32_t Utf8Smallest = 0;         // smallest character of this length, to refuse over-long forms
  bool Utf8Dropped = false;          // the character follows an Esc (an Alt key) and is dropped
  bool AfterCarriageReturn = false;  // the previous byte of this feed (or paste) was a CR
  bool Pasting = false;              // between the bracketed paste's start and end
  bool InString = false;             // inside OSC, DCS, APC, PM or SOS, until ST or BEL
  bool StringEsc = false;            // the string's last byte was an Esc, which may begin ST
  int MouseBytesLeft = 0;            // bytes of a mouse report still to swallow
  int Queued = 0;                    // key words queued by the current call
};

KeyDecoderState Decoder;

// Queues one key word and counts it for the caller; inside a paste only pasted text is queued.
void EmitKey(uint16_t keyWord) {
  if (Decoder.Pasting && !IsPastedKey(keyWord)) return;
  QueueKey(keyWord);
  ++Decoder.Queued;
}

// Adds one sequence to the table unless it is unusable or already there; an earlier row wins.
void AddSequence(const char* text, uint16_t keyWord) {
  int length = 0;
  while (text[length] != '\0') ++length;
  if (length < 2 || length > MaxSequenceLength || text[0] != Esc) return;
  if (Decoder.SequenceCount == MaxSequences) return;
  for (int i = 0; i < Decoder.SequenceCount; ++i) {
    const KeySequence& known = Decoder.Sequences[i];
    if (known.Length != length) continue;
    int same = 0;
    while (same < length && known.Bytes[same] == static_cast<unsigned char>(text[same])) ++same;
    if (same == length) return;
  }
  KeySequence& added = Decoder.Sequences[Decoder.SequenceCount++];
  for (int i = 0; i < length; ++i) added.Bytes[i] = static_cast<unsigned char>(text[i]);
  added.Length = length;
  added.KeyWord = keyWord;
}

// How the pending bytes stand against the table.
enum class TableMatch { None, Prefix, Exact };

// Looks the pending bytes up in the table; on an exact match keyWord is the key.
TableMatch MatchPending(uint16_t& keyWord) {
  TableMatch match = TableMatch::None;
  for (int i = 0; i < Decoder.SequenceCount; ++i) {
    const KeySequence& known = Decoder.Sequences[i];
    if (known.Length < Decoder.PendingLength) continue;
    int same = 0;
    while (same < Decoder.PendingLength && known.Bytes[same] == Decoder.Pending[same]) ++same;
    if (same < Decoder.PendingLength) continue;
    if (known.Length == Decoder.PendingLength) {
      keyWord = known.KeyWord;
      return TableMatch::Exact;
    }
    match = TableMatch::Prefix;
  }
  return match;
}

// Starts a UTF-8 character at its lead byte; false when the byte cannot lead one.
bool StartUtf8(unsigned char byte, bool dropped) {
  const Utf8Lead* lead = FindUtf8Lead(byte);
  if (lead == nullptr || lead->Following == 0) return false;
  Decoder.Utf8Needed = lead->Following;
  Decoder.Utf8Point = byte & lead->Bits;
  Decoder.Utf8Smallest = lead->Least;
  Decoder.Utf8Dropped = dropped;
  return true;
}

// Queues the key of a typed Unicode character that code page 437 has; drops any other.
void EmitCharacter(uint32_t point) {
  int code = Cp437FromCodePoint(point);
  if (code < 0) return;
  if (Decoder.Pasting) {
    EmitKey(KeyWordOf(PastedScanCode, static_cast<uint8_t>(code)));
  } else if (code < 0x80) {
    EmitKey(AsciiKeyWord(static_cast<unsigned char>(code)));
  } else {
    EmitKey(KeyWordOf(0, static_cast<uint8_t>(code)));
  }
}

// Adds a continuation byte to the UTF-8 character; queues the character when it is complete.
void ContinueUtf8(unsigned char byte) {
  Decoder.Utf8Point = Decoder.Utf8Point << 6 | (byte & 0x3F);
  if (--Decoder.Utf8Needed > 0) return;
  if (IsUtf8Scalar(Decoder.Utf8Point, Decoder.Utf8Smallest) && !Decoder.Utf8Dropped)
    EmitCharacter(Decoder.Utf8Point);
}

// A pasted byte outside any sequence: a character, part of a UTF-8 one, or a line break (CR, LF
// or CR LF); a tab is a blank and every other control byte is dropped.
void DecodePastedByte(unsigned char byte) {
  bool afterCarriageReturn = Decoder.AfterCarriageReturn;
  Decoder.AfterCarriageReturn = byte == CarriageReturn;
  if (byte == CarriageReturn || (byte == LineFeed && !afterCarriageReturn)) {
    EmitKey(KeyPastedLineBreak);
  } else if (byte == Tab) {
    EmitCharacter(' ');
  } else if (byte >= 0x80 && Decoder.Utf8) {
    StartUtf8(byte, false);
  } else if ((byte >= 0x20 && byte < Delete) || byte >= 0xA0) {
    EmitCharacter(byte);  // ASCII, or ISO 8859-1 outside UTF-8
  }
}

// Starts a sequence at its introducer: Esc, or ESC [ and ESC O for the 8-bit CSI and SS3.
void BeginSequence(unsigned char byte) {
  Decoder.AfterCarriageReturn = false;
  Decoder.Pending[0] = Esc;
  Decoder.PendingLength = 1;
  if (byte == Csi8) Decoder.Pending[Decoder.PendingLength++] = '[';
  if (byte == Ss38) Decoder.Pending[Decoder.PendingLength++] = 'O';
}

// A byte outside any sequence: a control key, a printable character or part of a UTF-8 one.
void DecodePlainByte(unsigned char byte) {
  if (byte == Csi8 || byte == Ss38) {
    BeginSequence(byte);
    return;
  }
  if (Decoder.Pasting) {
    DecodePastedByte(byte);
    return;
  }
  bool afterCarriageReturn = Decoder.AfterCarriageReturn;
  Decoder.AfterCarriageReturn = byte == CarriageReturn;
  if (byte == CarriageReturn) {
    EmitKey(KeyEnter);
  } else if (byte == LineFeed) {
    if (!afterCarriageReturn) EmitKey(KeyEnter);  // CR LF together are one Enter
  } else if (byte == Delete || byte == Backspace || byte == Decoder.EraseByte) {
    EmitKey(KeyBackspace);
  } else if (byte < 0x80) {
    EmitKey(AsciiKeyWord(byte));
  } else if (Decoder.Utf8) {
    StartUtf8(byte, false);  // a stray continuation byte or an invalid lead byte is dropped
  } else if (byte >= 0xA0) {
    EmitCharacter(byte);  // ISO 8859-1; its C1 controls 80h-9Fh are dropped
  }
}

void DecodeByte(unsigned char byte);

// Drops the pending bytes and returns to plain input.
void DropPending() { Decoder.PendingLength = 0; }

// Drops the unfinished sequence that byte cannot belong to, then decodes byte afresh.
void AbortPendingAt(unsigned char byte) {
  DropPending();
  DecodeByte(byte);
}

// Whether a byte after Esc opens a string sequence: OSC, DCS, APC, PM or SOS.
bool OpensString(unsigned char byte) {
  return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

// Classifies the pending sequence after its newest byte by the shape of ECMA-48 control
// sequences: CSI (ESC [) parameters and intermediates 20h-3Fh up to a final byte 40h-7Eh,
// the Linux console's ESC [ [ with one letter, SS3 (ESC O) with one byte, a mouse report
// ESC [ M with three bytes, a string sequence up to its terminator, or ESC and one byte for a
// key pressed with Alt.
void ClassifyUnknownSequence() {
  const unsigned char* bytes = Decoder.Pending;
  int length = Decoder.PendingLength;
  unsigned char last = bytes[length - 1];
  if (length == 2) {
    if (last == '[' || last == 'O') return;  // a CSI or SS3 sequence begins
    if (OpensString(last)) {
      DropPending();
      Decoder.InString = true;
      return;
    }
    if (last == Esc) {  // Esc pressed twice: the first one is a key
      EmitKey(KeyEsc);
      Decoder.PendingLength = 1;
      return;
    }
    DropPending();  // an Alt key; an Alt with a UTF-8 character drops the whole character
    if (last >= 0x80 && Decoder.Utf8) StartUtf8(last, true);
    return;
  }
  bool printable = last >= 0x20 && last <= 0x7E;
  if (bytes[1] == 'O' || (length == 4 && bytes[2] == '[')) {
    if (printable) {
      DropPending();
    } else {
      AbortPendingAt(last);
    }
    return;
  }
  if (length == 3 && last == '[') return;  // the Linux console's ESC [ [
  if (length == 3 && last == 'M') {
    DropPending();
    Decoder.MouseBytesLeft = MouseReportBytes;
    return;
  }
  if (last >= 0x40 && last <= 0x7E) {
    DropPending();  // the final byte of a sequence the table does not know
  } else if (last >= 0x20 && last <= 0x3F) {
    if (length == MaxPendingLength) {
      DropPending();
      Decoder.Discarding = true;
    }
  } else {
    Decoder.PendingLength = length - 1;
    AbortPendingAt(last);
  }
}

// Adds a byte to the pending escape sequence and acts when it is complete.
void ContinueSequence(unsigned char byte) {
  Decoder.Pending[Decoder.PendingLength++] = byte;
  uint16_t keyWord = 0;
  TableMatch match = MatchPending(keyWord);
  if (match == TableMatch::Exact) {
    DropPending();
    if (keyWord == PasteStartMark || keyWord == PasteEndMark) {
      Decoder.Pasting = keyWord == PasteStartMark;
      Decoder.AfterCarriageReturn = false;
    } else {
      EmitKey(keyWord);
    }
  } else if (match == TableMatch::None) {
    ClassifyUnknownSequence();
  }
}

// Swallows one byte of a string sequence; BEL or ST (ESC \\, or 9Ch without UTF-8) ends it. An
// Esc followed by anything else ends it too and begins a new sequence.
void ContinueString(unsigned char byte) {
  if (Decoder.StringEsc) {
    Decoder.StringEsc = false;
    Decoder.InString = false;
    if (byte == '\\') return;
    BeginSequence(Esc);
    ContinueSequence(byte);
    return;
  }
  if (byte == Esc) {
    Decoder.StringEsc = true;
  } else if (byte == Bell || (byte == St8 && !Decoder.Utf8)) {
    Decoder.InString = false;
  }
}

// Decodes one byte in whatever state the decoder is.
void DecodeByte(unsigned char byte) {
  if (Decoder.InString) {
    ContinueString(byte);
    return;
  }
  if (Decoder.MouseBytesLeft > 0) {
    --Decoder.MouseBytesLeft;
    return;
  }
  if (Decoder.Discarding) {
    if (byte >= 0x20 && byte <= 0x3F) return;
    Decoder.Discarding = false;
    if (byte >= 0x40 && byte <= 0x7E) return;
  }
  if (Decoder.Utf8Needed > 0) {
    if (IsUtf8Continuation(byte)) {
      ContinueUtf8(byte);
      return;
    }
    Decoder.Utf8Needed = 0;  // malformed: the partial character is dropped
  }
  if (Decoder.PendingLength > 0) {
    ContinueSequence(byte);
  } else if (byte == Esc) {
    BeginSequence(byte);
  } else {
    DecodePlainByte(byte);
  }
}

}  // namespace

void StartKeyDecoder(bool utf8) {
  Decoder = KeyDecoderState{};
  Decoder.Utf8 = utf8;
  char text[TerminfoStringCapacity];
  for (const auto& key : TerminfoKeys) {
    if (CopyTerminfoString(key.Name, text)) AddSequence(text, key.KeyWord);
  }
  for (const auto& row : BuiltInSequences) AddSequence(row.Sequence, row.KeyWord);
  if (CopyTerminfoString("kbs", text) && text[1] == '\0' &&
      static_cast<unsigned char>(text[0]) < 0x20) {
    Decoder.EraseByte = static_cast<unsigned char>(text[0]);
  }
}

int FeedKeyBytes(const unsigned char* bytes, int count) {
  Decoder.Queued = 0;
  if (!Decoder.Pasting) Decoder.AfterCarriageReturn = false;
  for (int i = 0; i < count; ++i) DecodeByte(bytes[i]);
  return Decoder.Queued;
}

int KeyDecoderWaitMilliseconds() {
  if (Decoder.Pasting) return PasteWaitMilliseconds;
  if (Decoder.PendingLength == 1) return EscSilenceMilliseconds;
  if (Decoder.PendingLength > 1 || Decoder.Discarding || Decoder.InString ||
      Decoder.MouseBytesLeft > 0) {
    return SequenceWaitMilliseconds;
  }
  return 0;
}

int ExpireKeyDecoder() {
  Decoder.Queued = 0;
  if (Decoder.PendingLength == 1) EmitKey(KeyEsc);
  Decoder.PendingLength = 0;
  Decoder.Discarding = false;
  Decoder.InString = false;
  Decoder.StringEsc = false;
  Decoder.MouseBytesLeft = 0;
  Decoder.Pasting = false;
  return Decoder.Queued;
}
