#pragma once
// Decoders of the raster that label printer drivers send their printers, to pixels, for the tests
// that look at where a driver put the text: the DYMO LabelWriter's (raster2dymolw: ESC D bytes
// per line, SYN lines as they are, ETB lines in runs, ESC G between labels, ESC E at the end) and
// the Brother QL's (rastertoptch, by Brother's raster command reference: ESC i z the print
// information, g lines, Z blank lines, FF between pages and ^Z after the last).

#include <string>
#include <vector>

// One label's dots: Height lines of Width dots each, the first line fed first; a line's dot 0 is
// the print head's first.
struct RasterPicture {
  int Width = 0;
  int Height = 0;
  int LengthLines = 0;  // the label's length the driver gave (DYMO ESC L, Brother's raster count)
  std::vector<unsigned char> Dots;  // 1 black, line after line
  bool At(int x, int y) const { return Dots[static_cast<size_t>(y) * Width + x] != 0; }
};

// The black dots' extents, inclusive; Empty when there are none.
struct RasterBox {
  bool Empty = true;
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// The labels of a DYMO LabelWriter job; problem says where decoding failed, if it did.
std::vector<RasterPicture> DecodeDymoRaster(const std::string& bytes, std::string& problem);

// The pages of a Brother QL job; problem says where decoding failed, if it did.
std::vector<RasterPicture> DecodeBrotherRaster(const std::string& bytes, std::string& problem);

// Where picture's black dots lie.
RasterBox FindBlackBox(const RasterPicture& picture);
