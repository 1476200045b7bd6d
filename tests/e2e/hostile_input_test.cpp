// Hostile input end to end on a pseudo-terminal: every byte, UTF-8 sequences and escape
// sequences typed into every field never reach the terminal as control codes, and no typed printer
// name opens anything but the targets of LPT1 to LPT3.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec/glyphs.h"
#include "support/pty/e2e_support.h"
#include "support/pty/pty_session.h"
#include "support/sheet_model.h"

namespace {

// Junk is typed in pieces that the fields have room for; between two pieces the line is
// emptied: Home and Ctrl-E in a message line, Ctrl-A in a field line (each ignores the others).
constexpr size_t PieceUnits = 30;
constexpr std::string_view EmptyLine = "\x1b[H\x05\x01";

using Pieces = std::vector<std::string>;

// Typed units (a byte, a character, a sequence) in pieces of PieceUnits.
Pieces InPieces(const std::vector<std::string>& units) {
  Pieces pieces;
  for (size_t i = 0; i < units.size(); ++i) {
    if (i % PieceUnits == 0) pieces.emplace_back();
    pieces.back() += units[i];
  }
  return pieces;
}

// Every byte value, except the three that end or abandon an edit (CR, LF, Esc), which the rounds
// below send in their own places.
Pieces EveryByte() {
  std::vector<std::string> bytes;
  for (int byte = 0x00; byte <= 0xFF; ++byte) {
    if (byte != '\r' && byte != '\n' && byte != 0x1B)
      bytes.emplace_back(1, static_cast<char>(byte));
  }
  return InPieces(bytes);
}

// Every code page 437 glyph as UTF-8, the C1 controls as UTF-8, characters that change how text
// is laid out or read, and malformed UTF-8.
Pieces UnicodeText() {
  std::vector<std::string> characters;
  auto add = [&](uint32_t code) {
    characters.emplace_back();
    AppendUtf8(characters.back(), code);
  };
  for (int code = 0x00; code <= 0xFF; ++code) add(Cp437CodePoint(static_cast<unsigned char>(code)));
  for (uint32_t c1 = 0x80; c1 <= 0x9F; ++c1) add(c1);
  for (uint32_t other :
       {0x202Eu, 0x200Bu, 0xFEFFu, 0x0301u, 0x4E00u, 0x1F600u, 0xFFFDu, 0x10FFFFu, 0x2028u}) {
    add(other);
  }
  for (const char* malformed : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                "\xF8\x88\x80\x80\x80", "\xE2\x82"}) {
    characters.emplace_back(malformed);
  }
  return InPieces(characters);
}

// Sequences a terminal acts on: clearing, titles, the clipboard, reports, modes, resets, device
// control strings, C1 CSI in both encodings, over-long parameters, bracketed paste and real keys.
// None holds an Esc of its own that could arrive alone.
Pieces EscapeSequences() {
  std::vector<std::string> sequences;
  for (const char* sequence : {
           "\x1b[2J",
           "\x1b[H",
           "\x1b]0;owned\x07",
           "\x1b]52;c;b3duZWQ=\x07",
           "\x1bP+q544e\x1b\\",
           "\x1b[6n",
           "\x1b[?1049h",
           "\x1b[?1000h",
           "\033c",
           "\x1b[31;1m",
           "\x1b[5i",
           "\x1b[99999999999999999999999999999999999999999m",
           "\2332J",
           "\302\2332J",
           "\x1b[200~pasted\x1b[201~",
           "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19H",
           "\x1bOA",
           "\x1b[D",
           "\x1b[15~",
           "\x1b[2~",
           "\x1b#8",
           "\x1b(0",
           "\x1b]8;;http://x\x1b\\",
       }) {
    sequences.push_back(std::string(sequence) + "x");
  }
  return InPieces(sequences);
}

// A field, its menu key, its screen row and how to leave it with a known value after the junk.
struct Field {
  char Key;
  int Row;
  // The keys after the junk and its Enter that end the field with round's value, and that value
  // as the form shows it.
  std::string (*Finish)(int round);
  std::string (*Shown)(int round);
};

// Text between two others; built by appending, as GCC 12 warns wrongly about "literal" + string.
std::string Framed(const char* before, const std::string& text, const char* after) {
  std::string framed(before);
  framed += text;
  framed += after;
  return framed;
}

std::string MarkerText(int round) { return Framed("ok ", std::to_string(round), ""); }

