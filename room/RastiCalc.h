// room/RastiCalc.h — the rapid speech transmission index of a response from its 500 Hz and
// 2 kHz octaves, with an optional signal-to-noise correction of each.
#pragma once

#include "room/StiTables.h"

#include <vector>

struct PirHeader;

class CRastiCalc {
public:
    void Setup(const PirHeader& header, const float* samples);
    bool IsSamplingRateOk() const { return fs / 2 > 2820; }
    bool CanCompute() const { return longEnough && IsSamplingRateOk(); }
    // Fills the results unless the response is too short or the rate too low.
    void Compute(bool applySnr);

    float snr500 = 20;  // dB; set by the dialog before a corrected computation
    float snr2k = 20;
    bool noiseFree = false;
    float mtf500[kRasti500Count] = {};
    float mtf2k[kRasti2kCount] = {};
    float ti500 = 0;
    float ti2k = 0;
    float rasti = 0;
    int sampleCount = 0;
    float fs = 0;
    float df = 0;
    bool longEnough = false;  // fs / N below 0.71 Hz

private:
    // Filters the band, fills its modulation values (corrected by `snr` when asked) and
    // returns the sum of their apparent signal-to-noise ratios, each limited to +-15 dB.
    double ComputeBand(float centre, const float* frequencies, int count, float* m, bool applySnr, float snr);

    std::vector<float> work_;
    const float* samples_ = nullptr;
};
