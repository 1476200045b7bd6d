// The key decoder fed byte strings under the terminfo entries of common terminals.

#include "platform/codec/key_decoder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/codec/terminfo.h"
#include "platform/key_queue.h"
#include "platform/key_words.h"
#include "support/scripted_host.h"

namespace {

using Keys = std::vector<uint16_t>;

// Takes 1 to 12. The words of F1 to F10 lie 100h apart, so F(3) is KeyF1 + 200h; F11 and F12 do
// not continue that row and have constants of their own. Any number above 11 gives F12.
constexpr uint16_t F(int n) {
  return n <= 10 ? static_cast<uint16_t>(KeyF1 + (n - 1) * 0x100) : n == 11 ? KeyF11 : KeyF12;
}

// One case: bytes typed, whether the terminal then falls silent, and the key words expected.
struct KeyCase {
  // Used only in the trace of a failed check, next to the bytes in printable form.
  const char* What;
  // Built from a literal, so a zero byte would end it early. A hex escape takes in every hex digit
  // that follows, which is why some rows split the literal: "\x9b" "A" is two bytes, while written
  // in one piece the A would join the escape.
  std::string Bytes;
  // True makes ExpectCase call ExpireKeyDecoder after the bytes, so no test has to wait for real
  // time to pass. A row that ends in the middle of a sequence needs true, except the lone Esc,
  // because ExpectCase wants no wait left over.
  bool SilenceAfter;
  // The whole content of the queue, in order. An empty list means that the bytes must produce no
  // key at all.
  Keys Expected;
};

// Cases that hold under every terminal: the terminfo entry's own keys and the built-in table.
// clang-format off
const KeyCase CommonCases[] = {
  // what                        bytes                        silence  keys
  { "Up CSI",                    "\x1b[A",                     false, { KeyUp } },
  { "Down CSI",                  "\x1b[B",                     false, { KeyDown } },
  { "Right CSI",                 "\x1b[C",                     false, { KeyRight } },
  { "Left CSI",                  "\x1b[D",                     false, { KeyLeft } },
  { "Up SS3",                    "\x1bOA",                     false, { KeyUp } },
  { "Down SS3",                  "\x1bOB",                     false, { KeyDown } },
  { "Right SS3",                 "\x1bOC",                     false, { KeyRight } },
  { "Left SS3",                  "\x1bOD",                     false, { KeyLeft } },
  { "Home CSI H",                "\x1b[H",                     false, { KeyHome } },
  { "End CSI F",                 "\x1b[F",                     false, { KeyEnd } },
  { "Home SS3 H",                "\x1bOH",                     false, { KeyHome } },
  { "End SS3 F",                 "\x1bOF",                     false, { KeyEnd } },
  { "Home 1~",                   "\x1b[1~",                    false, { KeyHome } },
  { "End 4~",                    "\x1b[4~",                    false, { KeyEnd } },
  { "Home 7~ (rxvt)",            "\x1b[7~",                    false, { KeyHome } },
  { "End 8~ (rxvt)",             "\x1b[8~",                    false, { KeyEnd } },
  { "Insert",                    "\x1b[2~",                    false, { KeyInsert } },
  { "Delete",                    "\x1b[3~",                    false, { KeyDelete } },
  { "PgUp",                      "\x1b[5~",                    false, { KeyPageUp } },
  { "PgDn",                      "\x1b[6~",                    false, { KeyPageDown } },
  { "Ctrl-Left",                 "\x1b[1;5D",                  false, { KeyCtrlLeft } },
  { "Ctrl-Right",                "\x1b[1;5C",                  false, { KeyCtrlRight } },
  { "Ctrl-Home",                 "\x1b[1;5H",                  false, { KeyCtrlHome } },
  { "Ctrl-End",                  "\x1b[1;5F",                  false, { KeyCtrlEnd } },
  { "Ctrl-PgUp",                 "\x1b[5;5~",                  false, { KeyCtrlPageUp } },
  { "Ctrl-PgDn",                 "\x1b[6;5~",                  false, { KeyCtrlPageDown } },
  { "Shift-Tab",                 "\x1b[Z",                     false, { KeyShiftTab } },
  { "F1-F4 SS3",                 "\x1bOP\x1bOQ\x1bOR\x1bOS",   false, { F(1), F(2), F(3), F(4) } },
  { "F1-F5 VT220",               "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", false, { F(1), F(2), F(3), F(4), F(5) } },
  { "F6-F12",                    "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~", false,
                                                                      { F(6), F(7), F(8), F(9), F(10), F(11), F(12) } },
  { "F1-F5 Linux console",       "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", false, { F(1), F(2), F(3), F(4), F(5) } },
  { "keypad Enter",              "\x1bOM",                     false, { KeyEnter } },
  { "Enter as CR",               "\r",                         false, { KeyEnter } },
  { "Enter as LF",               "\n",                         false, { KeyEnter } },
  { "CR LF is one Enter",        "\r\n",                       false, { KeyEnter } },
  { "two LF are two Enters",     "\n\n",                       false, { KeyEnter, KeyEnter } },
  { "LF CR are two Enters",      "\n\r",                       false, { KeyEnter, KeyEnter } },
  { "Backspace 7Fh",             "\x7f",                       false, { KeyBackspace } },
  { "Backspace 08h",             "\x08",                       false, { KeyBackspace } },
  { "Tab",                       "\t",                         false, { KeyTab } },
  { "Ctrl-A Ctrl-C Ctrl-S",      "\x01\x03\x13",               false, { 0x1E01, KeyCtrlC, 0x1F13 } },
  { "printable ASCII",           "a1Q ",                       false, { 0x1E61, 0x0231, 0x1051, 0x3920 } },
  { "lone Esc after silence",    "\x1b",                       true,  { KeyEsc } },
  { "lone Esc waits",            "\x1b",                       false, {} },
  { "Esc Esc",                   "\x1b\x1b",                   true,  { KeyEsc, KeyEsc } },
  { "Esc then a key",            "\x1b\x1b[A",                 false, { KeyEsc, KeyUp } },
  { "unknown CSI swallowed",     "\x1b[99~1",                  false, { 0x0231 } },
  { "unknown CSI with intermediates", "\x1b[>0;276;0c2",       false, { 0x0332 } },
  { "modified arrow swallowed",  "\x1b[1;3Aq",                 false, { 0x1071 } },
  { "unknown SS3 swallowed",     "\x1bOZ1",                    false, { 0x0231 } },
  { "Alt key swallowed",         "\x1bx1",                     false, { 0x0231 } },
  { "Alt-[ swallowed on silence", "\x1b[",                     true,  {} },
  { "unfinished CSI on silence", "\x1b[12;",                   true,  {} },
  { "CSI cut by a control byte", "\x1b[1\r",                   false, { KeyEnter } },
  { "CSI cut by Esc",            "\x1b[1\x1b[B",               false, { KeyDown } },
  { "over-long CSI swallowed",   "\x1b[" + std::string(100, '1') + "~5", false, { 0x0635 } },
  { "UTF-8 e acute",             "\xc3\xa9",                   false, { 0x0082 } },
  { "UTF-8 A umlaut, u umlaut",  "\xc3\x84\xc3\xbc",           false, { 0x008E, 0x0081 } },
  { "UTF-8 alpha, pound",        "\xce\xb1\xc2\xa3",           false, { 0x00E0, 0x009C } },
  { "UTF-8 box piece",           "\xe2\x95\x94",               false, { 0x00C9 } },
  { "UTF-8 euro lacking",        "\xe2\x82\xac" "a",           false, { 0x1E61 } },
  { "UTF-8 emoji lacking",       "\xf0\x9f\x98\x80" "a",       false, { 0x1E61 } },
  { "glyph of a control code",   "\xe2\x98\xba" "a",           false, { 0x1E61 } },
  { "malformed UTF-8 dropped",   "\xc3(",                      false, { 0x0A28 } },
  { "stray continuation",        "\xa9" "a",                   false, { 0x1E61 } },
  { "over-long UTF-8",           "\xc0\xaf\xe0\x80\xaf" "a",   false, { 0x1E61 } },
  { "UTF-16 surrogate",          "\xed\xa0\x80" "a",           false, { 0x1E61 } },
  { "Alt with UTF-8",            "\x1b\xc3\xa9" "a",           false, { 0x1E61 } },
};
// clang-format on

// A pasted character's key word.
constexpr uint16_t Pasted(unsigned char code) { return KeyWordOf(PastedScanCode, code); }

// What a terminal sends that is no key: every kind of sequence is swallowed whole, and the key
// typed after it ('1', which in the menu would start an edit) comes through alone. Pasted text
// never arrives as keys: its characters are pasted key words, its line breaks one each.
// clang-format off
const KeyCase ReplyAndPasteCases[] = {
  // what                        bytes                                      silence  keys
  { "X10 mouse report",          "\x1b[M !!1",                              false, { 0x0231 } },
  { "X10 mouse report of P",     "\x1b[M#Pp1",                              false, { 0x0231 } },
  { "SGR mouse report",          "\x1b[<0;12;5M1",                          false, { 0x0231 } },
  { "OSC colour reply, BEL",     "\x1b]11;rgb:0000/0000/0000\x07" "1",      false, { 0x0231 } },
  { "OSC colour reply, ST",      "\x1b]10;rgb:ffff/ffff/ffff\x1b\\" "1",    false, { 0x0231 } },
  { "DCS reply",                 "\x1bP1$r0;1m\x1b\\" "1",                   false, { 0x0231 } },
  { "DCS reply with line breaks", "\x1bP1+r\r\nPQ\x1b\\" "1",               false, { 0x0231 } },
  { "APC",                       "\x1b_Gi=1;OK\x1b\\" "1",                   false, { 0x0231 } },
  { "PM and SOS",                "\x1b^pm\x1b\\\x1bXsos\x1b\\" "1",          false, { 0x0231 } },
  { "string cut by a sequence",  "\x1b]11;rgb\x1b[A1",                      false, { KeyUp, 0x0231 } },
  { "unended string on silence", "\x1b]11;rgb:00",                          true,  {} },
  { "8-bit CSI",                 "\x9b" "A" "\x9b" "1;5D",                    false, { KeyUp, KeyCtrlLeft } },
  { "8-bit CSI reply",           "\x9b" "?62;22c1",                          false, { 0x0231 } },
  { "8-bit SS3",                 "\x8f" "P",                                 false, { F(1) } },
  { "9Bh inside UTF-8",          "\xe2\x95\x9b" "1",                         false, { 0x00BE, 0x0231 } },
  { "paste of menu keys",        "\x1b[200~PO Box 1\x1b[201~",              false, { Pasted('P'), Pasted('O'), Pasted(' '),
                                                                                    Pasted('B'), Pasted('o'), Pasted('x'),
                                                                                    Pasted(' '), Pasted('1') } },
  { "pasted line breaks",        "\x1b[200~a\rb\r\nc\nd\r\x1b[201~",           false, { Pasted('a'), KeyPastedLineBreak, Pasted('b'),
                                                                                    KeyPastedLineBreak, Pasted('c'),
                                                                                    KeyPastedLineBreak, Pasted('d'),
                                                                                    KeyPastedLineBreak } },
  { "pasted keys and controls",  "\x1b[200~\x1b\x1b[A\x03\x7f\x1bOP\x1b\x01x\x1b[201~", false, { Pasted('x') } },
  { "pasted tab and UTF-8",      "\x1b[200~\t\xc3\xa9\x1b[201~",             false, { Pasted(' '), Pasted(0x82) } },
  { "keys after the paste",      "\x1b[200~q\x1b[201~q\r",                  false, { Pasted('q'), 0x1071, KeyEnter } },
  { "unended paste on silence",  "\x1b[200~q",                              true,  { Pasted('q') } },
};
// clang-format on

// The terminals whose terminfo entries the decoder is tested with.
const char* const Terminals[] = {"xterm-256color", "tmux-256color", "screen", "linux"};

// Writes bytes outside 21h to 7Eh as hex, so Esc shows as <1B>. The space is among them and shows
// as <20>, which keeps it visible in a failure message.
std::string Printable(const std::string& bytes) {
  std::string text;
  // Reading each byte as unsigned keeps values from 80h up positive: C3h prints as <C3> and not as
  // a sign-extended number.
  for (unsigned char byte : bytes) {
    char hex[8];
    // Either format takes the same argument. The longest result, such as <FF>, needs five bytes
    // with its ending zero, so eight are enough.
    std::snprintf(hex, sizeof hex, byte >= 0x21 && byte < 0x7F ? "%c" : "<%02X>", byte);
    text += hex;
  }
  return text;
}

// Loads a terminal's entry and starts the decoder on an empty key queue.
void StartDecoder(const char* terminal, bool utf8 = true) {
  // The loader wants a descriptor; the null device serves, so the tests need no real terminal to
  // run.
  int fd = open("/dev/null", O_RDWR);
  // A fatal assertion returns from the function it stands in, which therefore has to return void.
  ASSERT_TRUE(LoadTerminfo(terminal, fd)) << terminal << ": terminfo entry missing";
  close(fd);
  // Started after the load because the entry has a say in what bytes mean: ESC Tab is Shift-Tab
  // under linux and gives no key under xterm-256color.
  StartKeyDecoder(utf8);
  // Keys left over from an earlier test would otherwise be counted with the first case.
  EmptyKeyQueue();
}

// Reads until TakeKey reports an empty queue, so a second call returns only what was queued in
// between.
Keys TakeAllKeys() {
  Keys keys;
  uint16_t key = 0;
  while (TakeKey(key)) keys.push_back(key);
  return keys;
}

// Runs one row on the decoder as it stands, without a restart, and leaves it idle with an empty
// queue for the next row. The rows of a table therefore also show that no row disturbs the one
// after it.
void ExpectCase(const KeyCase& row) {
  SCOPED_TRACE(std::string(row.What) + ": " + Printable(row.Bytes));
  // The result is the number of key words queued by these bytes. The lone Esc queues 0 here and 1
  // more when the silence is expired below.
  int queued = FeedKeyBytes(reinterpret_cast<const unsigned char*>(row.Bytes.data()),
                            static_cast<int>(row.Bytes.size()));
  if (row.SilenceAfter) queued += ExpireKeyDecoder();
  Keys keys = TakeAllKeys();
  EXPECT_EQ(keys, row.Expected);
  // The reported count has to match what really came out of the queue, including rows that swallow
  // everything and must report 0.
  EXPECT_EQ(queued, static_cast<int>(keys.size()));
  // Only a lone Esc with no silence after it may leave the decoder waiting. Every other row must
  // end with nothing held, either because its bytes are complete or because the silence has ended
  // them.
  EXPECT_EQ(KeyDecoderWaitMilliseconds() > 0, !row.SilenceAfter && row.Bytes == "\x1b");
  // Releases what the row left behind. In the row where a lone Esc waits, this queues the Esc key,
  // and the next line throws it away before another row can see it.
  ExpireKeyDecoder();
  TakeAllKeys();
}

// The parameter is the name of a terminfo entry, so each test of this class runs once per name in
// Terminals.
class KeyDecoderUnder : public testing::TestWithParam<const char*> {};

// Arrows, function keys and the rest have to decode alike under every entry, even where the entry
// itself names a different sequence for the key.
TEST_P(KeyDecoderUnder, DecodesEveryCommonKey) {
  StartDecoder(GetParam());
  for (const KeyCase& row : CommonCases) ExpectCase(row);
}

// The key typed after each reply is the real check: if a reply ended too late it would be lost,
// and if it ended too early the tail of the reply would show up as extra keys.
TEST_P(KeyDecoderUnder, SwallowsRepliesAndKeepsPastesFromActing) {
  StartDecoder(GetParam());
  for (const KeyCase& row : ReplyAndPasteCases) ExpectCase(row);
}

TEST_P(KeyDecoderUnder, DecodesSequencesSplitAcrossReads) {
  StartDecoder(GetParam());
  // Four keys in a row: Ctrl-Left, F1 as SS3, e acute as two UTF-8 bytes, and F1 as the Linux
  // console sends it.
  const std::string bytes = "\x1b[1;5D\x1bOP\xc3\xa9\x1b[[A";
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Each call passes a single byte, so the decoder has to keep its place between calls. No
    // silence is expired in the loop, so a held Esc is not taken for the Esc key.
    FeedKeyBytes(reinterpret_cast<const unsigned char*>(&bytes[i]), 1);
  }
  // The queue is read only at the end, so any byte that slipped out of a sequence would stand here
  // as an extra key. The added parentheses keep the commas in the braces from splitting the
  // macro's arguments.
  EXPECT_EQ(TakeAllKeys(), (Keys{KeyCtrlLeft, F(1), 0x0082, F(1)}));
}

