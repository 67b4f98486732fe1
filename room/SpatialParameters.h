// room/SpatialParameters.h — the spatial room-acoustic parameters of a response pair, per
// octave band and wide band: IACC (early, late, whole) of a binaural pair and LF / LFC of an
// omnidirectional and a figure-of-eight response (no wx).
#pragma once

#include "core/PirHeader.h"

inline constexpr int kSpatialBandCount = 8;
// Band 0 is the unfiltered response; the others are octave bands.
inline constexpr double kSpatialBandCentres[kSpatialBandCount] = {0, 125, 250, 500, 1000, 2000, 4000, 8000};

// A ratio whose energy sum was 0 (a silent band or window) has no value: it is stored as NaN
// and shown as "-".
bool SpatialValueDefined(double value);

// The two responses of a pair; the caller keeps both alive while a calculator runs.
class CSpatialParameters {
public:
    virtual ~CSpatialParameters() = default;

    void SetResponses(const float* first, const PirHeader& firstHeader, const float* second,
                      const PirHeader& secondHeader);

    // All bands, or a message with every result left as it was; true when computed.
    virtual bool Compute() = 0;
    // One band from sample `start`, with two caller-owned work buffers.
    virtual void ComputeBand(int band, int start, float* work1, float* work2) = 0;

protected:
    // Copies both responses into the work buffers, pads them with zeros to n and filters
    // every band but the wide one, each with its own header's sampling rate.
    void FilterBandPair(int band, float* work1, float* work2, int n) const;

    const float* first_ = nullptr;
    const float* second_ = nullptr;
    PirHeader firstHeader_{};
    PirHeader secondHeader_{};
};

// IACC_A over the whole response, IACC_E over the first 80 ms and IACC_L from 80 ms on,
// each the largest |normalised cross-correlation| over lags of -1 .. +1 ms.
class CIaccData : public CSpatialParameters {
public:
    CIaccData();
    bool Compute() override;
    void ComputeBand(int band, int start, float* work1, float* work2) override;

    double IaccA[kSpatialBandCount] = {};
    double IaccE[kSpatialBandCount] = {};
    double IaccL[kSpatialBandCount] = {};
    double EarlyLimit = 0.08; // s
    double LateLimit = 0.5;   // s

private:
    // The work length (a power of two) and the correlation scratch of the Compute that
    // runs; empty outside it.
    int workLength_ = 0;
    float* correlation_ = nullptr;
};

// LF = energy of the figure-of-eight response from 5 to 80 ms over that of the
// omnidirectional response from 0 to 80 ms; LFC uses |omni x figure-of-eight| instead.
class CLFData : public CSpatialParameters {
public:
    bool Compute() override;
    void ComputeBand(int band, int start, float* work1, float* work2) override;

    double LF[kSpatialBandCount] = {};
    double LFC[kSpatialBandCount] = {};
    double WindowStart = 0.005; // s
    double WindowEnd = 0.08;    // s
};

// Where the response x[0 .. n-1] ends: the start of its quietest 40 ms block (16 to 256
// blocks) after the loudest one.
int FindResponseEnd(const float* x, int n, double fs);

// The largest |c| over lags -lags .. lags-1 of a circular correlation c of length n,
// divided by sqrt(e1 e2); NaN when that product is 0.
double NormalisedCorrelationPeak(const float* c, int n, int lags, double e1, double e2);
