// The media each port's stock needs of a CUPS queue or IPP printer, and what the last printer
// check found for the port it asked.

#include "transport/core/printer_media_check.h"

namespace {

// Ports LPT1..LPT3.
constexpr int PortCount = 3;

// The size a port's stock needs, in mm; 0 x 0 for none.
struct MediaSize {
  double WidthMm = 0;
  double HeightMm = 0;
};

// What the ports need, and the last check's port and finding.
struct MediaCheckState {
  MediaSize Needed[PortCount];
  int Port = 0;  // the port being checked, or 0
  PrinterMedia Found;
};

MediaCheckState Check;

}  // namespace

void SetPortMediaSize(int port, double widthMm, double heightMm) {
  if (port < 1 || port > PortCount) return;
  Check.Needed[port - 1] = {widthMm, heightMm};
}

const PrinterMedia& CheckedPrinterMedia() { return Check.Found; }

void BeginMediaCheck(int port) {
  Check.Port = port >= 1 && port <= PortCount ? port : 0;
  Check.Found = PrinterMedia{};
}

bool MediaSizeOfCheck(double& widthMm, double& heightMm) {
  if (Check.Port == 0) return false;
  const MediaSize& size = Check.Needed[Check.Port - 1];
  widthMm = size.WidthMm;
  heightMm = size.HeightMm;
  return widthMm > 0 && heightMm > 0;
}

void KeepCheckedMedia(const PrinterMedia& media) { Check.Found = media; }