// A message line: edit it again, delete it from its start (Ctrl-E) and type the marker.
std::string FinishMessage(int round) { return Framed("\x05", MarkerText(round), "\r"); }
std::string ShownMessage(int round) { return Framed("[", MarkerText(round), " "); }
std::string FinishSmall(int round) { return Framed("", std::to_string(round + 2), "\r"); }
std::string ShownSmall(int round) { return Framed("[", std::to_string(round + 2), "]"); }
std::string FinishAmount(int round) { return Framed("", std::to_string(100 + round), "\r"); }
std::string ShownAmount(int round) { return Framed("[", std::to_string(100 + round), "  ]"); }
std::string FinishPrinter(int round) {
  return Framed("lpt", std::to_string((round + 1) % 3 + 1), "\r");
}
std::string ShownPrinter(int round) {
  return Framed("[LPT", std::to_string((round + 1) % 3 + 1), "]");
}

const Field Fields[] = {
    {'1', 6, FinishMessage, ShownMessage},  {'2', 7, FinishMessage, ShownMessage},
    {'3', 8, FinishMessage, ShownMessage},  {'4', 9, FinishMessage, ShownMessage},
    {'5', 10, FinishMessage, ShownMessage}, {'6', 11, FinishSmall, ShownSmall},
    {'7', 12, FinishSmall, ShownSmall},     {'8', 13, FinishAmount, ShownAmount},
    {'9', 14, FinishPrinter, ShownPrinter},
};

// True while the program sleeps in its wait for a key: it has shown all it drew until then.
bool WaitingForKey(pid_t pid) {
  long descriptors = 0;
#ifdef SYS_poll
  if (InSystemCall(pid, SYS_poll, descriptors)) return true;
#endif
  return InSystemCall(pid, SYS_ppoll, descriptors);
}

// Waits until the program waits for a key and everything it sent is on the emulated screen.
void WaitUntilIdle(PtySession& session) {
  ASSERT_TRUE(WaitUntil(session, [&] { return WaitingForKey(session.Pid()); }))
      << "the program never waited";
  size_t seen = 0;
  do {
    seen = session.TerminalBytes().size();
    session.WaitForText("\x01", 20);
  } while (session.TerminalBytes().size() != seen);
}

// Types junk into a field piece by piece, each shown before the line is emptied for the next,
// and ends it with Enter. A message line keeps whatever the junk left, so it is opened once more
// for the marker; a numeric field or the printer refuses the junk and asks again, and the
// finishing keys answer. Waits until the field shows the round's value, the menu's hidden cursor
// is back and the status lines are empty.
void TypeIntoField(PtySession& session, const Field& field, const Pieces& junk, int round) {
  session.Send(std::string(1, field.Key));
  for (const std::string& piece : junk) {
    session.Send(piece);
    WaitUntilIdle(session);
    if (::testing::Test::HasFatalFailure()) return;
    session.Send(EmptyLine);
  }
  session.Send("\r");
  if (field.Key <= '5') session.Send(std::string(1, field.Key));
  session.Send(field.Finish(round));
  const std::string shown = field.Shown(round);
  ASSERT_TRUE(WaitUntil(session,
                        [&] {
                          return session.Row(field.Row).find(shown) != std::string::npos &&
                                 !session.CursorVisible() &&
                                 session.Row(22).find("Status:") != std::string::npos &&
                                 session.Row(22).find('.') == std::string::npos &&
                                 session.Row(23).find_first_not_of(" |\xe2\x95\x91") ==
                                     std::string::npos;
                        }))
      << "field " << field.Key << " should show " << shown << "\n"
      << session.Screen();
}

