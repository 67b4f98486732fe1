// ui/PixelBuffer.h — an RGB picture for graphs that set pixels one by one (sonograms,
// colour maps); it is put on the device context in one block transfer.
#pragma once

#include "core/GraphColors.h"

#include <cstdint>
#include <vector>

class PixelBuffer {
public:
    PixelBuffer(int width, int height, ColorRef fill = Rgb(0, 0, 0));

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Pixels outside the buffer are ignored, so callers need not clip.
    void SetPixel(int x, int y, ColorRef color) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return;
        std::uint8_t* p = &rgb_[(static_cast<std::size_t>(y) * width_ + x) * 3];
        p[0] = static_cast<std::uint8_t>(RedOf(color));
        p[1] = static_cast<std::uint8_t>(GreenOf(color));
        p[2] = static_cast<std::uint8_t>(BlueOf(color));
    }
    ColorRef GetPixel(int x, int y) const;
    void FillRect(int left, int top, int right, int bottom, ColorRef color);
    // Rows top to bottom, three bytes a pixel.
    const std::uint8_t* Data() const { return rgb_.data(); }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> rgb_;
};
