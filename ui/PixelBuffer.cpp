// ui/PixelBuffer.cpp — RGB picture storage.
#include "ui/PixelBuffer.h"

#include <algorithm>

// Keeps the picture as one array of rows, three bytes a pixel with red first. The constructor
// paints the background through FillRect, which writes through SetPixel, and GetPixel reads back
// by the same index.
PixelBuffer::PixelBuffer(int width, int height, ColorRef fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      rgb_(static_cast<std::size_t>(width_) * height_ * 3) {
    FillRect(0, 0, width_, height_, fill);
}

ColorRef PixelBuffer::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    const std::uint8_t* p = &rgb_[(static_cast<std::size_t>(y) * width_ + x) * 3];
    return Rgb(p[0], p[1], p[2]);
}

void PixelBuffer::FillRect(int left, int top, int right, int bottom, ColorRef color) {
    // Clipping first leaves the loops empty for a rectangle outside the picture.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            SetPixel(x, y, color);
}
