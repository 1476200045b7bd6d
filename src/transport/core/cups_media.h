#pragma once
// The media of a CUPS queue or IPP printer for a stock: the size asked at the printer check, the
// destination's media of that size (either way round), whether it is loaded, and the options that
// name it in the job. Shared by the CUPS module's files and, for the answer, by the program.

#include <cstdint>

extern "C" {

// What the last status query found for the size it was asked (all sizes in mm).
struct CupsMediaAnswer {
  int Named;       // 1: the destination has media of the size, and jobs name it
  int HasMargins;  // 1: it gave the margins of that media
  int NotLoaded;   // 1: the printer says which media is loaded, and it is another
  double WidthMm;  // the media, in the destination's orientation
  double HeightMm;
  double LeftMm;
  double RightMm;
  double TopMm;
  double BottomMm;
};
}

// The status byte of the target named name, asked afresh as ReadCupsStatus does, with its media
// for a stock of widthMm x heightMm: a destination that lists media but none of that size is a
// setup problem ("no 89 x 28 mm media (it has: ...)"), one whose loaded media is another is not
// ready ("89 x 28 mm labels are not loaded (loaded: ...)"). 0 x 0 asks no media.
uint8_t ReadCupsStatusForMedia(const char* name, double widthMm, double heightMm);

// What the last status query found about the media.
const CupsMediaAnswer* CupsMediaFound();
