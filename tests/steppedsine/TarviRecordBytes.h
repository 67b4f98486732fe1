// tests/steppedsine/TarviRecordBytes.h — small records and their .hsw bytes for the record,
// document and mutation tests.
#pragma once

#include "steppedsine/HswFile.h"
#include "steppedsine/TarviData.h"

#include <cmath>
#include <sstream>
#include <string>

// `points` points from 100 Hz up in 1/12 octaves, with harmonics on the first `harmonics`.
inline TarviData MakeRecord(int points, int harmonics = 0) {
    TarviData r;
    for (int i = 0; i < points; ++i) {
        r.AddPoint(100.0f * std::pow(2.0f, i / 12.0f), 80.0f + 0.5f * i, -90.0f + 3 * i);
        if (i < harmonics) {
            r.SetD2(40.0f - i);
            r.SetD3(35.0f - i);
            r.SetD4(30.0f - i);
            r.SetD5(25.0f - i);
            r.SetD6Plus(20.0f - i);
            r.SetThd(42.0f - i);
        }
    }
    return r;
}

inline std::string HswBytes(const TarviData& r, const std::string& info = "") {
    std::ostringstream out;
    WriteHswFile(out, r, info);
    return out.str();
}
