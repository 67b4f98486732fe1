// room/StiCalc.h — the speech transmission index of an impulse response by the indirect
// method, in its full form (STI) and its condensed forms STIPA and STITEL: band filtering,
// modulation transfer, noise and masking corrections and the band-weighted index.
#pragma once

#include "room/StiTables.h"

#include <vector>

struct PirHeader;

// Setup and the per-band steps that STI, STIPA and STITEL share.
class CStiCalcBase {
public:
    virtual ~CStiCalcBase() = default;

    // Takes rate, length, averages, excitation and speech spectrum from the header and
    // keeps the samples (not owned, at least NumSamples of them).
    void Setup(const PirHeader& header, const float* samples);
    // The top band kept, times 1.41, lies below half the rate.
    bool IsSamplingRateOk() const;
    // Fills the results; leaves them as they were unless the response is long enough and
    // the rate is high enough.
    virtual void Compute(bool applySnr, bool applyMasking) = 0;
    bool CanCompute() const { return longEnough && IsSamplingRateOk(); }

    int bandCount = 7;        // 6 when the 8 kHz band is dropped
    int modulationCount = 0;
    int speechType = 0;       // 0 male 2011, 1 female 2011, 2 male 2020
    int excitationType = 0;
    bool noiseFree = false;   // logarithmic sweep, or more than one average
    int sampleCount = 0;
    float fs = 0;
    float df = 0;             // fs / N
    bool longEnough = false;  // fs / N below the lowest modulation frequency

protected:
    explicit CStiCalcBase(int modulations, int filterOrder, float lowestModulation)
        : modulationCount(modulations), filterOrder_(filterOrder), lowestModulation_(lowestModulation) {}
    // Copies the response into the work buffer and band-filters it at band k's centre.
    void FilterBand(int band);
    float ModulationAt(float fm) const;
    // The noise correction (before) and the masking and reception-threshold correction.
    void Correct(int band, float* m, int count, bool applySnr, bool applyMasking) const;
    // Mean transmission index of the band's modulation values, summed in double precision.
    static float OctaveTi(const float* m, int count);

    std::vector<float> work_;
    const float* samples_ = nullptr;

private:
    int filterOrder_;
    float lowestModulation_;
};

class CStiCalc : public CStiCalcBase {
public:
    CStiCalc() : CStiCalcBase(kStiModulationCount, 5, 0.63f) {}
    void Compute(bool applySnr, bool applyMasking) override;

    float mtf[7][kStiModulationCount] = {};
    float octaveTi[7] = {};
    float stiMale = 0;
    float stiFemale = 0;
};

class CStipaCalc : public CStiCalcBase {
public:
    CStipaCalc() : CStiCalcBase(2, 4, 0.63f) {}
    void Compute(bool applySnr, bool applyMasking) override;

    float mtf1[7] = {};
    float mtf2[7] = {};
    float octaveTi[7] = {};
    float stipa = 0;  // male weights only
};

class CStitelCalc : public CStiCalcBase {
public:
    CStitelCalc() : CStiCalcBase(1, 4, 0.63f) {}
    void Compute(bool applySnr, bool applyMasking) override;

    float mtf[7] = {};
    float octaveTi[7] = {};
    float stitelMale = 0;
    float stitelFemale = 0;
};
