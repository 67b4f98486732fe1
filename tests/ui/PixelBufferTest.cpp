/*
 * Paints single pixels and a rectangle into a small buffer and checks that writes outside it
 * change nothing.
 */
#include "ui/PixelBuffer.h"

#include <gtest/gtest.h>

TEST(PixelBuffer, SetsReadsAndIgnoresPixelsOutside) {
    PixelBuffer buffer(4, 3, Rgb(1, 2, 3));
    EXPECT_EQ(buffer.GetPixel(3, 2), Rgb(1, 2, 3));
    buffer.SetPixel(2, 1, Rgb(200, 100, 50));
    buffer.SetPixel(-1, 0, Rgb(9, 9, 9));
    buffer.SetPixel(4, 0, Rgb(9, 9, 9));
    buffer.SetPixel(0, 3, Rgb(9, 9, 9));
    EXPECT_EQ(buffer.GetPixel(2, 1), Rgb(200, 100, 50));
    // Rows follow each other without padding, three bytes a pixel with red first: pixel (2, 1)
    // starts at byte 18.
    const std::uint8_t* rgb = buffer.Data() + (1 * 4 + 2) * 3;
    EXPECT_EQ(rgb[0], 200);
    EXPECT_EQ(rgb[1], 100);
    EXPECT_EQ(rgb[2], 50);
    // Right and bottom are exclusive, so only columns and rows 0 and 1 are filled.
    buffer.FillRect(-5, -5, 2, 2, Rgb(7, 7, 7)); // clipped to the buffer
    EXPECT_EQ(buffer.GetPixel(1, 1), Rgb(7, 7, 7));
    EXPECT_EQ(buffer.GetPixel(2, 1), Rgb(200, 100, 50));
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y)
            if (!(x < 2 && y < 2) && !(x == 2 && y == 1)) {
                EXPECT_EQ(buffer.GetPixel(x, y), Rgb(1, 2, 3)) << x << "," << y;
            }
}
