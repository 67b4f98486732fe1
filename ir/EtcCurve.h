// ir/EtcCurve.h — the energy-time curve: the envelope of a record in dB, its overlay, its
// text and CSV exports and what its graph shows, in numbers (no wx).
#pragma once

#include "ir/RecordGraphModel.h"

#include <string>
#include <vector>

// Envelope windows, as stored in "PirAnalysisEtcWindow".
enum EtcWindowType { kEtcUniform = 0, kEtcHalfHann = 1, kEtcSpeech = 2, kEtcCausal = 3 };

inline constexpr int kEtcMaxSamples = 524288;

// Transform length of the frequency-domain envelope: the power of two at or above
// min(n, 524,288), at least 2.
int EtcTransformLength(int n);
// The bin of 300 Hz at transform length N: below it the "Speech" window fades in.
int EtcSpeechCutoffBin(int sampleRate, int transformLength);
// Weight of bin k (1 .. N/2 - 1) of the analytic signal for window types 0 .. 2.
float EtcBinWeight(int type, int k, int transformLength, int speechCutoffBin);

// Writes n values into `envelope`: 10 log10 of |analytic signal|^2 of x, relative to its
// largest value (so the maximum is 0 dB). Types 0 .. 2 form the analytic signal in the
// frequency domain with the bin weights above (DC and half the sample rate removed),
// floored at -200 dB; type 3 uses the 61-tap Hilbert transformer in the time domain,
// floored at -240 dB. The transforms run in the process-wide capture buffers, so no
// transform-sized array is allocated; without those buffers (tools, tests) the work
// arrays are allocated here.
void ComputeEtc(const float* samples, float* envelope, int count, int windowType, int sampleRate);
// The same in caller-given work arrays of EtcTransformLength(count) floats each.
void ComputeEtcInBuffers(const float* samples, float* envelope, int count, int windowType, int sampleRate,
                         float* work1, float* work2);

// The process-wide envelope kept as overlay.
struct EtcOverlayTag;
using EtcOverlay = ProcessOverlay<EtcOverlayTag>;

// The lines of the "envelope" exports (no line ends): a text file, or CSV lines before the
// decimal-separator localisation.
std::vector<std::string> EtcExportLines(const float* envelope, int count, int sampleRate, bool csv);

// What the energy-time-curve graph shows: the envelope (owned) against time, the vertical
// axis from -range to 0 dB, the overlay, the dB read-out and the keys of its own.
class EtcGraphModel : public RecordGraphModel {
public:
    EtcGraphModel();

    // Computes the envelope of `count` samples (at most 524,288) with the window type,
    // sets the title by the record kind and resets view and cursor; zoom from the stored
    // ETC samples per pixel and pixels per sample.
    void SetRecord(const float* samples, int count, int sampleRate, int recordKind, int windowType,
                   int storedSamplesPerPixel, int storedPixelsPerSample);
    const std::vector<float>& Envelope() const { return envelope_; }

    float RangeDb() const { return rangeDb_; }
    void SetRangeDb(float range) { rangeDb_ = range > 0 ? range : 70.0f; }

    // The curve as plot offsets (x from the left edge, y from the top): every column
    // x = 0, p, 2p ... below the plot width holds the largest value of its s samples,
    // clamped to the axis range.
    void BuildEnvelopeCurve(std::vector<IntPoint>& points) const;
    // The overlay drawn the same way, up to the shorter of the two; empty when there is
    // no overlay or it was taken at another sampling rate.
    void BuildOverlayCurve(std::vector<IntPoint>& points) const;
    bool OverlayDrawable() const;
    // Pixel offset from the plot top of a level in dB, clamped to the plot.
    int LevelY(float db) const;

    std::vector<AxisTick> YAxisTicks() const override;
    std::string TitleText() const override { return Title; }
    std::string CursorReadout() const override;
    std::string GateReadout() const override;
    void SetGateInMetres(bool on, double soundSpeed) {
        gateInMetres_ = on;
        soundSpeed_ = soundSpeed;
    }

private:
    void BuildColumns(const float* data, int count, std::vector<IntPoint>& points) const;

    std::vector<float> envelope_;
    float rangeDb_ = 70.0f;
    bool gateInMetres_ = false;
    double soundSpeed_ = 344;
};
