#pragma once
// A PNG picture read back with cairo, independently of the code that drew it: its size and the
// grey level and ink of its pixels, at the program's preview resolution of two pixels a point.

#include <cairo.h>

#include <string>

#include "pdf/label_document.h"

// The preview picture's resolution: 144 pixels an inch, two a point.
inline constexpr double PicturePixelsPerInch = 144;
inline constexpr double PicturePixelsPerPoint = PicturePixelsPerInch / 72;

// A PNG read back.
class Picture {
 public:
  explicit Picture(const std::string& path);
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  bool Loaded() const;
  int Width() const;
  int Height() const;
  // The grey level (0 black, 255 white) of the pixel at x, y.
  int Grey(int x, int y) const;
  // Pixels darker than ink's threshold inside the rectangle of points.
  int InkIn(double xPt, double yPt, double widthPt, double heightPt) const;
  int InkIn(const LabelBox& box) const {
    return InkIn(box.XPt, box.YPt, box.WidthPt, box.HeightPt);
  }

 private:
  cairo_surface_t* Surface;
};

// Expects the outline of box: grey, not white, at the middle of each side, just inside; no ink
// on it, and paper just inside it.
void ExpectOutline(const Picture& picture, const LabelBox& box);
