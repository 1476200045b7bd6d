// The targets behind LPT1..LPT3 and the BIOS status byte and equipment word they give.

#include "transport/core/printer_ports.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "transport/bios_printer.h"

namespace {

TEST(PrinterStatusByte, ParallelStatusRegisterBecomesTheBiosByte) {
  // Status register: 80h not busy, 40h ACK, 20h paper end, 10h select, 08h not error.
  struct Case {
    int Raw;
    uint8_t Bios;
  };
  const Case cases[] = {
      {0xD8, 0x90},   // idle, on line, no error: ready
      {0x98, 0xD0},   // ACK pulled low while a byte is taken: ready, acknowledge set
      {0x58, 0x10},   // busy
      {0xD0, 0x98},   // error line low: I/O error
      {0xF8, 0xB0},   // paper end
      {0x00, 0x48},   // switched off: every line low
      {0xDF, 0x90},   // the three low bits are not status
      {0x1D8, 0x90},  // nor is anything above the byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParallelStatusByte(c.Raw), c.Bios) << std::hex << "raw " << c.Raw;
  }
}

TEST(PrinterStatusByte, UsbClassStatusBecomesTheBiosByte) {
  // USB printer class status byte: 20h paper empty, 10h select, 08h not error; the rest is
  // reserved.
  struct Case {
    int Raw;
    uint8_t Bios;
  };
  const Case cases[] = {
      {0x18, 0x90},  // selected, no error: ready
      {0x38, 0xB0},  // paper empty
      {0x10, 0x98},  // error
      {0x08, 0x80},  // not selected
      {0x00, 0x88},  // not selected, error
      {0xFF, 0xB0},  // reserved bits are ignored
      {0xC7, 0x88},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UsbStatusByte(c.Raw), c.Bios) << std::hex << "raw " << c.Raw;
  }
}

