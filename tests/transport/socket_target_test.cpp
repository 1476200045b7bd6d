// Network printers over raw TCP, met by the real printer device and status query: a printer that
// takes the job, refuses the connection, resets it or answers ~HS; and a ZPL printer on a device
// that answers on its own line.

#include "transport/core/socket_target.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "labels/zpl_status.h"
#include "support/printer_job.h"
#include "support/socket_server.h"
#include "transport/bios_printer.h"
#include "transport/core/printer_ports.h"
#include "transport/core/socket_place.h"
#include "transport/printer_device.h"
#include "transport/printer_port_setup.h"

namespace {

const PortText Lpt1 = [] {
  PortText name;
  AssignText(name, "LPT1");
  return name;
}();

// Port LPT1 free of the environment and of a configured target after each test.
class SocketTargetTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ForgetPrinterJob();
    unsetenv("STIKWELL_LPT1");
    ConfigurePrinterPort(1, "", nullptr);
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
};

TEST_F(SocketTargetTest, APrinterThatTakesTheConnectionGetsTheJobWhole) {
  SocketServer printer(SocketServerMode::Take);
  ASSERT_FALSE(printer.Target.empty());
  setenv("STIKWELL_LPT1", printer.Target.c_str(), 1);
  EXPECT_EQ(FindPrinterTarget(1).Kind, PrinterTargetKind::Socket);
  const std::string job(300000, 'L');
  EXPECT_EQ(PrintText(job), 0);
  ASSERT_TRUE(printer.WaitForEnded(1));
  EXPECT_EQ(printer.Received(), job);
}

TEST_F(SocketTargetTest, ARefusedOrResetConnectionIsAPrinterFault) {
  const std::string refusing = RefusingSocketTarget();
  setenv("STIKWELL_LPT1", refusing.c_str(), 1);
  PrinterResult refused = OpenPrinterDevice(Lpt1);
  EXPECT_EQ(refused.Number, 152);  // nothing takes connections: not ready
  EXPECT_EQ(std::string(refused.Reason), refusing + ": Connection refused");
  ForgetPrinterJob();
  EXPECT_EQ(BiosPrinterStatus(0), PrinterIoError);

  SocketServer printer(SocketServerMode::Reset);
  setenv("STIKWELL_LPT1", printer.Target.c_str(), 1);
  ASSERT_EQ(OpenPrinterDevice(Lpt1).Number, 0);
  const std::string chunk(65536, 'L');
  PrinterResult written = {0, nullptr};
  for (int sent = 0; written.Number == 0 && sent < 4096; ++sent)
    written = WritePrinterDevice(reinterpret_cast<const unsigned char*>(chunk.data()),
                                 static_cast<int>(chunk.size()));
  EXPECT_EQ(written.Number, 160);  // dropped by the printer: a write fault, and why
  ASSERT_NE(written.Reason, nullptr);
  EXPECT_TRUE(std::string(written.Reason) == printer.Target + ": Connection reset by peer" ||
              std::string(written.Reason) == printer.Target + ": Broken pipe")
      << written.Reason;
}

TEST_F(SocketTargetTest, AddressesThatNameNoPrinterAreRefusedAtTheOpen) {
  const char* names[] = {"socket://",          "socket://host:", "socket://host:12a",
                         "socket://host/path", "socket://[::1",  "socket://host:99999999"};
  for (const char* name : names) {
    setenv("STIKWELL_LPT1", name, 1);
    EXPECT_EQ(OpenPrinterDevice(Lpt1).Number, 152) << name;
    ForgetPrinterJob();
  }
}

