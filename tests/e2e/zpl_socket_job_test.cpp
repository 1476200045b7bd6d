// A zpl printer on the network is asked its state once per print action, and the question and
// the job share one connection: a printer that never answers costs one wait for its answer, not
// two, and a printer that does answer is connected to once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pty/program_run.h"
#include "support/scratch_folder.h"
#include "support/socket_server.h"

namespace {

// Times bytes holds needle.
int CountOf(const std::string& bytes, const std::string& needle) {
  int count = 0;
  for (size_t at = bytes.find(needle); at != std::string::npos; at = bytes.find(needle, at + 1))
    ++count;
  return count;
}

// A print action and the formats it sends.
struct ActionCase {
  const char* What;
  std::vector<std::string> Args;  // LIST stands for the list's path
};

const ActionCase Actions[] = {
    {"the labels", {"--print", "-n", "3", "--line1", "ACME"}},
    {"the test label", {"--test"}},
    {"a list", {"--print", "--list", "LIST"}},
};

TEST(ZplSocketJob, EachPrintActionAsksOnceOnTheConnectionThatCarriesItsJob) {
  for (const bool answers : {false, true}) {
    for (const ActionCase& action : Actions) {
      SCOPED_TRACE(std::string(action.What) + (answers ? ", a printer that answers" : ", silent"));
      SocketServer printer(SocketServerMode::Take,
                           answers ? ZplStatusAnswer('0', '0', '0') : std::string());
      ASSERT_FALSE(printer.Target.empty());
      ScratchFolder scratch;
      WriteTextFile(scratch.Path + "/list.txt", "Ann\n\nBob\n");
      WriteTextFile(scratch.Path + "/printers.toml", "[LPT1]\ntarget = \"" + printer.Target +
                                                         "\"\nlanguage = \"zpl\"\n"
                                                         "stock = \"zebra-4x1\"\n");
      RunOptions options;
      options.Args = {"--printers", scratch.Path + "/printers.toml"};
      for (const std::string& arg : action.Args)
        options.Args.push_back(arg == "LIST" ? scratch.Path + "/list.txt" : arg);
      RunResult result = RunToEnd(options);
      ASSERT_EQ(result.ExitCode, 0) << result.Stderr;
      ASSERT_TRUE(printer.WaitForEnded(1));
      EXPECT_EQ(printer.Connections(), 1);
      const std::string received = printer.Received();
      EXPECT_EQ(received.rfind("~HS", 0), 0u) << received;
      EXPECT_EQ(CountOf(received, "~HS"), 1) << received;
      EXPECT_GE(CountOf(received, "^XZ"), 1) << received;
    }
  }
}

}  // namespace
