// impedance/DunxFrameRules.h — the main frame's small decisions in numbers: its minimum
// size on dense screens, the peak panes' texts and the start/stop frequency spins.
#pragma once

#include <string>

namespace dunx {

struct FrameSize {
    int width = 0, height = 0;
};
// 450 x 350; on screens at least 1600 pixels wide larger as the density grows.
FrameSize MinimumFrameSize(int screenWidth, int dpi);

// The tool bar's images and buttons for the screen density: 24 x 20 images up to 140 dpi,
// 36 x 30 up to 190, 48 x 40 above; buttons 7 and 6 pixels larger than the images scaled
// from their design density (96, 140, 190).
struct ToolBarSizes {
    FrameSize image, button;
};
ToolBarSizes ToolBarSizesFor(int dpi);

// " L:-12.3", or " L:OVRL" within 0.01 dB of full scale; -100 dB below 1e-5.
std::string PeakPaneText(char channel, float peak);

// The next stop (start) frequency of a spin press; false when the press is ignored.
bool StepStopFrequency(bool up, float low, float high, int sampleRate, float& result);
bool StepStartFrequency(bool up, float low, float high, float& result);

}  // namespace dunx