// The name check the printers file and the variables are read with: each fault of a socket
// target's name, and where a sound name puts the printer. Other kinds take any text.
TEST(SocketPlaceTest, ASocketTargetsNameIsReadWhole) {
  struct Case {
    const char* Name;
    const char* Problem;  // null: sound
    const char* Host;
    const char* Port;
  };
  const Case cases[] = {
      {"socket://10.0.0.7", nullptr, "10.0.0.7", "9100"},
      {"socket://zebra.local:6101", nullptr, "zebra.local", "6101"},
      {"SOCKET://printer_2:09100", nullptr, "printer_2", "9100"},  // leading zeros read away
      {"socket://[::1]:9100", nullptr, "::1", "9100"},
      {"socket://[fe80::1%eth0]", nullptr, "fe80::1%eth0", "9100"},
      {"socket://h:1", nullptr, "h", "1"},
      {"socket://h:65535", nullptr, "h", "65535"},
      // the port: out of range (84651 would wrap to 19115), empty, not a number
      {"socket://h:84651", "the port must be a number from 1 to 65535", "", ""},
      {"socket://h:0", "the port must be a number from 1 to 65535", "", ""},
      {"socket://h:65536", "the port must be a number from 1 to 65535", "", ""},
      {"socket://h:", "the port must be a number from 1 to 65535", "", ""},
      {"socket://h:12a", "the port must be a number from 1 to 65535", "", ""},
      {"socket://h:99999999999999999999", "the port must be a number from 1 to 65535", "", ""},
      // no host, something after the port, a host that is no name
      {"socket://", "no host is given: socket://HOST[:PORT]", "", ""},
      {"socket://:9100", "no host is given: socket://HOST[:PORT]", "", ""},
      {"socket://h:9100/raw", "nothing may follow the host and port: socket://HOST[:PORT]", "", ""},
      {"socket://h/raw", "nothing may follow the host and port: socket://HOST[:PORT]", "", ""},
      {"socket://h?x", "nothing may follow the host and port: socket://HOST[:PORT]", "", ""},
      {"socket://a b",
       "the host must be a name of letters, digits, '-', '.' and '_', or an address", "", ""},
      // IPv6: without brackets, not closed, not an address, zone without a name
      {"socket://::1", "an IPv6 address is written in brackets: socket://[ADDRESS]:PORT", "", ""},
      {"socket://fe80::1:9100", "an IPv6 address is written in brackets: socket://[ADDRESS]:PORT",
       "", ""},
      {"socket://[::1", "the address in brackets is not an IPv6 address", "", ""},
      {"socket://[zz]:9100", "the address in brackets is not an IPv6 address", "", ""},
      {"socket://[10.0.0.7]", "the address in brackets is not an IPv6 address", "", ""},
      {"socket://[fe80::1%]", "the address in brackets is not an IPv6 address", "", ""},
      {"socket://[::1]x", "nothing may follow the host and port: socket://HOST[:PORT]", "", ""},
  };
  for (const Case& row : cases) {
    const char* problem = CheckTargetName(row.Name);
    EXPECT_STREQ(problem, row.Problem) << row.Name;
    SocketPlace place;
    EXPECT_STREQ(ReadSocketPlace(row.Name, place), row.Problem) << row.Name;
    if (row.Problem != nullptr) continue;
    EXPECT_STREQ(place.Host, row.Host) << row.Name;
    EXPECT_STREQ(place.Port, row.Port) << row.Name;
  }
  for (const char* other : {"/dev/usb/lp0", "|lp -d x", "cups:", "-", "a:b:c"})
    EXPECT_EQ(CheckTargetName(other), nullptr) << other;
}

// A path that reads as HOST:PORT is told apart from every other path, and a name of a kind of its
// own is never one.
TEST(SocketPlaceTest, APathThatReadsAsAnAddressIsToldApart) {
  for (const char* meant : {"10.0.0.7:9100", "zebra.local:9100", "printer:1"})
    EXPECT_TRUE(LooksLikeNetworkPrinter(meant)) << meant;
  for (const char* path : {"labels.prn", "/tmp/10.0.0.7:9100", "a:b:9100", "host:", ":9100",
                           "host:123456", "host:91a", "cups:9100", "socket://h:9100"})
    EXPECT_FALSE(LooksLikeNetworkPrinter(path)) << path;
}

TEST_F(SocketTargetTest, AZplPrinterOnTheNetworkTellsItsStateThroughHostStatus) {
  struct Case {
    std::string Answer;
    uint8_t Status;
    const char* State;
  };
  const Case cases[] = {
      {ZplStatusAnswer('0', '0', '0', '0'), 0x90, "ready"},
      {ZplStatusAnswer('1', '0', '0', '0'), 0xB0, "paper out"},
      {ZplStatusAnswer('1', '1', '0', '0'), 0x10, "paper out and paused: not ready"},
      {ZplStatusAnswer('0', '1', '0', '0'), 0x10, "paused"},
      {ZplStatusAnswer('0', '0', '1', '0'), 0x10, "head open"},
      {ZplStatusAnswer('0', '0', '0', '1'), 0x10, "ribbon out"},
  };
  for (const Case& row : cases) {
    SocketServer printer(SocketServerMode::Take, row.Answer);
    ASSERT_TRUE(ConfigurePrinterPort(1, printer.Target.c_str(), &ZplStatusQuery));
    EXPECT_EQ(ReadPortStatus(1), row.Status) << row.State;
    EXPECT_EQ(printer.Received(), "~HS");
  }
}

