// impedance/DunxFrameRules.cpp — the frame's size, pane and spin rules.
#include "impedance/DunxFrameRules.h"

#include "impedance/DunxSettings.h"

#include <cmath>
#include <cstdio>

namespace dunx {

// Every comparison is strict, so a density exactly on a limit gets the smaller size. A 1920 pixel
// screen at 144 dpi gives 600 x 480, at 140 dpi 500 x 400; below 1600 pixels the density is not
// looked at.
FrameSize MinimumFrameSize(int screenWidth, int dpi) {
    if (screenWidth >= 1600) {
        if (dpi > 190)
            return {800, 640};
        if (dpi > 140)
            return {600, 480};
        if (dpi > 115)
            return {500, 400};
    }
    return {450, 350};
}

ToolBarSizes ToolBarSizesFor(int dpi) {
    const int w = dpi <= 140 ? 24 : dpi <= 190 ? 36 : 48;
    const int h = dpi <= 140 ? 20 : dpi <= 190 ? 30 : 40;
    const int design = dpi <= 140 ? 96 : dpi <= 190 ? 140 : 190;
    // Multiplying before dividing keeps the integer arithmetic from losing the scale. At 144 dpi
    // the image is 36 x 30 and the button 144 * 36 / 140 + 7 = 44 by 144 * 30 / 140 + 6 = 36.
    return {{w, h}, {dpi * w / design + 7, dpi * h / design + 6}};
}

std::string PeakPaneText(char channel, float peak) {
    // The floor also keeps a peak of zero away from log10.
    const double level = peak < 0.00001f ? -100.0 : 20.0 * std::log10(peak);
    char text[32];
    if (level > -0.01)
        std::snprintf(text, sizeof text, " %c:OVRL", channel);
    else
        std::snprintf(text, sizeof text, " %c:%.1f", channel, level);
    return text;
}

bool StepStopFrequency(bool up, float low, float high, int sampleRate, float& result) {
    if (up) {
        // Both directions step from the current stop frequency. A refused press leaves `result`
        // untouched, so the caller must test the return value first. At 48000 Hz the upper limit
        // is about 21818 Hz.
        const float next = NextSweepFrequencyUp(high);
        if (next > sampleRate / 2.2)
            return false;
        result = next;
        return true;
    }
    const float next = NextSweepFrequencyDown(high);
    // A step down may land exactly on the start frequency, but not below it.
    if (low > next)
        return false;
    result = next;
    return true;
}

bool StepStartFrequency(bool up, float low, float high, float& result) {
    const float next = up ? NextSweepFrequencyUp(low) : NextSweepFrequencyDown(low);
    // Only the upward step is checked here; a step down is passed on as NextSweepFrequencyDown
    // returns it.
    if (up && next > high)
        return false;
    result = next;
    return true;
}

}  // namespace dunx
