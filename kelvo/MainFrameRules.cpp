// kelvo/MainFrameRules.cpp — mode table, tool-bar metrics, minimum size and level texts.
#include "kelvo/MainFrameRules.h"

#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

// Rows are in menu order. The two frequency-response modes share menu 130 and both bars, and
// differ in view class.
const MeasurementMode kModes[] = {
    {kModeImpulseResponse, "&Impulse response / Signal time record", "CPirView", 128, FrameBar::Pir,
     FrameBar::PirSide},
    {kModeSpectrumAnalyzer, "Spectrum &Analyzer", "CRtaView", 144, FrameBar::Analyzer, FrameBar::Graph},
    {kModeDualChannelFr, "&Dual channel - frequency response", "CCtfView", 130, FrameBar::Fr, FrameBar::Graph},
    {kModeSingleChannelFr, "&Single channel - frequency response", "CCorrView", 130, FrameBar::Fr,
     FrameBar::Graph},
};

}  // namespace

const MeasurementMode* MeasurementModes(int* count) {
    *count = static_cast<int>(std::size(kModes));
    return kModes;
}

const MeasurementMode* FindMeasurementMode(int mode) {
    for (const MeasurementMode& m : kModes)
        if (m.Mode == mode)
            return &m;
    return nullptr;
}

// An unknown mode has no row, so no bar is shown for it.
bool IsBarShownInMode(FrameBar bar, int mode) {
    const MeasurementMode* m = FindMeasurementMode(mode);
    return m && (m->TopBar == bar || m->SideBar == bar);
}

std::string LevelUnitPaneText(int mode) {
    return mode == kModeImpulseResponse || mode == kModeSpectrumAnalyzer ? " dBFS" : "dBFS";
}

int EffectiveDpi(int measuredDpi) {
    if (measuredDpi <= 0)
        return 96;
    return measuredDpi < 96 ? 96 : measuredDpi;
}

// Multiplying before dividing keeps the integer fraction: at 120 dpi the button is 120*24/96+7 =
// 37 wide and 120*20/96+6 = 31 high. At 150 dpi the 36x30 images apply, giving 45 by 38.
ToolBarMetrics ToolBarMetricsForDpi(int dpi) {
    if (dpi <= 140)
        return {128, 131, 24, 20, dpi * 24 / 96 + 7, dpi * 20 / 96 + 6};
    if (dpi <= 190)
        return {132, 134, 36, 30, dpi * 36 / 140 + 7, dpi * 30 / 140 + 6};
    return {133, 135, 48, 40, dpi * 48 / 190 + 7, dpi * 40 / 190 + 6};
}

// Limits are exclusive and tested from the highest down: a 1920-wide screen at 144 dpi gives
// 600x480, at 115 dpi 450x350. Screens narrower than 1600 get 450x350 at any dpi.
FrameSize MinimumFrameSize(int screenWidth, int dpi) {
    if (screenWidth >= 1600) {
        if (dpi > 190)
            return {750, 600};
        if (dpi > 140)
            return {600, 480};
        if (dpi > 115)
            return {500, 400};
    }
    return {450, 350};
}

int LevelPaneWidth(int dpi) { return dpi * 50 / 96; }
int UnitPaneWidth(int dpi) { return dpi * 40 / 96; }

std::string PeakLevelText(float peak, bool left) {
    if (peak > 1.0f)
        peak = 1.0f;
    // The floor avoids the logarithm of zero: silence reads -100.0, while a peak of 0.5 reads
    // -6.0.
    const float level = peak < 1e-5f ? -100.0f : 20.0f * std::log10(peak);
    // Overload is shown from just below full scale, at a peak of about 0.999, so a peak clamped to
    // 1.0 (0 dB) also lands here.
    if (level > -0.01f)
        return left ? " L:OVRL" : " R:OVRL";
    char text[32];
    std::snprintf(text, sizeof text, left ? " L:%.1f" : " R:%.1f", level);
    return text;
}