TEST_F(SocketTargetTest, APrinterThatDoesNotAnswerIsReadyAndATextPrinterIsNotAsked) {
  SocketServer silent(SocketServerMode::Take);
  ASSERT_TRUE(ConfigurePrinterPort(1, silent.Target.c_str(), &ZplStatusQuery));
  EXPECT_EQ(ReadPortStatus(1), 0x90);
  SocketServer text(SocketServerMode::Take, ZplStatusAnswer('1', '0', '0', '0'));
  ASSERT_TRUE(ConfigurePrinterPort(1, text.Target.c_str(), nullptr));
  EXPECT_EQ(ReadPortStatus(1), 0x90);
  CloseKeptConnection();  // as an open that does not follow the check would
  ASSERT_TRUE(text.WaitForEnded(1));
  EXPECT_EQ(text.Received(), "");
  // STIKWELL_LPT1 makes the port a plain text printer, whatever the printers file says.
  ASSERT_TRUE(ConfigurePrinterPort(1, text.Target.c_str(), &ZplStatusQuery));
  setenv("STIKWELL_LPT1", text.Target.c_str(), 1);
  EXPECT_EQ(ReadPortStatus(1), 0x90);
  CloseKeptConnection();
  ASSERT_TRUE(text.WaitForEnded(2));
  EXPECT_EQ(text.Received(), "");
}

// The connection that found the printer ready carries the job that follows: one connection for
// the question and the format. A printer that is not ready keeps no connection, and a job
// elsewhere closes the kept one.
TEST_F(SocketTargetTest, TheConnectionThatAskedCarriesTheJobThatFollows) {
  const std::string job = "^XA^FDx^FS^XZ";
  SocketServer ready(SocketServerMode::Take, ZplStatusAnswer('0', '0', '0'));
  ASSERT_TRUE(ConfigurePrinterPort(1, ready.Target.c_str(), &ZplStatusQuery));
  EXPECT_EQ(ReadPortStatus(1), 0x90);
  EXPECT_EQ(PrintText(job), 0);
  ASSERT_TRUE(ready.WaitForEnded(1));
  EXPECT_EQ(ready.Connections(), 1);
  EXPECT_EQ(ready.Received(), "~HS" + job);

  SocketServer out(SocketServerMode::Take, ZplStatusAnswer('1', '0', '0'));
  ASSERT_TRUE(ConfigurePrinterPort(1, out.Target.c_str(), &ZplStatusQuery));
  EXPECT_EQ(ReadPortStatus(1), 0xB0);
  ASSERT_TRUE(out.WaitForEnded(1)) << "a printer that is not ready keeps no connection";

  SocketServer left(SocketServerMode::Take, ZplStatusAnswer('0', '0', '0'));
  ASSERT_TRUE(ConfigurePrinterPort(1, left.Target.c_str(), &ZplStatusQuery));
  EXPECT_EQ(ReadPortStatus(1), 0x90);
  setenv("STIKWELL_LPT1", "/dev/null", 1);
  EXPECT_EQ(PrintText(job), 0);
  ASSERT_TRUE(left.WaitForEnded(1)) << "a job elsewhere closes the kept connection";
  EXPECT_EQ(left.Connections(), 1);
}

TEST_F(SocketTargetTest, AZplPrinterOnADeviceAnswersOnItsOwnLine) {
  int controller = -1;
  int device = -1;
  char path[256] = {};
  ASSERT_EQ(openpty(&controller, &device, path, nullptr, nullptr), 0);
  termios raw = {};
  tcgetattr(device, &raw);
  cfmakeraw(&raw);
  tcsetattr(device, TCSANOW, &raw);
  // The printer's side: waits for the query and answers paper out.
  std::thread printer([controller] {
    std::string query;
    char c = 0;
    while (query.find("~HS") == std::string::npos && read(controller, &c, 1) == 1) query += c;
    const std::string answer = ZplStatusAnswer('1', '0', '0', '0');
    ssize_t ignored = write(controller, answer.data(), answer.size());
    (void)ignored;
  });
  ASSERT_TRUE(ConfigurePrinterPort(1, path, &ZplStatusQuery));
  EXPECT_EQ(FindPrinterTarget(1).Kind, PrinterTargetKind::Device);
  EXPECT_EQ(ReadPortStatus(1), 0xB0);
  printer.join();
  close(device);
  close(controller);
}

TEST(ZplStatusTest, AnAnswerCountsOnlyWhenAllThreeStringsArrived) {
  const std::string whole = ZplStatusAnswer('1', '0', '0', '0');
  bool complete = false;
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    ZplStatusByte(whole.data(), static_cast<int>(cut), complete);
    EXPECT_EQ(complete, cut >= whole.rfind('\x03') + 1) << cut;
  }
  EXPECT_EQ(ZplStatusByte(whole.data(), static_cast<int>(whole.size()), complete), 0xB0);
  EXPECT_EQ(ZplStatusByte("garbage,1,1", 11, complete), 0x90);
  EXPECT_FALSE(complete);
}

}  // namespace
