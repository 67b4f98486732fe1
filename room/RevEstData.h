// room/RevEstData.h — ISO 3382 parameters of one response in every band of one band plan.
#pragma once

#include <string>

struct PirHeader;

// The time-reversed pass's rule: `second` replaces `time`, together with its correlation
// `secondR`, only when it is positive and smaller. A failed fit gives 0, and a failed fit is
// no shorter decay: the first pass's valid time stays.
void TakeShorterDecayTime(double second, double secondR, double& time, double& r);

class CRevEstData {
public:
    static constexpr int kMaxBands = 23;

    CRevEstData();

    void Clear();
    // Any bandsPerOctave other than 1 selects a third-octave plan.
    void SetBandMode(int bandsPerOctave, int extended);
    // Every band the sampling rate allows (bands whose upper edge passes fs/2 are dropped), then the ratios.
    // When the work buffer cannot be had: "Memory allocation failed!", false, and the record unchanged.
    bool ComputeAllBands(const float* response, const PirHeader& header);
    void ComputeBand(int band, float* work, const PirHeader& header, const float* response);
    void ComputeBassRatio();
    void ComputeTrebleRatio();

    int nBands = 0;
    int bandsPerOctave = 3;
    int noiseMethod = 0;
    int extendedRange = 1;
    int showWideband = 0;
    int valid[kMaxBands] = {};
    double freq[kMaxBands] = {};
    double tUser[kMaxBands] = {};
    double rUser[kMaxBands] = {};
    double t30[kMaxBands] = {};
    double rT30[kMaxBands] = {};
    double t20[kMaxBands] = {};
    double rT20[kMaxBands] = {};
    double edt[kMaxBands] = {};
    double c80[kMaxBands] = {};
    double c50[kMaxBands] = {};
    double d50[kMaxBands] = {};
    double ts[kMaxBands] = {};
    double userRange = 10.0;
    double bassRatio = 0.0;
    double trebleRatio = 0.0;
    int overlayShown = 1;
    int colorIndex = 0;
    std::string name;
};
