// fr/FrDistAnalysis.h — the frequency response with harmonic distortion of a logarithmic-sweep
// response: the four rectangular gates (fundamental, 2nd, 3rd, 4th harmonic), their spectra on
// a 720-point logarithmic grid, the fractional-octave smoothing that reads harmonic k at k·f,
// and the levels in dB (no wx).
#pragma once

#include <vector>

struct FrDistParams;
struct PirHeader;
class CFrCompData;

inline constexpr int kFrDistGridCount = 720;

// The grid of an analysis at resolution df for a rate fs and 1/ns-octave smoothing: from
// df·2^(1/(4 ns)), at least 0.5 Hz, to (fs/2)·2^(-1/(4 ns)), equal ratios.
std::vector<float> MakeFrDistGrid(float df, float fs, int ns);

// The number of leading grid points below `limit` (the grid ascends).
int CountGridPointsBelow(const std::vector<float>& grid, float limit);

// Maps a power spectrum (bins 0 .. n/2, bin i at i·df) onto the grid: Akima interpolation
// over four bins (never bin 0) while the grid is denser than two bins, in dB when `inDb`;
// above that, the mean power of the bins within each point's band (geometric midpoints to
// its neighbours; the last point's band as wide above as below).
void MapToFrequencyGrid(const float* power, int fftLength, float df, const std::vector<float>& grid, float* curve,
                        bool inDb);

// Smooths the first `count` points of a curve of powers with 1/ns-octave band-filter weights.
// For harmonic order k >= 2 the band of point i is centred on the first grid point at or
// above k·g[i], so harmonic k is read at k times the fundamental's frequency. Outputs are
// floored at 1e-30.
void SmoothBands(const std::vector<float>& grid, int count, float* curve, int harmonic, int ns);

// The dB added to 10·log10(power): 20·log10(N) for the 1/N scaling of the transform, the
// sound-pressure unit (0 re 20 uPa/V, 1 re 20 uPa/2.83 V, 2 re 1 Pa/V) when calibrated with
// sensitivity s V/Pa, and the level offset.
float FrDistReferenceLevel(int fftLength, bool calibrated, float sensitivity, int unit, float levelOffset);

// The relative level of a harmonic in dB and as a percentage of the fundamental.
inline float HarmonicRelativeDb(float harmonicDb, float fundamentalDb) { return harmonicDb - fundamentalDb; }
float HarmonicPercent(float harmonicDb, float fundamentalDb);

// The grid and the four curves in dB (1 the fundamental's magnitude, 2 .. 4 the harmonics'
// levels) with the number of leading points on which each exists.
struct FrDistCurves {
    std::vector<float> grid;
    std::vector<float> level[4];
    int count[4] = {0, 0, 0, 0};

    int Points() const { return static_cast<int>(grid.size()); }
    const std::vector<float>& Curve(int k) const { return level[k - 1]; }
    int HarmonicCount(int k) const { return count[k - 1]; }
};

class FrDistAnalysis {
public:
    // The four gates of N samples from the starts in `params` (FFT length WindowLength), each
    // transformed; then the grid and the harmonic counts. Gates reaching outside the record
    // read zeros there. False (and no data) when the FFT length is not a power of two.
    bool SetData(const PirHeader& header, const float* samples, int sampleCount, const FrDistParams& params, int ns);
    // Maps, smooths and converts the four curves; with `micComp` (its use flag already
    // checked by the caller) subtracts the microphone curve, for harmonic k at k·f.
    void ComputeCurves(CFrCompData* micComp);

    bool HasData() const { return fftLength_ > 0; }
    int FftLength() const { return fftLength_; }
    float SampleRate() const { return sampleRate_; }
    float Resolution() const { return df_; }
    bool Calibrated() const { return calibrated_; }
    float TimeBandwidthLimit() const { return timeBandwidthLimit_; }

    const FrDistCurves& Curves() const { return curves_; }
    const std::vector<float>& Grid() const { return curves_.grid; }
    int GridCount() const { return curves_.Points(); }
    const std::vector<float>& Curve(int k) const { return curves_.Curve(k); }
    int HarmonicCount(int k) const { return curves_.HarmonicCount(k); }

    int Smoothing() const { return smoothing_; }
    void SetSmoothing(int ns) { smoothing_ = ns; recompute_ = true; }
    int Unit() const { return unit_; }
    void SetUnit(int unit) { unit_ = unit; recompute_ = true; }
    float LevelOffset() const { return levelOffset_; }
    void AddLevelOffset(float db) { levelOffset_ += db; recompute_ = true; }
    bool NeedsRecompute() const { return recompute_; }
    void RequestRecompute() { recompute_ = true; }

private:
    int fftLength_ = 0;
    float sampleRate_ = 0;
    float df_ = 0;
    bool calibrated_ = false;
    float sensitivity_ = 1;
    std::vector<float> spectra_[4];
    FrDistCurves curves_;
    int smoothing_ = 3;
    int unit_ = 0;
    float levelOffset_ = 0;
    float timeBandwidthLimit_ = 0;
    bool recompute_ = false;
};
