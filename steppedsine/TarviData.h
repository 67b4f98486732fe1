// steppedsine/TarviData.h — one stepped-sine result: per frequency step the level and phase
// of the fundamental and the levels of the harmonics and of the THD, with a small header.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

inline constexpr int kTarviMaxPoints = 1023;
inline constexpr int kTarviArraySize = 1024;

// A plain record with value semantics: copying copies every array in full.
struct TarviData {
    std::int32_t count = 0;
    std::int32_t nD2 = 0;  // leading points with a 2nd-harmonic level; also the THD values
    std::int32_t nD3 = 0;
    std::int32_t nD4 = 0;
    std::int32_t nD5 = 0;
    std::int32_t nD6plus = 0;
    std::int32_t numChannels = 2;  // 1 single-channel level, 2 response against reference
    std::int32_t resolution = 12;  // N of the 1/N-octave step
    std::int32_t smoothing = 0;    // k of the 1/k-octave smoothing, 0 unsmoothed
    std::int32_t cursor = 0;
    std::int32_t micPosition = 0;  // 0 no microphone, 1 on the reference, 2 on the response
    float micSensitivity = 0.01f;  // V/Pa
    std::int32_t frCompState = 0;  // 1 compensated, 0 not, -1 not recorded
    std::int32_t visible = 1;      // as an overlay
    std::string name;              // file name without folder
    std::int32_t colorIndex = 0;   // as an overlay, 0..14

    float frequency[kTarviArraySize] = {};
    float magnitude[kTarviArraySize] = {};
    float phase[kTarviArraySize] = {};
    float thd[kTarviArraySize] = {};
    float d2[kTarviArraySize] = {};
    float d3[kTarviArraySize] = {};
    float d4[kTarviArraySize] = {};
    float d5[kTarviArraySize] = {};
    float d6plus[kTarviArraySize] = {};
    float thdPercent[kTarviArraySize] = {};
    float d2Percent[kTarviArraySize] = {};
    float d3Percent[kTarviArraySize] = {};
    float d4Percent[kTarviArraySize] = {};
    float d5Percent[kTarviArraySize] = {};
    float d6plusPercent[kTarviArraySize] = {};
    float maxPercent = 0;
    float minPercent = 0;

    // Each returns 1 when done and 0 when refused (nothing changed).
    int AddPoint(float f, float magnitudeDb, float phaseDeg);
    // The newest point's level; the harmonic setters also set their count to `count`.
    int SetD2(float db);
    int SetD3(float db);
    int SetD4(float db);
    int SetD5(float db);
    int SetD6Plus(float db);
    int SetThd(float db);
    void ComputePercentDistortion();
    int CutAboveCursor();
    int CutBelowCursor();
    void MoveCursorLeft(int n);
    void MoveCursorRight(int n);
    // Adds offsetDb to every level of every point, through OffsetLevels.
    int ShiftLevel(float offsetDb, int alsoDistortion);
    // Adds offsetAt(i) dB to the levels of point i: the fundamental's and, with
    // `alsoDistortion`, the THD and each harmonic level the point has. A level at the -200 dB
    // floor marks a step that rose above no noise and stays there; a level moved below the
    // floor is held at it. Refused (0, nothing changed) when a moved level would rise above
    // the +200 dB that every reader of a record takes (or is no number), so the record saved
    // can be read back.
    int OffsetLevels(const std::function<float(int)>& offsetAt, bool alsoDistortion);
    // The new cursor index, or -1 (cursor unchanged) above the last point or without points.
    int SetCursorAtFrequency(float f);
    int SmoothMagnitude(int k);

    // The harmonic arrays in the order 2, 3, 4, 5, 6+ with their counts.
    float* Harmonic(int i);
    const float* Harmonic(int i) const;
    std::int32_t& HarmonicCount(int i);
    std::int32_t HarmonicCount(int i) const;
};

// The offset added to a record's magnitudes when they are shown or exported in pressure
// units: only a microphone on the response channel has one. Units 0 dB re 20 uPa/V,
// 1 dB re 20 uPa/2.83V, 2 dB re 1 Pa/V; a single-channel level record has no 2.83 V term.
float LevelOffset(const TarviData& record, int units);
