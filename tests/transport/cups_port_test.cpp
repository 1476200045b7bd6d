// A CUPS queue as a printer port, driven in this process against the tests' own cupsd: the
// connection the printer check made carries the job that follows, counted at connect.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <atomic>
#include <memory>
#include <string>

#include "support/cups_server.h"
#include "support/printer_job.h"
#include "transport/core/cups_job.h"
#include "transport/core/printer_ports.h"
#include "transport/printer_device.h"

namespace {

// Every connect of this process: the CUPS files are linked into the test, so the library's
// connects come here first.
std::atomic<int> Connects{0};

}  // namespace

extern "C" int connect(int descriptor, const sockaddr* address, socklen_t length) {
  using Connect = int (*)(int, const sockaddr*, socklen_t);
  static const Connect real = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "connect"));
  ++Connects;
  return real(descriptor, address, length);
}

namespace {

const PortText Lpt1 = [] {
  PortText name;
  AssignText(name, "LPT1");
  return name;
}();

class CupsPortTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Server = std::make_unique<CupsServer>();
    if (Server->Running()) Server->AddQueue("labels");
  }
  static void TearDownTestSuite() { Server.reset(); }
  void SetUp() override {
    if (!Server->Running()) GTEST_SKIP() << "no cupsd could be started: " << Server->Problem;
    setenv("STIKWELL_LPT1", ("ipp://" + Server->Address() + "/printers/labels").c_str(), 1);
  }
  void TearDown() override {
    ForgetPrinterJob();
    unsetenv("STIKWELL_LPT1");
  }
  // Opens LPT1, sends text and closes it; the DOS number of the first failure, or 0.
  static int PrintText(const std::string& text) {
    int error = OpenPrinterDevice(Lpt1).Number;
    if (error == 0)
      error = WritePrinterDevice(reinterpret_cast<const unsigned char*>(text.data()),
                                 static_cast<int>(text.size()))
                  .Number;
    if (error == 0) error = ClosePrinterDevice().Number;
    return error;
  }
  static std::unique_ptr<CupsServer> Server;
};

std::unique_ptr<CupsServer> CupsPortTest::Server;

TEST_F(CupsPortTest, TheJobGoesOnTheConnectionItsCheckMade) {
  const int before = Connects;
  ASSERT_EQ(ReadPortStatus(1), 0x90);
  const int asked = Connects;
  EXPECT_GT(asked, before);
  ASSERT_EQ(PrintText("first\n"), 0);
  EXPECT_EQ(Connects, asked) << "the job connected again after its check";

  // Without a check before it, the job makes its own connection, as many connects as the check.
  ASSERT_EQ(PrintText("second\n"), 0);
  EXPECT_EQ(Connects - asked, asked - before);

  // A printer that is not ready keeps no connection for a job.
  ASSERT_TRUE(Server->Run("cupsdisable labels"));
  EXPECT_EQ(ReadPortStatus(1), 0x10);
  EXPECT_EQ(CupsKept.Http, nullptr);
  ASSERT_TRUE(Server->Run("cupsenable labels"));
}

}  // namespace
