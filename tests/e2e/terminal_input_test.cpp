// What a terminal sends besides keys, end to end on a pseudo-terminal: replies and reports that
// must be swallowed whole, pastes that must never act as keys, keys typed ahead during a print,
// and a Ctrl-C that comes in one write with the key that starts a print.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/pty/e2e_support.h"
#include "support/pty/pty_session.h"

namespace {

// A folder of its own for the printer file or FIFO.
using TerminalInputTest = ScratchFolderTest;

bool FormShown(PtySession& session) {
  return session.Screen().find("Q. Quit and exit to DOS") != std::string::npos &&
         !session.CursorVisible();
}

// Sends bytes and waits until the program has read them.
void SendAndWaitForTheRead(PtySession& session, const std::string& bytes) {
  const long long before = BytesReadBy(session.Pid());
  session.Send(bytes);
  ASSERT_TRUE(WaitUntil(session, [&] { return BytesReadBy(session.Pid()) > before; }));
}

// The screen after the program started and got "1Z\r": line 1 holds Z, nothing else changed.
std::string ScreenAfterOneEdit(const PtyOptions& options) {
  PtySession session(options);
  EXPECT_TRUE(WaitUntil(session, [&] { return FormShown(session); }));
  session.Send("1Z\r");
  EXPECT_TRUE(WaitUntil(session, [&] {
    return FormShown(session) && session.Row(6).find("[Z ") != std::string::npos;
  }));
  return session.Screen();
}

// Terminal replies, mouse reports and sequences split by the network, at the menu: each is
// swallowed whole, so the form afterwards is exactly what the one edit after it makes, no label
// was printed and the program did not quit. A part: bytes sent after the terminal fell silent
// for longer than an Esc waits (the program has read the part before, then a tenth of a second).
TEST_F(TerminalInputTest, RepliesReportsAndSplitSequencesLeakNoKeys) {
  struct Sequence {
    const char* What;
    std::vector<std::string> Parts;
  };
  const Sequence sequences[] = {
      {"X10 mouse report", {"\x1b[M Pq"}},
      {"X10 mouse report of 1", {"\x1b[M#1!"}},
      {"SGR mouse press and release", {"\x1b[<0;12;5M\x1b[<0;12;5m"}},
      {"OSC colour reply, BEL", {"\x1b]11;rgb:1111/2222/3333\x07"}},
      {"OSC colour reply, ST", {"\x1b]10;rgb:ffff/ffff/ffff\x1b\\"}},
      {"DCS status reply", {"\x1bP1$r0;1m\x1b\\"}},
      {"DCS capability reply", {"\x1bP1+r544e=787465726d\x1b\\"}},
      {"APC reply", {"\x1b_Gi=31;OK\x1b\\"}},
      {"8-bit CSI device attributes", {"\x9b?62;22c"}},
      {"8-bit SS3 F1", {"\x8fP"}},
      {"CSI split after its parameter", {"\x1b[1", "5~"}},
      {"CSI split after its introducer", {"\x1b[", "1;5D"}},
      {"OSC split in its text", {"\x1b]11;rgb:00", "00/0000/0000\x07"}},
  };
  PtyOptions options;
  const std::string printer = Folder + "/labels.prn";
  options.Env = {{"STIKWELL_LPT1", printer}};
  const std::string expected = ScreenAfterOneEdit(options);
  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.What);
    PtySession session(options);
    ASSERT_TRUE(WaitUntil(session, [&] { return FormShown(session); }));
    for (size_t i = 0; i < sequence.Parts.size(); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      SendAndWaitForTheRead(session, sequence.Parts[i]);
      if (HasFatalFailure()) return;
    }
    session.Send("1Z\r");
    EXPECT_TRUE(WaitUntil(session, [&] { return session.Screen() == expected; }))
        << session.Screen();
    EXPECT_EQ(session.ExitCode(), -1) << "the program quit";
    EXPECT_FALSE(std::filesystem::exists(printer)) << "labels were printed";
  }
}

// The message lines' values as the screen shows them, rows 6 to 10.
std::vector<std::string> MessageLines(const PtySession& session) {
  std::vector<std::string> lines;
  for (int row = 6; row <= 10; ++row) {
    const std::string text = session.Row(row);
    const size_t open = text.find('[');
    const size_t close = text.find(']', open);
    std::string value = text.substr(open + 1, close - open - 1);
    value.erase(value.find_last_not_of(' ') + 1);
    lines.push_back(value);
  }
  return lines;
}

