#pragma once
// The media a CUPS queue or IPP printer has for a port's stock: the size the port's stock asks of
// it, set from a printers file, and what the last printer check found, which the job names and
// whose printable area the labels are laid out in.

// What the destination gave for the stock at the last check.
struct PrinterMedia {
  bool Named = false;       // the destination has media of the stock's size: jobs name it
  bool HasMargins = false;  // it gave that media's unprintable edges
  double WidthMm = 0;       // the media's size in the destination's own orientation
  double HeightMm = 0;
  double LeftMm = 0;  // its unprintable edges, in that orientation
  double RightMm = 0;
  double TopMm = 0;
  double BottomMm = 0;
};

// Gives port (1..3) the size of the media its stock needs on a CUPS queue or IPP printer, width x
// height in mm as the labels lie; 0 x 0 for a port whose jobs name no media.
void SetPortMediaSize(int port, double widthMm, double heightMm);

// The media the last printer check of a port found on its destination; nothing Named when the
// port asks for no media, the target names none or gives no media at all.
const PrinterMedia& CheckedPrinterMedia();
