// Printer ports on Linux: the target of each port and the status byte the BIOS would report.

#include "transport/core/printer_ports.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/files.h"
#include "base/utf8.h"
#include "transport/bios_printer.h"
#include "transport/core/cups_target.h"
#include "transport/core/socket_target.h"
#include "transport/core/status_query.h"
#include "transport/printer_device.h"

namespace {

// Environment variables naming the targets of LPT1..LPT3.
constexpr const char* PortVariables[PrinterPortCount] = {"STIKWELL_LPT1", "STIKWELL_LPT2",
                                                         "STIKWELL_LPT3"};

// Device nodes used when the variable is not set.
constexpr const char* DefaultDevices[PrinterPortCount] = {"/dev/lp0", "/dev/lp1", "/dev/lp2"};

// Character device majors of the Linux printer drivers (Documentation/admin-guide/devices.txt).
constexpr unsigned ParallelPrinterMajor = 6;
constexpr unsigned UsbPrinterMajor = 180;

// The value that names the program's standard output, as for most commands.
constexpr char OutputName[] = "-";

// "TARGET: TEXT" of what the last status query found wrong with the setup of its target.
char SetupProblem[4 * PATH_MAX + 64] = {};

// A value starting with this character names a command instead of a path.
constexpr char CommandMark = '|';

// Status of a port whose target cannot be asked: the printer is not busy and selected.
constexpr uint8_t ReadyStatus = PrinterNotBusy | PrinterSelected;

// The BIOS inverts the ACK and ERROR lines of the status register and drops its low three bits.
constexpr int InvertedLines = PrinterAcknowledge | PrinterIoError;
constexpr int StatusBits = 0xF8;

// USB printer class status: paper empty (20h), select (10h), not error (08h). The rest of the
// byte reads as an idle parallel port: not busy and ACK high.
constexpr int UsbClassBits = 0x38;
constexpr int UsbIdleLines = 0xC0;

// The driver of a character device node from its device number.
PrinterDriver DriverOf(dev_t device) {
  if (major(device) == ParallelPrinterMajor) return PrinterDriver::Parallel;
  if (major(device) == UsbPrinterMajor) return PrinterDriver::Usb;
  return PrinterDriver::Other;
}

// The path of each port's target when it was last seen holding a device node or a FIFO, else
// empty. A printer node that has gone since is a device that went away: opening it must fail,
// not create a regular file in its place and print into that.
char SeenNodePaths[PrinterPortCount][PATH_MAX] = {};

// Notes whether a device node or a FIFO stands at the path of port's target.
void NoteNode(int port, const char* path, bool isNode) {
  char* seen = SeenNodePaths[port - 1];
  const size_t length = std::strlen(path);
  if (!isNode || length >= PATH_MAX) {
    seen[0] = '\0';
    return;
  }
  std::memcpy(seen, path, length + 1);
}

// Device nodes live on the file system mounted here; a missing path on it is a printer that is
// not plugged in or switched on, never a regular file to create. Other file systems below it,
// such as /dev/shm, hold files as usual.
constexpr const char DeviceFolder[] = "/dev";

// Whether a file created at path would land on the device file system: the nearest folder of
// the resolved path that exists is on the file system mounted at /dev (when /dev is a mount).
bool CreatedOnDeviceFileSystem(const char* path) {
  struct stat devices {};
  struct stat root {};
  if (stat(DeviceFolder, &devices) != 0 || stat("/", &root) != 0) return false;
  if (devices.st_dev == root.st_dev) return false;
  char folder[PATH_MAX];
  if (!FollowLinks(path, folder)) return false;
  for (;;) {
    char* slash = std::strrchr(folder, '/');
    const char* nearest = slash == nullptr ? "." : slash == folder ? "/" : folder;
    if (slash != nullptr) *slash = '\0';
    struct stat info {};
    if (stat(nearest, &info) == 0) return info.st_dev == devices.st_dev;
    if (slash == nullptr || slash == folder) return false;
  }
}

// The target a path names, judged by what stands at the path now.
PrinterTarget PathTarget(int port, const char* path) {
  struct stat info {};
  if (stat(path, &info) != 0) {
    bool missing = errno == ENOENT;
    bool nodeGone = missing && std::strcmp(SeenNodePaths[port - 1], path) == 0;
    if (nodeGone || (missing && CreatedOnDeviceFileSystem(path)))
      return {PrinterTargetKind::Device, PrinterDriver::Other, path};
    return {PrinterTargetKind::File, PrinterDriver::Other, path};
  }
  NoteNode(port, path, S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode));
  if (S_ISCHR(info.st_mode)) return {PrinterTargetKind::Device, DriverOf(info.st_rdev), path};
  if (S_ISFIFO(info.st_mode)) return {PrinterTargetKind::Fifo, PrinterDriver::Other, path};
  return {PrinterTargetKind::File, PrinterDriver::Other, path};
}