// The first place in what the program sent to the terminal that is not text, CR, LF, BS, BEL or
// one of the sequences the presenter sends on an xterm-like terminal (cursor address and relative
// moves, colours and modes, clear, erasing to the line's end or a count of characters, cursor shown
// or hidden, keypad and paste modes, character set), described; empty when none.
std::string FirstForeignByte(const std::string& bytes, bool utf8) {
  static const std::regex PresenterCsi(
      R"(\x1b\[(\d*(;\d*)?H|\d*[ACDGX]|K|[\d;]*m|[23]?J|\?(1|12|25|2004)[hl]))");
  static const std::set<std::string> PresenterEscapes = {"\x1b(B", "\x1b=", "\x1b>",
                                                         "\x1b]112\x07"};
  // The cursor's colour, one of the PC's colours.
  static const std::regex PresenterCursorColour(
      R"(\x1b\]12;rgb:[0-9a-f]{2}/[0-9a-f]{2}/[0-9a-f]{2}\x07)");
  auto where = [&](size_t at, const std::string& what) {
    const size_t from = at < 16 ? 0 : at - 16;
    std::string context;
    for (size_t i = from; i < bytes.size() && i < at + 16; ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      context += byte >= 0x20 && byte < 0x7F ? std::string(1, bytes[i])
                                             : Framed("<", std::to_string(byte), ">");
    }
    return what + " at byte " + std::to_string(at) + ": " + context;
  };
  size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x1B) {
      if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
        size_t end = i + 2;
        while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F) ++end;
        if (end >= bytes.size() || bytes[end] < 0x40 || bytes[end] > 0x7E)
          return where(i, "broken CSI");
        const std::string sequence = bytes.substr(i, end + 1 - i);
        if (!std::regex_match(sequence, PresenterCsi)) return where(i, "foreign CSI");
        i = end + 1;
        continue;
      }
      constexpr size_t CursorColourLength = 18;
      if (std::regex_match(bytes.substr(i, CursorColourLength), PresenterCursorColour)) {
        i += CursorColourLength;
        continue;
      }
      bool known = false;
      for (const std::string& escape : PresenterEscapes) {
        if (bytes.compare(i, escape.size(), escape) == 0) {
          i += escape.size();
          known = true;
          break;
        }
      }
      if (!known) return where(i, "foreign ESC sequence");
      continue;
    }
    if (byte == '\r' || byte == '\n' || byte == '\b' || byte == '\a') {
      ++i;
      continue;
    }
    if (byte < 0x20 || byte == 0x7F) return where(i, "control byte");
    if (byte < 0x80) {
      ++i;
      continue;
    }
    if (!utf8) return where(i, "byte above 7Fh in a plain-ASCII locale");
    const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
    if (length == 0 || byte > 0xF4 || i + static_cast<size_t>(length) > bytes.size())
      return where(i, "bad UTF-8");
    uint32_t code = byte & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) return where(i, "bad UTF-8");
      code = code << 6 | (next & 0x3F);
    }
    if (code >= 0x80 && code <= 0x9F) return where(i, "C1 control");
    i += static_cast<size_t>(length);
  }
  return "";
}

// The checker itself must flag what it is there for.
TEST(HostileInput, TheCheckerFlagsControlBytesAndForeignSequences) {
  struct Case {
    std::string Bytes;
    bool Utf8;
    bool Clean;
  };
  const Case cases[] = {
      {"\x1b[1;1H\x1b(B\x1b[m\x1b[?25l\x1b[38;5;14mab\r\n\b\a\x1b[H\x1b[2J\x1b[?1h\x1b=", true,
       true},
      {"\xe2\x95\x94\xc3\x87", true, true},
      {"a\x01", true, false},
      {"\x7f", true, false},
      {"\x1b]0;t\x07", true, false},
      {"\x1b[6n", true, false},
      {"\x1b[?1049h", true, false},
      {"\033c", true, false},
      {"\xc2\x9b", true, false},
      {"\x9b", true, false},
      {"\xc3", true, false},
      {"\xc3\x87", false, false},
      {"\x1b[1;1\x01H", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstForeignByte(c.Bytes, c.Utf8).empty(), c.Clean)
        << FirstForeignByte(c.Bytes, c.Utf8);
  }
}

// Every byte, UTF-8 text and escape sequences typed into all nine fields, in a UTF-8 and in a
// plain-ASCII locale: the program stays at its form and the terminal gets only glyphs and the
// presenter's own sequences.
TEST(HostileInput, NothingTypedReachesTheTerminalAsAControlCode) {
  const Pieces junks[] = {EveryByte(), UnicodeText(), EscapeSequences()};
  for (const char* lang : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(lang);
    PtyOptions options;
    options.Env = {{"LANG", lang},
                   {"STIKWELL_LPT1", "/dev/null"},
                   {"STIKWELL_LPT2", "/dev/null"},
                   {"STIKWELL_LPT3", "/dev/null"}};
    PtySession session(options);
    ASSERT_TRUE(session.WaitForText("Quit and exit to DOS", GuardMs));
    for (int round = 0; round < 3; ++round) {
      for (const Field& field : Fields) {
        TypeIntoField(session, field, junks[round], round);
        if (HasFatalFailure()) return;
      }
    }
    session.Send("q");
    ASSERT_TRUE(session.WaitForExit(GuardMs));
    EXPECT_EQ(session.ExitCode(), 0);
    const bool utf8 = std::string(lang) != "C";
    EXPECT_EQ(FirstForeignByte(session.TerminalBytes(), utf8), "");
    // The junk did reach the screen: the field lines echoed every character above 7Fh.
    for (int code = 0x80; utf8 && code <= 0xFF; ++code) {
      std::string glyph;
      AppendUtf8(glyph, Cp437CodePoint(static_cast<unsigned char>(code)));
      EXPECT_NE(session.TerminalBytes().find(glyph), std::string::npos) << "never shown: " << code;
    }
  }
}

// Every file below a folder, by path relative to it.
std::set<std::string> FilesBelow(const std::string& folder) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    files.insert(std::filesystem::relative(entry.path(), folder).string());
  }
  return files;
}

