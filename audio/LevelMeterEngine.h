// audio/LevelMeterEngine.h — the one engine of every live level meter: whole 100 ms blocks
// from the recording rings, DC blocker, frequency weighting, octave or third-octave bands
// (the low ones behind half-band decimators on request), the time-weighted averagers of
// each band, and levels in dB SPL or dBV. Headless; each meter configures it.
#pragma once

#include "dsp/Averager.h"
#include "dsp/BandFilters.h"
#include "dsp/FrequencyWeighting.h"
#include "dsp/HalfBandDecimator.h"

#include <array>
#include <vector>

class CSampleRing;
struct DeviceSettings;

// The four time weightings an averager of a band can run: linear integration over the
// configured time (Leq when it is 0), Slow (1 s), Fast (125 ms) and Impulse.
enum class MeterTimeWeighting { Linear = 0, Slow = 1, Fast = 2, Impulse = 3 };
inline constexpr int kMeterTimeWeightings = 4;

enum class MeterLevelUnit { Spl, Volts };

struct LevelMeterConfig {
    int sampleRate = 48000;
    // 1: the one channel of a microphone meter (its ring chosen at each block); 2: both
    // rings, as the two-channel meter reads them.
    int channels = 1;
    bool dcBlocker = true;  // y = x - x1 + (1 - 10 pi / fs) y1, a 5 Hz high-pass
    // Wideband weighting 'A' or 'C'; any other letter is Z (no weighting).
    int weighting = 'A';
    int bandsPerOctave = 1;           // 1 octave, 3 third-octave
    std::vector<double> bandCentres;  // none: no bands
    // Half-band decimation stages a band may sit behind: a band runs at fs / 2^s for the
    // largest s up to this whose rate keeps its upper edge below a fifth of that rate.
    int decimationStages = 0;
    // When positive, in place of that rule: every band whose centre lies below this runs one
    // stage down, the bands from it up at the input rate.
    double fullRateFrom = 0;
    int decimatorOrder = 4;  // of the half-band decimators, coefficient set 0
    // The averagers run for every band and the wideband level, by time weighting.
    std::array<bool, kMeterTimeWeightings> weightings{true, false, false, false};
    double integrationTime = 0;  // s, of the linear averagers; 0 integrates without end
};

// 10 log10(mean square) + offset; a mean square of 0 (or less) gives -200 dB.
double MeterLevel(double meanSquare, double offset);
// The calibration offset of an input channel (0 left, else right), in single precision:
// dB SPL 20 log10(F / G) - 20 log10(S * 0.00002), or dBV 20 log10(F / G / 1000), with F the
// channel's full-scale input in mV, G its external gain and S the microphone sensitivity.
float MeterCalibrationOffset(const DeviceSettings& device, int channel, MeterLevelUnit unit);

class CLevelMeterEngine {
public:
    // Designs the filters and sets the averagers' coefficients for the rate, then clears
    // every state. Allocates; call it when a measurement starts, not per block.
    void Configure(const LevelMeterConfig& config);
    // Clears the DC blockers, filters, decimators and averagers; the design stays.
    void Reset();
    const LevelMeterConfig& Config() const { return config_; }

    // fs / 10: a block is 100 ms.
    int BlockSize() const { return config_.sampleRate / 10; }

    struct BlockRead {
        bool processed = false;  // a whole block waited and went through
        bool shortRead = false;  // fewer samples came out of a ring than it said were waiting
    };
    // Processes one block when a whole one waits in the ring of each channel in use: the
    // ring of `inputChannel` (0 left, else right) for a one-channel meter, both otherwise.
    BlockRead ReadBlock(CSampleRing& left, CSampleRing& right, int inputChannel);
    // Passes n samples of one channel through the chain into its averagers.
    void ProcessBlock(int channel, const float* samples, int n);

    int BandCount() const { return int(config_.bandCentres.size()); }
    // Samples a second that feed band `band`'s averagers (the rate after its decimation).
    double BandRate(int band) const;
    int BandStage(int band) const { return bands_[std::size_t(band)].stage; }

    double BandMeanSquare(int channel, int band, MeterTimeWeighting weighting) const;
    double WidebandMeanSquare(int channel, MeterTimeWeighting weighting) const;
    double BandLevel(int channel, int band, MeterTimeWeighting weighting, double offset) const {
        return MeterLevel(BandMeanSquare(channel, band, weighting), offset);
    }
    double WidebandLevel(int channel, MeterTimeWeighting weighting, double offset) const {
        return MeterLevel(WidebandMeanSquare(channel, weighting), offset);
    }
    // The largest magnitude of the weighted wideband signal in the last block.
    float WidebandPeak(int channel) const { return channels_[std::size_t(channel)].peak; }
    // Blocks processed since the last Configure or Reset.
    int BlockCount() const { return blockCount_; }
    // The samples of the last block read from a ring, as they came in (for a meter whose
    // own chain runs beside or instead of the engine's filters).
    const float* BlockSamples() const { return block_.data(); }

private:
    // The four averagers of one band or of the wideband level, and the ones in use.
    struct AveragerSet {
        LinAverager linear;
        ExpAverager slow;
        ExpAverager fast;
        ImpulseAverager impulse;
        Averager* active[kMeterTimeWeightings] = {};
        int activeCount = 0;
        void Setup(const LevelMeterConfig& config, double rate);
        void Add(double square) {
            for (int i = 0; i < activeCount; ++i) active[i]->Add(square);
        }
        void AddAll(const double* squares, int n) {
            for (int i = 0; i < activeCount; ++i) active[i]->AddAll(squares, n);
        }
        void Reset();
        double Mean(MeterTimeWeighting weighting) const;
    };
    struct ChannelState {
        double x1 = 0, y1 = 0;  // DC blocker
        CWeightingFilter weighting;
        std::vector<CHalfBandDecimator> decimators;  // one a stage
        std::vector<CBandFilter> filters;
        std::vector<AveragerSet> bands;
        AveragerSet wideband;
        float peak = 0;
    };
    struct BandPlan {
        int stage = 0;
    };

    LevelMeterConfig config_;
    double dcCoefficient_ = 0;
    bool weighted_ = false;
    std::vector<BandPlan> bands_;
    std::vector<ChannelState> channels_;
    std::vector<float> block_;
    // Band samples per stage of the block in progress (stage 0 is the input rate).
    std::vector<std::vector<float>> stageSamples_;
    std::vector<double> bandSquares_;  // one band's squared samples of the block in progress
    std::vector<std::vector<int>> decimatorPhase_;  // per channel, per stage
    std::vector<int> stageCounts_;                  // samples of each stage in the block
    int blockCount_ = 0;
};
