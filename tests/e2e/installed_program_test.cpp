// The program as a package installs it: the binary named by STIKWELL_UNDER_TEST (the packaging
// check sets it to the binary unpacked from the .deb) starts on a terminal, shows the form and
// ends on Q. Without the variable there is nothing to check here.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/pty/e2e_support.h"
#include "support/pty/pty_session.h"

namespace {

TEST(InstalledProgram, ShowsTheFormAndEndsOnQ) {
  const char* binary = std::getenv("STIKWELL_UNDER_TEST");
  if (binary == nullptr || *binary == '\0') GTEST_SKIP() << "STIKWELL_UNDER_TEST is not set";
  PtyOptions options;
  options.Env = {{"STIKWELL_LPT1", "/dev/null"}};
  PtySession program(options, binary);
  ASSERT_TRUE(program.WaitForText("Stikwell 1.0.0", GuardMs)) << program.Screen();
  ASSERT_TRUE(program.WaitForText("Assign printer to: [LPT1]", GuardMs)) << program.Screen();
  program.Send("q");
  ASSERT_TRUE(program.WaitForExit(GuardMs)) << program.Screen();
  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_EQ(program.Row(1).substr(0, 35), "Thank You for using Stikwell 1.0.0.");
}

}  // namespace
