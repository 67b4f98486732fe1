// ui/ColorMaps.cpp — colour-map tables.
#include "ui/ColorMaps.h"

#include <algorithm>
#include <cmath>

namespace {

// Computes the colour tables for plots. MapColor gives the colour of a single entry, MakeColorMap
// fills a table with them in either direction, and MakeSteppedColorMap flattens such a table into
// bands. Fractional components pass through Component, which truncates and caps at 255 but does
// not lift negative values, so the formulas themselves must stay at zero or above.
int Component(double v) {
    const int c = static_cast<int>(v); // truncation toward zero
    return std::min(c, 255);
}

ColorRef MapColor(int map, int i) {
    switch (map) {
    case 1: {
        // The last entry, 249, gives 244, so the grey map ends just short of white.
        const int g = Component(i * 0.98039215686274506);
        return Rgb(g, g, g);
    }
    case 2: {
        const double m = i * 0.98039215686274506;
        // Red rises fastest and is capped at 255 from entry 209 on, while green and blue go on
        // rising to 190 and 121 at entry 249.
        return Rgb(Component(1.25 * m), Component(0.7812 * m), Component(0.4975 * m));
    }
    case 3:
        // Red, green and blue rise one after another. The first two ramps use integer division:
        // entry 0 gives 2 and entry 92 gives 249, then red is set to 255. Blue reaches 255 at
        // entry 249, so the map ends in white.
        if (i < 93)
            return Rgb(Component((i + 1) * 249 / 93), 0, 0);
        if (i < 186)
            return Rgb(255, Component((i - 92) * 249 / 93), 0);
        return Rgb(255, 255, Component((i - 185) / 64.0 * 255));
    case 4: {
        const int g = Component(i / 249.0 * 255);
        return Rgb(g, 255 - g, 255);
    }
    // Entry 249 becomes 0.996, inside the last ramp, so the table ends in dark red (131, 0, 0).
    default: return JetColor(static_cast<float>(i) / 250.0f);
    }
}

}  // namespace

ColorRef JetColor(float x) {
    if (x < 0)
        return Rgb(0, 0, 0);
    if (x < 0.125f)
        return Rgb(0, 0, Component((4 * x + 0.5f) * 255));
    if (x < 0.375f)
        return Rgb(0, Component((x - 0.125f) * 4 * 255), 255);
    if (x < 0.625f) {
        const float a = (x - 0.375f) * 4;
        return Rgb(Component(a * 255), 255, Component((1 - a) * 255));
    }
    if (x < 0.875f)
        return Rgb(255, Component((1 - (x - 0.625f) * 4) * 255), 0);
    if (x <= 1)
        return Rgb(Component((1 - (x - 0.875f) * 4) * 255), 0, 0);
    return Rgb(255, 255, 255);
}

ColorRef* MakeColorMap(ColorRef* out, int map, bool reversed) {
    if (map < 0 || map > 4)
        map = 0;
    // Cool runs the other way round: its first entry is its bright end.
    const bool flip = map == 4 ? !reversed : reversed;
    for (int i = 0; i < kColorMapSize; ++i)
        out[flip ? kColorMapSize - 1 - i : i] = MapColor(map, i);
    return out;
}

ColorRef* MakeSteppedColorMap(ColorRef* out, int map, bool reversed, int bands) {
    if (bands < 1 || bands > kColorMapSize + 1)
        return nullptr;
    MakeColorMap(out, map, reversed);
    // 251 passes the check above but is cut to 250 here, or some bands would be empty.
    bands = std::min(bands, kColorMapSize);
    for (int band = 0; band < bands; ++band) {
        // Each band starts where the one before ends, and the last ends at 250. With 13 bands the
        // first covers entries 0 .. 18 and the second 19 .. 37.
        const int start = band * kColorMapSize / bands;
        const int end = (band + 1) * kColorMapSize / bands;
        std::fill(out + start, out + end, out[start]);
    }
    return out;
}

ColorRef GetColorMapPairedColor(int map, bool flag) {
    switch (map) {
    case 0: return flag ? Rgb(0, 0, 136) : Rgb(128, 0, 0);
    case 1: return flag ? Rgb(16, 16, 16) : Rgb(240, 240, 240);
    case 2: return flag ? Rgb(32, 32, 32) : Rgb(255, 224, 208);
    case 3: return flag ? Rgb(16, 16, 16) : Rgb(255, 255, 192);
    case 4: return flag ? Rgb(92, 16, 92) : Rgb(128, 224, 255);
    default: return Rgb(32, 32, 32);
    }
}

ColorRef ScaleColor(ColorRef color, double factor) {
    // Large results wrap instead of stopping at 255: 200 times 1.5 is 300, which becomes 44.
    auto scale = [factor](int c) { return static_cast<int>(c * factor) & 0xff; };
    return Rgb(scale(RedOf(color)), scale(GreenOf(color)), scale(BlueOf(color)));
}
