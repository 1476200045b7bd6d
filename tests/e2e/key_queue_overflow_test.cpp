// Keys typed while a print job runs, far past what the keyboard buffer keeps: the Ctrl-C typed
// behind them still ends the job at once, and the console's bell rings once for the keys that
// were dropped, as a PC beeps at a full keyboard buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/pty/e2e_support.h"
#include "support/pty/pty_session.h"

namespace {

using KeyQueueOverflowTest = ScratchFolderTest;

// More keys than the keyboard buffer's 16,384.
constexpr size_t KeysAhead = 20000;

TEST_F(KeyQueueOverflowTest, CtrlCBehindTwentyThousandKeysEndsThePrint) {
  PtySession session(WithFifoPrinter());
  ASSERT_TRUE(session.WaitForText("Quit and exit to DOS", GuardMs));
  session.Send("899999\r");
  ASSERT_TRUE(session.WaitForText("Amount to print:   [99999]", GuardMs));
  session.Send("p");
  ASSERT_TRUE(WaitForBlockedWrite(session, Reader));
  const size_t printStart = session.TerminalBytes().size();

  ASSERT_TRUE(session.SendWithin(std::string(KeysAhead, 'x') + "\x03", GuardMs))
      << "the program stopped taking keys";
  ASSERT_TRUE(session.WaitForExit(GuardMs)) << "the Ctrl-C was not seen";
  EXPECT_EQ(session.ExitCode(), 255);
  ExpectTerminalRestored(session);
  const std::string during = session.TerminalBytes().substr(printStart);
  EXPECT_EQ(std::count(during.begin(), during.end(), '\a'), 1) << "one bell for the dropped keys";
}

}  // namespace