// A paste never acts as keys: at the menu it is ignored; into a message line its lines fill that
// line and the ones below (beyond line 5 dropped, a line it opened and Esc keeps its text); into
// a number or port field its line breaks are dropped.
TEST_F(TerminalInputTest, PasteFillsTheLinesAndNeverActsAsKeys) {
  const std::string address =
      "Ada Lovelace\rPO Box 12\rQueenstown\r9300\rNew Zealand\rPrint Quit 1";
  struct Paste {
    const char* What;
    std::string Before;  // typed before the paste
    std::string Pasted;
    std::string After;  // typed after it
    std::vector<std::string> Lines;
    int FieldRow;  // a field row to look at, or 0
    const char* Field;
  };
  const Paste pastes[] = {
      {"at the menu", "", "Print\rQuit\r1\r", "", {"", "", "", "", ""}, 0, ""},
      {"address into line 1",
       "1",
       address,
       "",
       {"Ada Lovelace", "PO Box 12", "Queenstown", "9300", "New Zealand"},
       0,
       ""},
      {"two lines into line 3, Esc in the one it opened",
       "5Old\r3",
       "Fourth\rFifth\r",
       "\x1b",
       {"", "", "Fourth", "Fifth", "Old"},
       0,
       ""},
      {"lines break into the amount", "8", "12\r3\r", "\r", {"", "", "", "", ""}, 13, "[123  ]"},
      {"lines break into the port", "9", "LPT\r2", "\r", {"", "", "", "", ""}, 14, "[LPT2]"},
  };
  PtyOptions options;
  const std::string printer = Folder + "/labels.prn";
  options.Env = {{"STIKWELL_LPT1", printer}};
  for (const Paste& paste : pastes) {
    SCOPED_TRACE(paste.What);
    PtySession session(options);
    ASSERT_TRUE(WaitUntil(session, [&] { return FormShown(session); }));
    session.Send(paste.Before + "\x1b[200~" + paste.Pasted + "\x1b[201~" + paste.After);
    // Line 2 opened for an edit after the paste, then Esc: the program has taken all before it.
    session.Send("2\x1b");
    EXPECT_TRUE(WaitUntil(session, [&] {
      return FormShown(session) && MessageLines(session) == paste.Lines &&
             (paste.FieldRow == 0 ||
              session.Row(paste.FieldRow).find(paste.Field) != std::string::npos);
    })) << session.Screen();
    EXPECT_EQ(session.ExitCode(), -1) << "the program quit";
    EXPECT_FALSE(std::filesystem::exists(printer)) << "labels were printed";
  }
}

// Keys typed while a print is blocked are all kept up to what the keyboard buffer holds (16,384;
// beyond it they are dropped, key_queue_overflow_test): the menu gets every one once the job is
// done. The keys edit line 1 and net to "XYZ".
TEST_F(TerminalInputTest, KeysTypedAheadDuringAPrintAreNeverLost) {
  PtySession session(WithFifoPrinter());
  ASSERT_TRUE(WaitUntil(session, [&] { return FormShown(session); }));
  session.Send("899999\r");
  ASSERT_TRUE(
      WaitUntil(session, [&] { return session.Row(13).find("[99999]") != std::string::npos; }));
  session.Send("p");
  ASSERT_TRUE(WaitForBlockedWrite(session, Reader));
  std::string typed = "1";
  for (int i = 0; i < 4000; ++i) typed += "ab\x7f\x7f";  // 16005 keys in all
  typed += "XYZ\r";
  session.Send(typed.substr(0, 8000));
  ASSERT_EQ(fcntl(Reader, F_SETFL, 0), 0);
  long long printed = 0;
  std::thread drain([&] {
    char buffer[65536];
    ssize_t count = 0;
    while ((count = read(Reader, buffer, sizeof buffer)) > 0) printed += count;
  });
  session.Send(typed.substr(8000));
  const bool edited =
      WaitUntil(session, [&] { return FormShown(session) && MessageLines(session)[0] == "XYZ"; });
  session.Send("q");
  const bool ended = session.WaitForExit(GuardMs);
  drain.join();
  EXPECT_TRUE(edited) << session.Screen();
  ASSERT_TRUE(ended);
  EXPECT_EQ(session.ExitCode(), 0);
  EXPECT_EQ(printed, static_cast<long long>(ExpectedSheet({{}, 1, 1, 1}).size()) * 99999);
}

// A Ctrl-C in the same write as the P that starts a print ends the job (exit 255), even when
// the printer never reads.
TEST_F(TerminalInputTest, CtrlCInTheSameWriteAsTheP) {
  PtySession session(WithFifoPrinter());
  ASSERT_TRUE(WaitUntil(session, [&] { return FormShown(session); }));
  session.Send("p\x03");
  ASSERT_TRUE(session.WaitForExit(GuardMs));
  EXPECT_EQ(session.ExitCode(), 255);
  ExpectTerminalRestored(session);
  EXPECT_EQ(session.CursorRow(), 25);
  EXPECT_EQ(session.CursorColumn(), 1);
}

}  // namespace
