// analyser/SpectrumOverlay.h — an earlier spectrum kept as power per bin with the
// calibration it was taken with, drawn under the live spectrum; its .ovs file (no wx).
#pragma once

#include "core/LevelLimits.h"

#include <cstdint>
#include <iosfwd>
#include <vector>

class CSpectrumOverlay {
public:
    // The first N/2 floats of the buffer hold the levels last computed for display, the
    // second N/2 the power of bins 0 .. N/2-1. N = 0: no overlay.
    std::vector<float> Buffer;
    int N = 0;
    float Fs = 0;
    float Df = 0;
    int MicInUse = 0;
    float MicSensitivity = 1; // V/Pa
    float FullScale = 1;      // volts per unit sample
    float Reserved = 0;
    int Source = 1;

    bool Exists() const { return N != 0 && !Buffer.empty(); }
    float* Power() { return Buffer.data() + N / 2; }
    const float* Power() const { return Buffer.data() + N / 2; }
    float* Levels() { return Buffer.data(); }
    const float* Levels() const { return Buffer.data(); }

    // From an averaged power spectrum p (bins 0 .. n/2-1): power = w^2 p, divided by the
    // microphone compensation 10^(C/10) of bins 1 .. n/2-1 when compDb is given.
    // "Memory allocation failed!" and an empty overlay when the buffer cannot be had.
    bool SetFromPowerSpectrum(const float* p, int n, float fs, float w, const float* compDb);
    // From a packed real spectrum: power = Re^2 + Im^2 (floor 1e-20), power[0] = 0, divided
    // by the compensation when compDb is given.
    bool SetFromSpectrum(const float* packed, int n, float fs, const float* compDb);
    void Free();

    // The overlay gives a difference only when it was taken at the view's length and rate.
    bool Matches(int n, float fs) const { return Exists() && Source <= 1 && N == n && Fs == fs; }

    // The .ovs file. Write: false when the stream fails. Read: the file's message shown
    // and false on a refusal, which leaves the current overlay as it was. A file the views
    // cannot draw from is refused as not valid: see OvsHeaderUsable, and power values
    // that are negative or not finite.
    bool WriteOvs(std::ostream& out) const;
    bool ReadOvs(std::istream& in);

private:
    bool Allocate(int n, const char* failureMessage);
};

// The FFT lengths the program makes (the signal-record spectrum's 1024 up to its 524288):
// a shorter spectrum leaves the fractional-octave axes no bin to stand on, and a length
// that is not a power of two was never written by a view.
inline constexpr std::int32_t kMinOvsLength = 1024;
inline constexpr std::int32_t kMaxOvsLength = 524288;
// The sample rates the program accepts from a file: the bounds of a rate in every file.
inline constexpr float kMinOvsRate = kLowestSampleRateHz;
inline constexpr float kMaxOvsRate = kHighestSampleRateHz;

// Whether a stored header describes an overlay a view can draw: a power-of-two length in
// the range above, a rate in its range, a positive finite microphone sensitivity and full
// scale, and a bin width that agrees with rate/length.
bool OvsHeaderUsable(std::int32_t n, float df, float fs, float sensitivity, float fullScale);

// The analyser's overlay; it outlives the view.
CSpectrumOverlay& AnalyzerOverlay();
