// fr/CsdModel.h — cumulative spectral decay and cumulative STF spectrum in numbers: blocks
// slid along the stretch, windowed, transformed and laid on a linear or logarithmic grid,
// normalised to the table's peak (no wx).
#pragma once

#include <vector>

enum CsdAnalysisKind : int { kCsdDecay = 0, kCsdStf = 1 };

// What the computation takes from the settings and the launching command.
struct CsdParams {
    int maxSlices = 60;
    int shift = 2;
    int fftLength = 256;
    float riseTimeMs = 0.2f;
    float maxFrequency = 20000;
    bool logFrAxis = true;
    bool smooth = false;
    int smoothingRes = 3;
    bool useFrComp = false;
    int analysisKind = kCsdDecay;
    float sampleRate = 48000;
    const float* samples = nullptr;  // not owned
    int sampleCount = 0;
};

class CsdModel {
public:
    explicit CsdModel(const CsdParams& params);

    // Fills the grid, the window and every row, then normalises to the largest level.
    void Compute();
    // One row on the logarithmic grid from N/2 bin powers: a spline over four bins while the
    // grid is finer than two bins, band means of the bins further up.
    void MapToLogGrid(const float* power, float* row, bool interpolateDb) const;
    // Means over the points within half a 1/r-octave band around each point.
    void SmoothLogSpectrum(float* row) const;

    int BinCount() const { return nbins_; }
    float BinWidth() const { return df_; }
    float TopFrequency() const { return static_cast<float>(nbins_) * df_; }
    float TimeSpanMs() const;
    // Samples in each rising or falling edge of the decay window.
    int EdgeLength() const;
    const std::vector<float>& Frequencies() const { return frequencies_; }
    const std::vector<float>& Window() const { return window_; }
    int SliceCount() const { return params_.maxSlices; }
    const float* Row(int slice) const { return levels_.data() + static_cast<std::size_t>(slice) * (nbins_ + 1); }

private:
    void MakeGrid();
    void MakeWindow();

    CsdParams params_;
    float df_ = 0;
    int nbins_ = 0;
    std::vector<float> frequencies_;
    std::vector<float> levels_;
    std::vector<float> work_;
    std::vector<float> window_;
};
