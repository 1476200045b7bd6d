// The Brother QL raster decoder (Brother's QL raster command reference): invalidate (NUL bytes),
// ESC @ initialise, ESC i commands (a status, mode, margin and the print information ESC i z,
// whose raster count is the label's length in lines), M the compression, g lines of bytes, Z
// blank lines, FF the end of a page and ^Z the end of the last.

#include <cstddef>

#include "support/label_raster.h"

namespace {

// Bytes of arguments after ESC i and the letter.
struct BrotherCommand {
  char Letter;
  int Arguments;
};

// clang-format off
constexpr BrotherCommand Commands[] = {
  {'a', 1}, {'!', 1}, {'M', 1}, {'K', 1}, {'A', 1}, {'d', 2}, {'z', 10}, {'S', 0}, {'U', 15},
};
// clang-format on

// The running decode: the pages so far and the one being drawn.
struct BrotherDecode {
  std::vector<RasterPicture> Pages;
  RasterPicture Page;
  int LengthLines = 0;
  bool PackBits = false;
};

// Adds a line of bytes (count of them) to the page.
void AddLine(BrotherDecode& decode, const unsigned char* line, int count) {
  RasterPicture& page = decode.Page;
  if (page.Width == 0) page.Width = count * 8;
  ++page.Height;
  page.Dots.resize(static_cast<size_t>(page.Height) * page.Width, 0);
  for (int n = 0; n < count * 8 && n < page.Width; ++n) {
    if ((line[n / 8] >> (7 - n % 8)) & 1)
      page.Dots[static_cast<size_t>(page.Height - 1) * page.Width + n] = 1;
  }
}

// Unpacks a TIFF PackBits line.
std::string Unpack(const std::string& packed) {
  std::string line;
  for (size_t at = 0; at < packed.size();) {
    const int count = static_cast<signed char>(static_cast<unsigned char>(packed[at++]));
    if (count >= 0) {
      line.append(packed, at, static_cast<size_t>(count) + 1);
      at += static_cast<size_t>(count) + 1;
    } else if (at < packed.size()) {
      line.append(static_cast<size_t>(1 - count), packed[at++]);
    }
  }
  return line;
}

}  // namespace

std::vector<RasterPicture> DecodeBrotherRaster(const std::string& bytes, std::string& problem) {
  BrotherDecode decode;
  size_t at = 0;
  auto byte = [&](size_t n) { return static_cast<unsigned char>(bytes[n]); };
  while (at < bytes.size()) {
    const unsigned char c = byte(at);
    if (c == 0) {
      ++at;
    } else if (c == 0x1b && at + 1 < bytes.size() && bytes[at + 1] == '@') {
      at += 2;
    } else if (c == 0x1b && at + 2 < bytes.size() && bytes[at + 1] == 'i') {
      int arguments = -1;
      for (const BrotherCommand& command : Commands) {
        if (command.Letter == bytes[at + 2]) arguments = command.Arguments;
      }
      if (arguments < 0 || at + 3 + arguments > bytes.size()) {
        problem = "unknown command ESC i at " + std::to_string(at);
        break;
      }
      if (bytes[at + 2] == 'z') {
        decode.LengthLines =
            byte(at + 7) | byte(at + 8) << 8 | byte(at + 9) << 16 | byte(at + 10) << 24;
      }
      at += 3 + static_cast<size_t>(arguments);
    } else if (c == 'M' && at + 1 < bytes.size()) {
      decode.PackBits = byte(at + 1) == 0x02;
      at += 2;
    } else if (c == 'g' && at + 2 < bytes.size()) {
      const size_t count = byte(at + 2) | static_cast<size_t>(byte(at + 1)) << 8;
      std::string line = bytes.substr(at + 3, count);
      if (decode.PackBits) line = Unpack(line);
      AddLine(decode, reinterpret_cast<const unsigned char*>(line.data()),
              static_cast<int>(line.size()));
      at += 3 + count;
    } else if (c == 'Z') {
      const std::string blank(static_cast<size_t>(decode.Page.Width / 8), '\0');
      AddLine(decode, reinterpret_cast<const unsigned char*>(blank.data()),
              static_cast<int>(blank.size()));
      ++at;
    } else if (c == 0x0c || c == 0x1a) {
      decode.Page.LengthLines = decode.LengthLines;
      decode.Pages.push_back(decode.Page);
      decode.Page = RasterPicture{};
      ++at;
    } else {
      problem = "unknown byte " + std::to_string(c) + " at " + std::to_string(at);
      break;
    }
  }
  return decode.Pages;
}
