// The DYMO LabelWriter raster decoder: commands after ESC, lines after SYN (bytes per line as
// they are) and ETB (runs: the top bit the colour, the rest the run's length less one), a line's
// leading blank bytes skipped by ESC B, blank lines fed by ESC f.

#include <cstddef>

#include "support/label_raster.h"

namespace {

// The head of a LabelWriter 450: 672 dots at 300 dpi.
constexpr int HeadDots = 672;

// Bytes of arguments each ESC command takes (LabelWriter SE450 technical reference).
struct DymoCommand {
  char Letter;
  int Arguments;
};

// clang-format off
constexpr DymoCommand Commands[] = {
  {'B', 1}, {'D', 1}, {'L', 2}, {'Q', 2}, {'f', 2}, {'A', 0}, {'G', 0}, {'E', 0},
  {'h', 0}, {'i', 0}, {'e', 0}, {'c', 0}, {'d', 0}, {'g', 0}, {'y', 0}, {'@', 0},
  {'*', 0}, {'\x1b', 0}, {'C', 1}, {'q', 1},
};
// clang-format on

// The running decode: the labels so far, the one being drawn and the line settings.
struct DymoDecode {
  std::vector<RasterPicture> Labels;
  RasterPicture Label;
  int BytesPerLine = 0;
  int DotTab = 0;  // bytes skipped at the start of each line
};

void StartLine(DymoDecode& decode) {
  RasterPicture& label = decode.Label;
  label.Width = HeadDots;
  ++label.Height;
  label.Dots.resize(static_cast<size_t>(label.Height) * HeadDots, 0);
}

void SetDot(DymoDecode& decode, int x) {
  RasterPicture& label = decode.Label;
  const int at = decode.DotTab * 8 + x;
  if (at < HeadDots) label.Dots[static_cast<size_t>(label.Height - 1) * HeadDots + at] = 1;
}

void EndLabel(DymoDecode& decode) {
  decode.Labels.push_back(decode.Label);
  decode.Label = RasterPicture{};
}

// Decodes the command at bytes[at] (after ESC); the index after it, or 0 when it is unknown.
size_t DecodeCommand(DymoDecode& decode, const std::string& bytes, size_t at) {
  const char letter = bytes[at];
  for (const DymoCommand& command : Commands) {
    if (command.Letter != letter) continue;
    if (at + 1 + command.Arguments > bytes.size()) return 0;
    auto argument = [&](int n) { return static_cast<unsigned char>(bytes[at + 1 + n]); };
    if (letter == 'B') decode.DotTab = argument(0);
    if (letter == 'D') decode.BytesPerLine = argument(0);
    if (letter == 'L') decode.Label.LengthLines = argument(0) * 256 + argument(1);
    if (letter == 'f') {
      for (int n = 0; n < argument(1); ++n) StartLine(decode);
    }
    if (letter == 'G') EndLabel(decode);
    if (letter == 'E' && decode.Label.Height > 0) EndLabel(decode);
    return at + 1 + command.Arguments;
  }
  return 0;
}

}  // namespace

std::vector<RasterPicture> DecodeDymoRaster(const std::string& bytes, std::string& problem) {
  DymoDecode decode;
  size_t at = 0;
  while (at < bytes.size()) {
    const unsigned char c = static_cast<unsigned char>(bytes[at]);
    if (c == 0x1b && at + 1 < bytes.size()) {
      const size_t next = DecodeCommand(decode, bytes, at + 1);
      if (next == 0) {
        problem =
            "unknown command ESC " + std::to_string(bytes[at + 1]) + " at " + std::to_string(at);
        break;
      }
      at = next;
    } else if (c == 0x16) {  // SYN: a line as it is
      StartLine(decode);
      for (int n = 0; n < decode.BytesPerLine * 8; ++n) {
        const size_t byte = at + 1 + n / 8;
        if (byte < bytes.size() && (static_cast<unsigned char>(bytes[byte]) >> (7 - n % 8) & 1))
          SetDot(decode, n);
      }
      at += 1 + decode.BytesPerLine;
    } else if (c == 0x17) {  // ETB: a line in runs
      StartLine(decode);
      int x = 0;
      ++at;
      while (x < decode.BytesPerLine * 8 && at < bytes.size()) {
        const unsigned char run = static_cast<unsigned char>(bytes[at++]);
        const int length = (run & 0x7f) + 1;
        for (int n = 0; n < length; ++n, ++x) {
          if ((run & 0x80) != 0) SetDot(decode, x);
        }
      }
    } else {
      problem = "unknown byte " + std::to_string(c) + " at " + std::to_string(at);
      break;
    }
  }
  return decode.Labels;
}

RasterBox FindBlackBox(const RasterPicture& picture) {
  RasterBox box;
  for (int y = 0; y < picture.Height; ++y) {
    for (int x = 0; x < picture.Width; ++x) {
      if (!picture.At(x, y)) continue;
      if (box.Empty) box = {false, x, y, x, y};
      if (x < box.Left) box.Left = x;
      if (x > box.Right) box.Right = x;
      if (y < box.Top) box.Top = y;
      box.Bottom = y;
    }
  }
  return box;
}
