// tests/steppedsine/VoltageSweepFixtures.h — the sweep records that fixtures/make_sweep_fixtures.py
// writes as files and exports, built here the same way.
#pragma once

#include "steppedsine/VoltageSweepRecords.h"

#include <algorithm>
#include <initializer_list>

// The copy has no bounds check, so a list must not be longer than the array it fills. Entries past
// the list keep what they held.
inline void FillArray(float* to, std::initializer_list<float> values) { std::copy(values.begin(), values.end(), to); }

inline DisplacementData FixtureDisplacement() {
    DisplacementData r;
    r.f1 = 50;
    r.f2 = 425;
    for (float v : {0.1f, 0.2f, 0.5f, 1.0f})
        r.AddVoltage(v);
    // The arrays are filled directly, without raising any count, so the four voltages have to be
    // added for these entries to belong to points. Only three D2 and two D3 values follow, which
    // makes the three counts differ.
    FillArray(r.thd, {0.5f, 1.25f, 2.5f, 10.0f});
    FillArray(r.md2, {1.0f, 2.0f, 3.5f, 4.25f});
    FillArray(r.md3, {0.1f, 0.2f, 0.35f, 0.425f});
    FillArray(r.displacement, {0.25f, 0.5f, 1.5f, 3.0f});
    for (float v : {0.4f, 1.0f, 2.0f})
        r.AddD2(v);
    for (float v : {0.3f, 0.75f})
        r.AddD3(v);
    r.cursor = 2;
    return r;
}

inline DistortionTarviData FixtureDistortion() {
    DistortionTarviData r;
    r.mode = 1;
    r.f0 = r.f1 = 250;
    r.f2 = 8000;
    r.AddPoint(0.1f, 0.0995f, 0.5f);
    r.AddPoint(0.316228f, 0.31f, 1.5f);
    r.AddPoint(1.0f, 0.97f, 7.25f);
    r.cursor = 1;
    return r;
}

inline LinearityTarviData FixtureLinearity() {
    LinearityTarviData r;
    r.frequency = 1000;
    r.AddPoint(0.1f, 0.2f);
    r.AddPoint(0.5f, 1.0f);
    r.AddPoint(1.0f, 1.9f);
    r.cursor = 2;
    return r;
}

inline SplDistLimitData FixtureSplDistLimit() {
    SplDistLimitData r;
    r.thdLimit = 5;
    r.levelStep = 1.5f;
    r.excitationMeasured = 1;
    // Has to stand before the StorePoint calls, which refuse an index at or above the planned
    // count.
    r.plannedCount = 3;
    r.StorePoint(0, 100.0f, 95.5f, 5.5f, -10.5f);
    r.StorePoint(1, 125.99f, 97.25f, 4.8f, -8.25f);
    r.StorePoint(2, 158.74f, 99.0f, 6.0f, -6.0f);
    r.cursor = 1;
    return r;
}