// How long the host lets a silence last before it ends what the decoder holds: a lone Esc is
// Esc soon, a begun sequence or string is given half a second (a network may split it), an open
// paste a second; and a silence after any of them leaks nothing but the Esc key.
TEST_P(KeyDecoderUnder, WaitsLongerOnceASequenceHasBegun) {
  StartDecoder(GetParam());
  // clang-format off
  const struct {
    const char* What;
    std::string Bytes;
    // The wait asked for after these bytes, in milliseconds; 0 means that nothing is held and
    // there is no silence to time.
    int WaitMs;
    // Only the keys that the silence itself releases. Keys queued while the bytes were fed are
    // taken out before it, so the paste rows have an empty list here although a and b did arrive.
    Keys AfterSilence;
  } cases[] = {
    // what               bytes               wait  keys after silence
    { "nothing",          "a",                0,    {} },
    { "lone Esc",         "\x1b",             EscSilenceMilliseconds, { KeyEsc } },
    { "CSI begun",        "\x1b[",            500,  {} },
    { "CSI parameters",   "\x1b[1;",          500,  {} },
    { "8-bit CSI begun",  "\x9b",             500,  {} },
    { "SS3 begun",        "\x1bO",            500,  {} },
    { "mouse report",     "\x1b[M ",          500,  {} },
    { "OSC",              "\x1b]11;rgb",      500,  {} },
    { "OSC, Esc of ST",   "\x1b]11;rgb\x1b",  500,  {} },
    { "paste",            "\x1b[200~ab",      1000, {} },
    { "paste, Esc",       "\x1b[200~\x1b",    1000, {} },
  };
  // clang-format on
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.What) + ": " + Printable(row.Bytes));
    FeedKeyBytes(reinterpret_cast<const unsigned char*>(row.Bytes.data()),
                 static_cast<int>(row.Bytes.size()));
    // Clears keys the bytes gave at once, such as the a of the first row, so the check after the
    // silence sees only what the silence added.
    TakeAllKeys();
    // Has to be read before the expiry, which ends the held bytes and brings the wait back to 0.
    EXPECT_EQ(KeyDecoderWaitMilliseconds(), row.WaitMs);
    ExpireKeyDecoder();
    EXPECT_EQ(TakeAllKeys(), row.AfterSilence);
    EXPECT_EQ(KeyDecoderWaitMilliseconds(), 0);
    // A plain q tells the states apart: in an open paste it would arrive as a pasted key word, and
    // inside an unended string it would vanish. Only an idle decoder gives 1071h.
    const unsigned char next = 'q';
    FeedKeyBytes(&next, 1);
    EXPECT_EQ(TakeAllKeys(), Keys{0x1071}) << "the decoder should be back to plain keys";
  }
}

