// A whole job typed into the real program on a pseudo-terminal, as a user would: five message
// lines with some editing, three labels across from the second position, twelve rows, the second
// printer port; then P. The sheet is checked byte for byte against one built from the rules of
// the label grid, and the program is quit.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "support/pty/e2e_support.h"
#include "support/pty/pty_session.h"

namespace {

// The keys of xterm-256color in keypad transmit mode (terminfo kcub1, kcuf1, khome, kLFT5).
const std::string Left = "\x1bOD";
const std::string Right = "\x1bOC";
const std::string Home = "\x1bOH";
const std::string CtrlLeft = "\x1b[1;5D";
const std::string CtrlE = "\x05";
const std::string Enter = "\r";

// The message line as the form shows it between its brackets.
std::string FormValue(std::string_view text) {
  std::string cells(text);
  cells.resize(LabelWidth, ' ');
  return "[" + cells + "]";
}

TEST(WholeJobTest, TypedJobPrintsExactlyTheExpectedSheetOnTheSecondPort) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string output = folder.Path + "/lpt2.prn";
  PtyOptions options;
  options.Env = {{"STIKWELL_LPT2", output}};
  PtySession session(options);
  ASSERT_TRUE(session.WaitForText("Quit and exit to DOS", GuardMs));

  std::string fifth;  // two more characters than a label line holds
  for (int i = 0; i < LabelWidth + 2; ++i) fifth += "0123456789abcdefghijklmnopqrstuvwxyz"[i % 36];
  const Job job = {{"Stikwell Test Co.", "12 Harbour Road", "Springfield", "Zip 12345",
                    std::string_view(fifth).substr(0, LabelWidth)},
                   3,
                   2,
                   12};

  // Line 1: the end typed first, the start put in front of it.
  session.Send("1Test Co." + Home + "Stikwell " + Enter);
  ASSERT_TRUE(session.WaitForText(FormValue(job.Lines[0]), GuardMs));
  // Line 2: a letter put back in the middle, reached by word and character moves.
  session.Send("212 Harbor Road" + CtrlLeft + Left + Left + "u" + Enter);
  ASSERT_TRUE(session.WaitForText(FormValue(job.Lines[1]), GuardMs));
  // Line 3: a missing letter.
  session.Send("3Sprngfield" + Home + Right + Right + Right + "i" + Enter);
  ASSERT_TRUE(session.WaitForText(FormValue(job.Lines[2]), GuardMs));
  // Line 4: a wrong start thrown away with Ctrl-E, then typed again.
  session.Send("4wrong" + Home + CtrlE + "Zip 12345" + Enter);
  ASSERT_TRUE(session.WaitForText(FormValue(job.Lines[3]), GuardMs));
  // Line 5: typed past the limit; the editor takes a label line's characters.
  session.Send("5" + fifth + Enter);
  ASSERT_TRUE(session.WaitForText(FormValue(job.Lines[4]), GuardMs));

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

  const std::string expected = ExpectedSheet(job);
  const std::string printed = ReadFile(output);
  EXPECT_EQ(printed.size(), expected.size());
  EXPECT_TRUE(printed == expected)
      << "first difference at byte "
      << std::mismatch(printed.begin(), printed.end(), expected.begin(), expected.end()).first -
             printed.begin();
}

}  // namespace
