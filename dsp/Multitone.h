// dsp/Multitone.h — the multitone excitation (sines on FFT bins of the sequence length), the
// dynamic-intermodulation test signal, and the multitone's output filter curve.
#pragma once

#include <string>
#include <vector>

#include "dsp/CurveLevels.h"

struct GeneratorSettings;

// Builds the multitone of setup->MultitoneType into setup->OutputBuffer (SequenceLength
// samples) at the generator amplitude, and fills the record's tone count and list. `work`
// holds SequenceLength floats of spectrum (the program passes its generator work buffer).
// Returns 1, or 0 when the DIM signal (type 4) cannot be built.
int GenerateMultitone(GeneratorSettings* setup, float* work);
// The DIM test signal: a 15 kHz sine and a band-limited 3.18 kHz square wave; its largest
// sample equals the record's level. Below 32 kHz it cannot be built: a message, and 0.
int GenerateDimSignal(GeneratorSettings* setup, float* work);

// Natural cubic spline: a slope above 9.9e29 at an end gives a natural end, otherwise the
// first derivative there is clamped. y2 receives the second derivatives (n values).
void SplineSetup(const float* x, const float* y, int n, float slope0, float slopeN, float* y2);
float SplineEval(const float* x, const float* y, const float* y2, int n, float at);

// The largest level, up or down, that a filter curve may give a tone (the presets span
// 24 dB).
inline constexpr float kMaxFilterLevelDb = kMaxCurveLevelDb;

// The output filter curve of the multitone (frequency in Hz, level in dB per point).
class CMultitoneFilter {
public:
    // Reads a curve file; showErrors shows the refusal messages. 1 on success; a failure
    // leaves the curve empty. A level beyond +-kMaxFilterLevelDb, or a number beyond
    // float range, is refused as a lexical error of its line.
    int LoadFromFile(const std::string& path, int showErrors);
    int SetCta2034a();
    int SetIec60268_21();
    void Clear();

    // dB at f: 0 for an empty curve, the end levels outside the points, else the spline,
    // held to +-kMaxFilterLevelDb.
    float GetGainAt(float f);
    void PrepareSpline();
    // n points logarithmically spaced between the first and last point, with their values.
    void MakeLogCurve(int n);
    // Puts the cursor on the first point at or above f (0 below the first point); returns it,
    // or -1 with the cursor left alone when f is above the last point.
    int FindPoint(float f);
    void CursorBack(int step);
    void CursorForward(int step);

    const std::string& Name() const { return name_; }
    int PointCount() const { return int(freq_.size()); }
    float Frequency(int i) const { return freq_[i]; }
    float Level(int i) const { return level_[i]; }
    int Cursor() const { return cursor_; }
    const std::vector<float>& LogCurveFrequencies() const { return logFreq_; }
    const std::vector<float>& LogCurveValues() const { return logValue_; }

private:
    void SetTable(const char* name, const float* freq, const float* level, int n);

    std::string name_;
    std::vector<float> freq_, level_, y2_;
    bool splineReady_ = false;
    int cursor_ = 0;
    std::vector<float> logFreq_, logValue_;
};

// The one process-wide curve.
CMultitoneFilter* GetMultitoneFilter();