// A sequence or a paste split into single bytes, as a slow network delivers it, is still whole.
TEST_P(KeyDecoderUnder, KeepsRepliesAndPastesWholeByteByByte) {
  StartDecoder(GetParam());
  // A colour reply, a mouse report with its three bytes, a paste, and an 8-bit CSI for Down. The
  // literal is split before the B because the escape \x9b would take that letter as another hex
  // digit.
  const std::string bytes =
      "\x1b]11;rgb:0000/0000/0000\x1b\\\x1b[M !!\x1b[200~Q\r\n\x1b[201~\x9b"
      "B";
  for (size_t i = 0; i < bytes.size(); ++i) {
    FeedKeyBytes(reinterpret_cast<const unsigned char*>(&bytes[i]), 1);
  }
  // The colour reply and the mouse report give nothing. CR and LF arrive in separate calls and
  // still make one pasted line break, so the decoder has to remember the CR from one call to the
  // next.
  EXPECT_EQ(TakeAllKeys(), (Keys{Pasted('Q'), KeyPastedLineBreak, KeyDown}));
}

// Runs every test of the class for each terminal and names each run after it.
INSTANTIATE_TEST_SUITE_P(Terminals, KeyDecoderUnder, testing::ValuesIn(Terminals),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // xterm-256color becomes xterm_256color. The names must also stay
                           // different from each other after the change.
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

// Keys that only one entry sends: the Linux console's Shift-Tab is ESC Tab, an Alt key elsewhere.
TEST(KeyDecoder, TakesTheEntrysOwnSequences) {
  // The same two bytes are decoded under two entries. Each StartDecoder call loads the other entry
  // and starts the decoder again, so the first result cannot carry over.
  StartDecoder("linux");
  ExpectCase({"Linux Shift-Tab", "\x1b\t", false, {KeyShiftTab}});
  StartDecoder("xterm-256color");
  // The empty list also requires, through ExpectCase, that no wait remains: ESC Tab is complete as
  // an Alt key and is dropped at once, without a silence.
  ExpectCase({"Alt-Tab elsewhere", "\x1b\t", false, {}});
}

// Outside a UTF-8 locale typed bytes are ISO 8859-1.
TEST(KeyDecoder, ReadsLatin1OutsideUtf8) {
  // With UTF-8 off each byte stands alone: E9h is e acute at once and becomes 82h, where in UTF-8
  // it would begin a longer character. 9Bh still opens a sequence. 85h and A4h have no key and are
  // dropped, and the letter after them must come through.
  StartDecoder("xterm-256color", false);
  // clang-format off
  const KeyCase cases[] = {
    { "e acute",            "\xe9",   false, { 0x0082 } },
    { "no-break space",     "\xa0",   false, { 0x00FF } },
    { "8-bit CSI",          "\x9b" "A", false, { KeyUp } },
    { "C1 control dropped", "\x85" "A", false, { 0x1E41 } },
    { "currency lacking",   "\xa4" "a", false, { 0x1E61 } },
  };
  // clang-format on
  for (const KeyCase& row : cases) ExpectCase(row);
}

}  // namespace