// The targets a printers file gave the ports, and how their printers are asked.
struct ConfiguredPort {
  char Target[ConfiguredTargetSize] = {};
  const PrinterStatusQuery* Query = nullptr;
};

ConfiguredPort ConfiguredPorts[PrinterPortCount];

// The value that names port's target: the variable, else the configured target; null for none.
const char* PortValue(int port) {
  if (PortSetByEnvironment(port)) return std::getenv(PortVariables[port - 1]);
  const char* configured = ConfiguredPorts[port - 1].Target;
  return configured[0] != '\0' ? configured : nullptr;
}

// Asks a printer on a device that can be read for its status with its language's question; ready
// when the device cannot be read or stays silent.
uint8_t AskDeviceStatus(const char* path, const PrinterStatusQuery& query) {
  int descriptor = open(path, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return ReadyStatus;
  uint8_t status = AskPrinterStatus(descriptor, query);
  close(descriptor);
  return status;
}

// True when path is a character device node.
bool IsDeviceNode(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0 && S_ISCHR(info.st_mode);
}

// Asks a printer device for its LPGETSTATUS value; false when it cannot be opened or asked.
bool QueryPrinterStatus(const char* path, int& raw) {
  int descriptor = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  bool asked = ioctl(descriptor, LPGETSTATUS, &raw) == 0;
  close(descriptor);
  return asked;
}

}  // namespace

bool ConfigurePrinterPort(int port, const char* target, const PrinterStatusQuery* query) {
  if (port < 1 || port > PrinterPortCount) return false;
  ConfiguredPort& configured = ConfiguredPorts[port - 1];
  const size_t length = std::strlen(target);
  if (length >= sizeof configured.Target) return false;
  std::memcpy(configured.Target, target, length + 1);
  configured.Query = query;
  return true;
}

bool PortSetByEnvironment(int port) {
  if (port < 1 || port > PrinterPortCount) return false;
  const char* value = std::getenv(PortVariables[port - 1]);
  return value != nullptr && value[0] != '\0';
}

PrinterTarget FindPrinterTarget(int port) {
  if (port < 1 || port > PrinterPortCount)
    return {PrinterTargetKind::None, PrinterDriver::Other, nullptr};
  const char* value = PortValue(port);
  if (value != nullptr && value[0] == CommandMark)
    return {PrinterTargetKind::Command, PrinterDriver::Other, value + 1};
  if (IsCupsTargetName(value)) return {PrinterTargetKind::Cups, PrinterDriver::Other, value};
  if (IsSocketTargetName(value)) return {PrinterTargetKind::Socket, PrinterDriver::Other, value};
  if (value != nullptr && std::strcmp(value, OutputName) == 0)
    return {PrinterTargetKind::Output, PrinterDriver::Other, value};
  if (value != nullptr && value[0] != '\0') return PathTarget(port, value);
  if (IsDeviceNode(DefaultDevices[port - 1])) return PathTarget(port, DefaultDevices[port - 1]);
  return {PrinterTargetKind::None, PrinterDriver::Other, nullptr};
}

uint8_t ReadPortStatus(int port) {
  PrinterTarget target = FindPrinterTarget(port);
  SetupProblem[0] = '\0';
  if (target.Kind == PrinterTargetKind::None) return 0;
  if (target.Kind == PrinterTargetKind::Cups) {
    uint8_t status = ReadCupsStatus(target.Text);
    const char* problem = CupsSetupProblem();
    if (problem != nullptr && target.Text != nullptr) {
      // The target's name is the user's, escaped as every message's outside bytes are.
      size_t length = EscapeControls(target.Text, SetupProblem, sizeof SetupProblem - 64);
      std::snprintf(SetupProblem + length, sizeof SetupProblem - length, ": %s", problem);
    }
    return status;
  }
  const PrinterStatusQuery* query =
      PortSetByEnvironment(port) ? nullptr : ConfiguredPorts[port - 1].Query;
  if (target.Kind == PrinterTargetKind::Socket) return ReadSocketStatus(target.Text, query);
  if (target.Kind != PrinterTargetKind::Device) return ReadyStatus;
  uint8_t status = ReadyStatus;
  int raw = 0;
  if (target.Driver != PrinterDriver::Other) {
    if (!QueryPrinterStatus(target.Text, raw)) return PrinterIoError;
    status =
        target.Driver == PrinterDriver::Parallel ? ParallelStatusByte(raw) : UsbStatusByte(raw);
  }
  if (query != nullptr && status == ReadyStatus) status = AskDeviceStatus(target.Text, *query);
  return status;
}

const char* PrinterSetupProblem() { return SetupProblem[0] != '\0' ? SetupProblem : nullptr; }

uint8_t ParallelStatusByte(int raw) {
  return static_cast<uint8_t>((raw ^ InvertedLines) & StatusBits);
}

uint8_t UsbStatusByte(int raw) { return ParallelStatusByte((raw & UsbClassBits) | UsbIdleLines); }
