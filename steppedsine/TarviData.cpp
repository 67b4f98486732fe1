// steppedsine/TarviData.cpp — the result record's point, cursor and level operations.
#include "steppedsine/TarviData.h"

#include "core/LevelLimits.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps one measurement in parallel arrays where index i is the same frequency step throughout.
// AddPoint has to come first for a step, because the level setters write to the newest point, and
// each harmonic setter then raises its own count to match. Cuts, level offsets and smoothing
// rework the arrays in place and return 0 when they refuse. The percent values are worked out from
// the levels as they stand when ComputePercentDistortion runs, so they do not follow later edits
// by themselves.
int SetNewest(TarviData& r, float* values, std::int32_t* count, float db) {
    if (r.count > kTarviMaxPoints - 1 || r.count < 1)
        return 0;
    values[r.count - 1] = db;
    if (count)
        *count = r.count;
    return 1;
}

// Every level an edit moves, with the index of its point.
template <typename F>
void ForEachMovedLevel(TarviData& r, bool alsoDistortion, F f) {
    for (int i = 0; i < r.count; ++i)
        f(r.magnitude[i], i);
    if (!alsoDistortion)
        return;
    for (int i = 0; i < r.nD2; ++i)
        f(r.thd[i], i);
    for (int h = 0; h < 5; ++h)
        for (int i = 0; i < r.HarmonicCount(h); ++i)
            f(r.Harmonic(h)[i], i);
}

// A level at the floor marks a step that rose above no noise and stays there; a level that
// an edit takes below the floor is held at it, as a measurement writes a vanished level.
float MovedLevel(float db, float offsetDb) {
    // Without this test a positive offset would lift a floor marker and make it look like a
    // measured level.
    if (db <= -kLevelLimitDb)
        return db;
    // For example, -195 dB moved by -10 gives -205 and is held at -200, so a later +10 yields -190
    // and not the original -195.
    const float moved = db + offsetDb;
    return moved < -kLevelLimitDb ? static_cast<float>(-kLevelLimitDb) : moved;
}

}  // namespace

float* TarviData::Harmonic(int i) {
    float* arrays[5] = {d2, d3, d4, d5, d6plus};
    return arrays[i];
}
const float* TarviData::Harmonic(int i) const { return const_cast<TarviData*>(this)->Harmonic(i); }
std::int32_t& TarviData::HarmonicCount(int i) {
    std::int32_t* counts[5] = {&nD2, &nD3, &nD4, &nD5, &nD6plus};
    return *counts[i];
}
std::int32_t TarviData::HarmonicCount(int i) const { return const_cast<TarviData*>(this)->HarmonicCount(i); }

int TarviData::AddPoint(float f, float magnitudeDb, float phaseDeg) {
    if (count >= kTarviMaxPoints)
        return 0;
    frequency[count] = f;
    magnitude[count] = magnitudeDb;
    phase[count] = phaseDeg;
    ++count;
    return 1;
}

int TarviData::SetD2(float db) { return SetNewest(*this, d2, &nD2, db); }
int TarviData::SetD3(float db) { return SetNewest(*this, d3, &nD3, db); }
int TarviData::SetD4(float db) { return SetNewest(*this, d4, &nD4, db); }
int TarviData::SetD5(float db) { return SetNewest(*this, d5, &nD5, db); }
int TarviData::SetD6Plus(float db) { return SetNewest(*this, d6plus, &nD6plus, db); }
int TarviData::SetThd(float db) { return SetNewest(*this, thd, nullptr, db); }

void TarviData::ComputePercentDistortion() {
    // The extremes start at the opposite ends so that the first value replaces both; with no
    // distortion points they stay at 0 and 100.
    maxPercent = 0;
    minPercent = 100;
    float* percents[5] = {d2Percent, d3Percent, d4Percent, d5Percent, d6plusPercent};
    auto percent = [&](float level, int i) {
        // The level is taken relative to the fundamental of the same point: 60 dB under a
        // fundamental of 100 dB is -40 dB, which is 1 %.
        const float p = static_cast<float>(100 * std::pow(10.0, (level - magnitude[i]) / 20.0));
        maxPercent = std::max(maxPercent, p);
        minPercent = std::min(minPercent, p);
        return p;
    };
    for (int i = 0; i < nD2; ++i) {
        thdPercent[i] = percent(thd[i], i);
        for (int h = 0; h < 5; ++h)
            if (i < HarmonicCount(h))
                percents[h][i] = percent(Harmonic(h)[i], i);
    }
}

