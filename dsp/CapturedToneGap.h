// dsp/CapturedToneGap.h — whether frames were lost from a captured steady tone: a stretch where
// the capture leaves the tone fitted to it, told only where the tone stands well above the
// capture's noise, so that a healthy tone of any shape, level or frequency is never a loss.
#pragma once

struct CapturedToneGap {
    bool judged = false;  // the tone stood far enough above the noise to be judged at all
    bool gap = false;     // frames were lost (only when judged)
    int gapStart = 0;     // the stretch that holds the loss: its first sample
    int gapLength = 0;    // and its length in samples (0: none)
};

// x[0..n-1]: a steady tone as captured, before any analysis window, at `sampleRate`; f0 its
// fundamental (the lower of two tones).
//
// The tone is fitted to the whole capture by least squares (DC and the harmonics of f0, at a
// frequency refined within 300 ppm), and the capture is held against the fit in short windows
// of max(1 ms, half a period of f0) (half a period of any sine holds the same energy wherever it
// starts), each window's own complex gain fitted on the tone and its quadrature. A window where
// the gain falls below a fifth of the capture's (frames lost to zeros, a held level or noise),
// or jumps by half of it from the window before (frames skipped: the phase jumps), holds a gap.
// Each test is made only where the windows' gains spread far less than the test's threshold, so
// a tone modulated in level, moved by rumble or buried in noise is never a loss, and the
// capture is judged only where the noise, quantisation and anything else outside the fit stay
// 12 dB below the tone in a typical window: an all-zero capture, quantisation noise with no tone
// (amplifier off) or a tone of a step or two of quantisation is not judged. The windows before
// the tone first stands at most of its level (a capture that began early) and after it last
// does (a taper) are left out: a loss at the very ends of the capture is not told.
//
// A gap must take most of a window's tone to be told: a gap of 1 ms in a 5 Hz tone, near its
// zero crossing, takes a few thousandths of its half period and is beyond any check of the tone.
// Linear in n times the number of harmonics fitted (at most 50).
CapturedToneGap FindCapturedToneGap(const float* x, int n, int sampleRate, double f0);
