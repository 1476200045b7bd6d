// A whole job typed into the real program on a pseudo-terminal, as a user would: five message
// lines with some editing, three labels across from the second position, twelve rows, the second
// printer port; then P. The sheet is checked byte for byte against one built here from the rules
// of the label grid, and the program is quit.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/pty/pty_session.h"

namespace {

// Generous guard for every wait; the conditions normally hold within milliseconds.
constexpr int GuardMs = 20000;

// The keys of xterm-256color in keypad transmit mode (terminfo kcub1, kcuf1, khome, kLFT5).
const std::string Left = "\x1bOD";
const std::string Right = "\x1bOC";
const std::string Home = "\x1bOH";
const std::string CtrlLeft = "\x1b[1;5D";
const std::string CtrlE = "\x05";
const std::string Enter = "\r";

// The label grid: 34 characters a label, two blanks between positions, five lines a row.
constexpr int LabelWidth = 34;
const std::string Gap = "  ";

// Label sheet of rows rows, copies labels across from position start, with the five lines.
std::string ExpectedSheet(const std::string (&lines)[5], int copies, int start, int rows) {
  std::string row;
  for (int n = 0; n < 5; ++n) {
    for (int i = 1; i < start; ++i) row += std::string(LabelWidth, ' ') + Gap;
    std::string padded = lines[n].substr(0, LabelWidth);
    padded.resize(LabelWidth, ' ');
    for (int i = 0; i < copies; ++i) row += padded + Gap;
    row += n < 4 ? "\r\n" : "\n\r\n";
  }
  std::string sheet;
  for (int i = 0; i < rows; ++i) sheet += row;
  return sheet;
}

// The whole content of a file.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The message line as the form shows it between its brackets.
std::string FormValue(const std::string& text) {
  std::string cells = text;
  cells.resize(LabelWidth, ' ');
  return "[" + cells + "]";
}

TEST(WholeJobTest, TypedJobPrintsExactlyTheExpectedSheetOnTheSecondPort) {
  char folder[] = "/tmp/stikwell-job-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string output = std::string(folder) + "/lpt2.prn";
  PtyOptions options;
  options.Env = {{"STIKWELL_LPT2", output}};
  PtySession session(options);
  ASSERT_TRUE(session.WaitForText("Quit and exit to DOS", GuardMs));

  const std::string fifth = "0123456789abcdefghijklmnopqrstuvwxyz";  // two more than a label holds
  const std::string lines[5] = {"Stikwell Test Co.", "12 Harbour Road", "Springfield", "Zip 12345",
                                fifth.substr(0, LabelWidth)};

  // Line 1: the end typed first, the start put in front of it.
  session.Send("1Test Co." + Home + "Stikwell " + Enter);
  ASSERT_TRUE(session.WaitForText(FormValue(lines[0]), GuardMs));
  // Line 2: a letter put back in the middle, reached by word and character moves.
  session.Send("212 Harbor Road" + CtrlLeft + Left + Left + "u" + Enter);
  ASSERT_TRUE(session.WaitForText(FormValue(lines[1]), GuardMs));
  // Line 3: a missing letter.
  session.Send("3Sprngfield" + Home + Right + Right + Right + "i" + Enter);
  ASSERT_TRUE(session.WaitForText(FormValue(lines[2]), GuardMs));
  // Line 4: a wrong start thrown away with Ctrl-E, then typed again.
  session.Send("4wrong" + Home + CtrlE + "Zip 12345" + Enter);
  ASSERT_TRUE(session.WaitForText(FormValue(lines[3]), GuardMs));
  // Line 5: typed past the limit; the editor takes 34 characters.
  session.Send("5" + fifth + Enter);
  ASSERT_TRUE(session.WaitForText(FormValue(lines[4]), GuardMs));

  session.Send("63" + Enter);
  ASSERT_TRUE(session.WaitForText("Number of columns: [3]", GuardMs));
  session.Send("72" + Enter);
  ASSERT_TRUE(session.WaitForText("Starting column:   [2]", GuardMs));
  session.Send("812" + Enter);
  ASSERT_TRUE(session.WaitForText("Amount to print:   [12   ]", GuardMs));
  session.Send("9lpt2" + Enter);
  ASSERT_TRUE(session.WaitForText("Assign printer to: [LPT2]", GuardMs));

  // Every action runs to its end before the next key is read, so once Q has ended the program
  // the sheet is complete.
  session.Send("PQ");
  ASSERT_TRUE(session.WaitForExit(GuardMs));
  EXPECT_EQ(session.ExitCode(), 0);

  const std::string expected = ExpectedSheet(lines, 3, 2, 12);
  ASSERT_EQ(expected.size(), 12u * (4 * (36 * 4 + 2) + 36 * 4 + 3));
  const std::string printed = ReadFile(output);
  EXPECT_EQ(printed.size(), expected.size());
  EXPECT_TRUE(printed == expected)
      << "first difference at byte "
      << std::mismatch(printed.begin(), printed.end(), expected.begin(), expected.end()).first -
             printed.begin();
  std::filesystem::remove_all(folder);
}

}  // namespace
