// Pixels of a PNG read back through cairo's image surface.

#include "support/png_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

Picture::Picture(const std::string& path)
    : Surface(cairo_image_surface_create_from_png(path.c_str())) {}

Picture::~Picture() { cairo_surface_destroy(Surface); }

bool Picture::Loaded() const { return cairo_surface_status(Surface) == CAIRO_STATUS_SUCCESS; }

int Picture::Width() const { return cairo_image_surface_get_width(Surface); }

int Picture::Height() const { return cairo_image_surface_get_height(Surface); }

int Picture::Grey(int x, int y) const {
  const unsigned char* row =
      cairo_image_surface_get_data(Surface) + y * cairo_image_surface_get_stride(Surface);
  uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
  return static_cast<int>(((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF)) / 3);
}

int Picture::InkIn(double xPt, double yPt, double widthPt, double heightPt) const {
  const double scale = PicturePixelsPerPoint;
  int ink = 0;
  for (int y = static_cast<int>(yPt * scale); y < static_cast<int>((yPt + heightPt) * scale); ++y) {
    for (int x = static_cast<int>(xPt * scale); x < static_cast<int>((xPt + widthPt) * scale);
         ++x) {
      if (x >= 0 && y >= 0 && x < Width() && y < Height() && Grey(x, y) < 64) ++ink;
    }
  }
  return ink;
}

void ExpectOutline(const Picture& picture, const LabelBox& box) {
  const double scale = PicturePixelsPerPoint;
  int left = static_cast<int>(std::lround(box.XPt * scale));
  int top = static_cast<int>(std::lround(box.YPt * scale));
  int right = static_cast<int>(std::lround((box.XPt + box.WidthPt) * scale)) - 1;
  int bottom = static_cast<int>(std::lround((box.YPt + box.HeightPt) * scale)) - 1;
  int middleX = (left + right) / 2;
  int middleY = (top + bottom) / 2;
  EXPECT_LT(picture.Grey(left, middleY), 230) << "left side at " << left;
  EXPECT_LT(picture.Grey(right, middleY), 230) << "right side at " << right;
  EXPECT_LT(picture.Grey(middleX, top), 230) << "top at " << top;
  EXPECT_LT(picture.Grey(middleX, bottom), 230) << "bottom at " << bottom;
  // The outline is no ink, and just inside it is paper.
  EXPECT_GE(picture.Grey(left, middleY), 64);
  EXPECT_GT(picture.Grey(left + 3, top + 3), 230);
}