// Names that would be paths, commands or other DOS devices if typed text ever became a target.
// Each one is typed as the printer's name and followed by T: where the form refuses the name, the
// T is typed into the field instead and a good name follows; where it takes the name, the test
// label goes to the target of the port the form shows. In the end only the three targets hold
// anything, each exactly its test labels, and nothing else appeared.
TEST(HostileInput, TypedPrinterNamesOnlyEverNameLpt1ToLpt3) {
  const ScratchFolder scratch;
  ASSERT_FALSE(scratch.Path.empty());
  const std::string& folder = scratch.Path;
  { std::ofstream(folder + "/passwd") << "root:x:0:0\n"; }
  struct stat etcBefore {};
  stat("/etc/passwd", &etcBefore);

  PtyOptions options;
  options.WorkingDirectory = folder;
  for (int port = 1; port <= 3; ++port) {
    options.Env.emplace_back("STIKWELL_LPT" + std::to_string(port),
                             folder + "/lpt" + std::to_string(port) + ".prn");
  }
  const std::vector<std::string> names = {
      "/etc/passwd",
      folder + "/passwd",
      "passwd",
      "|sh",
      "|touch pwned",
      ">pwned",
      "LPT4",
      "LPT0",
      "LPT",
      "PRN",
      "CON",
      "NUL",
      "AUX",
      "COM1",
      "LPT1:",
      "lpt2",
      "Lpt3",
      "LPT22",
      " LPT1",
      "LPT1/../pwned",
      "LPT1;touch pwned",
      "$(touch pwned)",
      "../pwned",
      "lpt1.prn",
      "LPT\xc2\xb9",
      "\xef\xbc\xac\xef\xbc\xb0\xef\xbc\xb4\xef\xbc\x91",
      "LPT1\x1b[2J",
      "\x01LPT3",
  };
  const std::string testLabel = ModelTestLabel();
  size_t printed[4] = {};  // test labels per port, 1..3
  auto totalBytes = [&] {
    size_t total = 0;
    for (int port = 1; port <= 3; ++port) {
      std::error_code error;
      const auto size =
          std::filesystem::file_size(folder + "/lpt" + std::to_string(port) + ".prn", error);
      if (!error) total += size;
    }
    return total;
  };

  {
    PtySession session(options);
    ASSERT_TRUE(session.WaitForText("Quit and exit to DOS", GuardMs));
    size_t labels = 0;
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      session.Send("9" + name + "\rt");
      bool refused = false;
      ASSERT_TRUE(WaitUntil(session, [&] {
        refused = session.Row(23).find("You must input either LPT1, LPT2, or LPT3.") !=
                      std::string::npos &&
                  session.Row(14).find("[t") != std::string::npos;
        return refused || totalBytes() == (labels + 1) * testLabel.size();
      })) << session.Screen();
      if (refused) {
        session.Send("\x01LPT1\r");
        ASSERT_TRUE(WaitUntil(session, [&] {
          return session.Row(14).find("[LPT1]") != std::string::npos && !session.CursorVisible() &&
                 session.Row(23).find("LPT2") == std::string::npos;
        })) << session.Screen();
        continue;
      }
      ++labels;
      int port = 1;
      while (port <= 3 && ReadFile(folder + "/lpt" + std::to_string(port) + ".prn").size() ==
                              printed[port] * testLabel.size()) {
        ++port;
      }
      ASSERT_LE(port, 3) << "no target took the label";
      ++printed[port];
      const std::string shown = "[LPT" + std::to_string(port) + "]";
      EXPECT_TRUE(
          WaitUntil(session, [&] { return session.Row(14).find(shown) != std::string::npos; }))
          << "the label went to LPT" << port << " but the form shows:\n"
          << session.Row(14);
    }
    session.Send("q");
    ASSERT_TRUE(session.WaitForExit(GuardMs));
    EXPECT_EQ(session.ExitCode(), 0);
  }

  std::set<std::string> expected = {"passwd"};
  for (int port = 1; port <= 3; ++port) {
    const std::string file = "lpt" + std::to_string(port) + ".prn";
    if (printed[port] > 0) expected.insert(file);
    std::string labels;
    for (size_t n = 0; n < printed[port]; ++n) labels += testLabel;
    EXPECT_EQ(ReadFile(folder + "/" + file), labels) << file;
  }
  EXPECT_EQ(FilesBelow(folder), expected);
  EXPECT_EQ(ReadFile(folder + "/passwd"), "root:x:0:0\n");
  struct stat etcAfter {};
  stat("/etc/passwd", &etcAfter);
  EXPECT_EQ(etcAfter.st_size, etcBefore.st_size);
  EXPECT_EQ(etcAfter.st_mtim.tv_sec, etcBefore.st_mtim.tv_sec);
  EXPECT_EQ(etcAfter.st_mtim.tv_nsec, etcBefore.st_mtim.tv_nsec);
}

}  // namespace
