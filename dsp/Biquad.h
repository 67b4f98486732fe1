// dsp/Biquad.h — one second-order section designed by the audio-EQ cookbook formulas (bandwidth form).
#pragma once

// Coefficients normalised so that a0 = 1. Users apply the section as
//   y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2
// with x1, x2 the last two inputs and y1, y2 the last two outputs.
struct CBiquad {
    float b2 = 0, a2 = 0, b1 = 0, a1 = 0, b0 = 1, a0 = 1;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    // type: 0 low-pass, 1 high-pass, 2 band-pass (0 dB peak), 3 notch, 4 peaking,
    // 5 low shelf, 6 high shelf; anything else a pass-through section. gainDb is used by
    // the peaking and shelf types. Clears the states.
    void Design(int type, float gainDb, float f0, float bandwidthOctaves, float fs);
};
