// fr/BurstDecay.h — burst decay in numbers: the envelope of the response to Gaussian tone
// bursts read at fractions of a period after the burst's centre, per frequency of a
// logarithmic grid (no wx).
#pragma once

#include <string>
#include <vector>

// Levels in dB, slice-major: slice s at frequency k is levels[s * numFrequencies + k].
struct BurstDecayResult {
    int numFrequencies = 0;
    int numPeriods = 0;
    int numSlices = 0;
    int stepsPerPeriod = 0;
    std::vector<float> frequencies;
    std::vector<float> levels;

    void Allocate(int steps, int periods, int frequencyCount);
    // Subtracts the largest level (searched from -10000) from every level.
    void NormalizeToPeak();
    float Level(int slice, int frequencyIndex) const {
        return levels[static_cast<std::size_t>(slice) * numFrequencies + frequencyIndex];
    }
};

// What the computation tells the progress window the window shows over it.
class BurstProgress {
public:
    virtual ~BurstProgress() = default;
    virtual void SetRange(int low, int high) = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void StepIt() = 0;
};

// Transforms n real samples in place and spreads the packed result over n complex values
// (bin n - k the conjugate of bin k, the Nyquist value at n/2); scaled 1/n. `buffer` holds
// 2n floats.
void ExpandRealSpectrum(float* buffer, int n);

// The burst length in periods for a resolution factor: 10 (3), 18 (6), 24 (9), 30 (12), else
// 3 x the factor made even.
int BurstLengthPeriods(int resolution);

// The envelope power c0 + x samples into the first m values of `envelope`, between whole
// samples by linear interpolation; a read before the start or past the end holds the first
// or the last value.
float ReadBurstEnvelope(const float* envelope, int m, int c0, float x);

// Fills `result` from `count` samples of the stretch at `sampleRate`. The frequency limits are
// clamped in the order fHigh >= 2 fLow, fHigh <= fs / 2.35, fLow >= 1.2 fs / count,
// fLow >= 20; a grid left empty gives a result without frequencies. With `useFrComp` and the
// microphone curve's "UseMicComp" both on, the curve comes off each frequency's levels.
void ComputeBurstDecay(BurstDecayResult& result, const float* samples, int count, float sampleRate, float fLow,
                       float fHigh, int numPeriods, int stepsPerPeriod, int resolution, int frequenciesPerOctave,
                       bool useFrComp, BurstProgress* progress);

// The part of a record an analysis works on: from the cursor to the marker, or to the last
// sample when there is none (marker < 0), starting at the lower of the two, both ends
// included. `gated` when a marker bounds it.
struct AnalysedStretch {
    int start = 0;
    int count = 0;
    bool gated = false;
};
AnalysedStretch SelectAnalysedStretch(int sampleCount, int cursor, int marker);