int TarviData::CutAboveCursor() {
    if (count == 0 || cursor >= count - 1)
        return 0;
    // The cursor's own point is kept: with 10 points and the cursor at 4, points 0 to 4 remain.
    count = cursor + 1;
    for (int h = 0; h < 5; ++h)
        HarmonicCount(h) = std::min(HarmonicCount(h), cursor + 1);
    return 1;
}

int TarviData::CutBelowCursor() {
    if (count == 0 || cursor <= 0)
        return 0;
    const int c = cursor;
    // With 10 points and the cursor at 4, 6 remain; a harmonic that had only 3 values drops to 0.
    count = std::max(0, count - c);
    for (int h = 0; h < 5; ++h)
        HarmonicCount(h) = std::max(0, HarmonicCount(h) - c);
    // Copying upwards in place works because the source i + c lies ahead of the target, so no
    // value is overwritten before it is read. The counts are already reduced here, which keeps i +
    // c inside the old ones.
    for (int i = 0; i < count; ++i) {
        frequency[i] = frequency[i + c];
        magnitude[i] = magnitude[i + c];
        phase[i] = phase[i + c];
        if (i < nD2)
            thd[i] = thd[i + c];
        for (int h = 0; h < 5; ++h)
            if (i < HarmonicCount(h))
                Harmonic(h)[i] = Harmonic(h)[i + c];
    }
    cursor = 0;
    return 1;
}

void TarviData::MoveCursorLeft(int n) {
    if (count > 0)
        cursor = std::clamp(cursor - n, 0, count - 1);
}

void TarviData::MoveCursorRight(int n) {
    if (count > 0)
        cursor = std::clamp(cursor + n, 0, count - 1);
}

int TarviData::ShiftLevel(float offsetDb, int alsoDistortion) {
    if (count == 0 || offsetDb == 0)
        return 0;
    return OffsetLevels([offsetDb](int) { return offsetDb; }, alsoDistortion != 0);
}

int TarviData::OffsetLevels(const std::function<float(int)>& offsetAt, bool alsoDistortion) {
    bool usable = true;
    // A first pass only tests every moved level, so that a refusal leaves no half-moved record.
    // offsetAt is therefore called again in the second pass and must give the same answer for the
    // same index.
    ForEachMovedLevel(*this, alsoDistortion,
                      [&](float& db, int i) { usable = usable && UsableLevel(MovedLevel(db, offsetAt(i))); });
    if (!usable)
        return 0;
    ForEachMovedLevel(*this, alsoDistortion, [&](float& db, int i) { db = MovedLevel(db, offsetAt(i)); });
    return 1;
}

int TarviData::SetCursorAtFrequency(float f) {
    if (count == 0)
        return -1;
    if (f < frequency[0]) {
        cursor = 0;
        return 0;
    }
    // Picks the first point at or above f, not the nearest: with points at 100 and 200 Hz, 110 Hz
    // selects 200. This relies on ascending frequencies.
    for (int i = 0; i < count; ++i)
        if (f <= frequency[i]) {
            cursor = i;
            return i;
        }
    return -1;
}

int TarviData::SmoothMagnitude(int k) {
    if (count == 0 || k < 1 || k > 3)
        return 0;
    smoothing = k;
    // A resolution from a damaged file must not turn the window inside out.
    const int half = std::max(0, resolution / k / 2);
    // Results go to a separate buffer because each window still needs the unsmoothed neighbours.
    float smoothed[kTarviArraySize];
    for (int j = 0; j < count; ++j) {
        // A 1/12-octave record with k = 1 has half = 6, so the window spans 13 points and shrinks
        // towards either end.
        const int first = std::max(0, j - half), last = std::min(count - 1, j + half);
        float sum = 0;
        for (int i = first; i <= last; ++i)
            sum += static_cast<float>(std::pow(10.0, magnitude[i] / 10.0));
        // The mean is taken over power, not decibels: 0 dB and 10 dB average to 5.5, about 7.4 dB.
        smoothed[j] = static_cast<float>(10 * std::log10(sum / (last - first + 1)));
    }
    std::copy(smoothed, smoothed + count, magnitude);
    return 1;
}

float LevelOffset(const TarviData& record, int units) {
    if (record.micPosition != 2)
        return 0;
    const double s = record.micSensitivity;
    if (units == 2)
        return static_cast<float>(-20 * std::log10(s));
    // At 0.01 V/Pa the offset is 40 dB re 1 Pa, about 134 dB re 20 uPa, and about 143 dB with the
    // 2.83 V term.
    const double re20uPa = -20 * std::log10(s * 0.00002);
    if (units == 1 && record.numChannels == 2)
        return static_cast<float>(20 * std::log10(2.83) + re20uPa);
    return static_cast<float>(re20uPa);
}