// A folder of its own with a file, a FIFO and a subfolder; the three port variables cleared.
class PrinterPortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/stikwell-ports-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    Folder = folder;
    std::ofstream(Folder + "/file.prn") << "old";
    ASSERT_EQ(mkfifo((Folder + "/fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(Folder + "/sub");
    for (const char* name : Variables) unsetenv(name);
  }
  void TearDown() override {
    for (const char* name : Variables) unsetenv(name);
    std::filesystem::remove_all(Folder);
  }
  static constexpr const char* Variables[] = {"STIKWELL_LPT1", "STIKWELL_LPT2", "STIKWELL_LPT3"};
  std::string Folder;
};

// True when the default device of port exists on this machine.
bool DefaultDeviceExists(int port) {
  struct stat info {};
  std::string path = "/dev/lp" + std::to_string(port - 1);
  return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

TEST_F(PrinterPortsTest, EachKindOfTargetIsRecognisedAndReadsReady) {
  struct Case {
    std::string Value;
    PrinterTargetKind Kind;
    std::string Text;
  };
  const Case cases[] = {
      {Folder + "/file.prn", PrinterTargetKind::File, Folder + "/file.prn"},
      {Folder + "/new.prn", PrinterTargetKind::File, Folder + "/new.prn"},  // not there yet
      {Folder + "/sub", PrinterTargetKind::File, Folder + "/sub"},          // fails when opened
      {Folder + "/fifo", PrinterTargetKind::Fifo, Folder + "/fifo"},
      {"/dev/null", PrinterTargetKind::Device, "/dev/null"},
      {"|lp -d labels -o raw", PrinterTargetKind::Command, "lp -d labels -o raw"},
  };
  for (const Case& c : cases) {
    setenv("STIKWELL_LPT2", c.Value.c_str(), 1);
    PrinterTarget target = FindPrinterTarget(2);
    EXPECT_EQ(target.Kind, c.Kind) << c.Value;
    ASSERT_NE(target.Text, nullptr) << c.Value;
    EXPECT_EQ(target.Text, c.Text);
    EXPECT_EQ(target.Driver, PrinterDriver::Other) << c.Value;
    EXPECT_EQ(BiosPrinterStatus(1), 0x90) << c.Value;
  }
}

TEST_F(PrinterPortsTest, CupsAndIppNamesAreCupsTargetsAndAnUnreachableServerReadsIoError) {
  // Port 1 of 127.0.0.1: nothing listens there, so every query fails at once.
  setenv("CUPS_SERVER", "127.0.0.1:1", 1);
  struct Case {
    std::string Value;
    PrinterTargetKind Kind;
  };
  const Case cases[] = {
      {"cups:labels", PrinterTargetKind::Cups},
      {"cups:", PrinterTargetKind::Cups},  // the default destination
      {"ipp://127.0.0.1:1/printers/labels", PrinterTargetKind::Cups},
      {"ipps://127.0.0.1:1/printers/labels", PrinterTargetKind::Cups},
      {"IPP://127.0.0.1:1/printers/labels", PrinterTargetKind::Cups},
      {"cups:bad/name", PrinterTargetKind::Cups},  // never asked: no such queue
      {"ipp://", PrinterTargetKind::Cups},         // never asked: no host
      {Folder + "/cups:labels", PrinterTargetKind::File},
      {"|lp -d cups:labels", PrinterTargetKind::Command},
  };
  for (const Case& c : cases) {
    setenv("STIKWELL_LPT3", c.Value.c_str(), 1);
    EXPECT_EQ(FindPrinterTarget(3).Kind, c.Kind) << c.Value;
    if (c.Kind == PrinterTargetKind::Cups) {
      EXPECT_EQ(BiosPrinterStatus(2), 0x08) << c.Value;
    }
  }
  unsetenv("CUPS_SERVER");
}

TEST_F(PrinterPortsTest, EquipmentWordCountsThePortsWithATarget) {
  struct Case {
    const char* Values[3];  // null: unset
  };
  const std::string file = Folder + "/file.prn";
  const Case cases[] = {
      {{nullptr, nullptr, nullptr}},         {{file.c_str(), nullptr, nullptr}},
      {{nullptr, "|cat", nullptr}},          {{"", "", file.c_str()}},
      {{file.c_str(), "/dev/null", "|cat"}},
  };
  for (const Case& c : cases) {
    int expected = 0;
    for (int port = 1; port <= 3; ++port) {
      const char* value = c.Values[port - 1];
      value != nullptr ? setenv(Variables[port - 1], value, 1) : unsetenv(Variables[port - 1]);
      bool empty = value == nullptr || value[0] == '\0';
      if (!empty || DefaultDeviceExists(port)) ++expected;
      if (empty && !DefaultDeviceExists(port)) {
        EXPECT_EQ(FindPrinterTarget(port).Kind, PrinterTargetKind::None);
        EXPECT_EQ(BiosPrinterStatus(static_cast<int16_t>(port - 1)), 0x00)
            << "port " << port << " has no target";
      }
    }
    EXPECT_EQ(BiosEquipmentWord(), expected << 14);
  }
  EXPECT_EQ(BiosPrinterStatus(3), 0x00) << "there is no fourth port";
}

TEST_F(PrinterPortsTest, PrinterDeviceThatCannotBeAskedReadsIoError) {
  // Device nodes of both printer drivers with minors no printer has: opening them fails.
  struct Case {
    unsigned Major;
    PrinterDriver Driver;
  };
  const Case cases[] = {{6, PrinterDriver::Parallel}, {180, PrinterDriver::Usb}};
  for (const Case& c : cases) {
    std::string node = Folder + "/lp" + std::to_string(c.Major);
    if (mknod(node.c_str(), S_IFCHR | 0600, makedev(c.Major, 250)) != 0)
      GTEST_SKIP() << "cannot make device nodes here";
    setenv("STIKWELL_LPT3", node.c_str(), 1);
    PrinterTarget target = FindPrinterTarget(3);
    EXPECT_EQ(target.Kind, PrinterTargetKind::Device);
    EXPECT_EQ(target.Driver, c.Driver);
    EXPECT_EQ(BiosPrinterStatus(2), 0x08) << "major " << c.Major;
  }
}

}  // namespace
