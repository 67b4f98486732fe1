// dsp/CurveLevels.h — the bound on the levels of a response curve read from a file (the
// multitone's output filter, the microphone and mouth compensation curves).
#pragma once

#include <algorithm>

// The largest level, up or down, a curve may hold or give: far beyond any loudspeaker,
// microphone or program-material curve, the floor -200 dB of the generator's own level
// edits, and well inside float range once turned into a gain or power (1e-20 .. 1e20).
inline constexpr float kMaxCurveLevelDb = 200;

// The spline between points may swing far beyond their levels where short and long
// intervals meet; what it gives is held to the levels a curve may hold (NaN to the floor),
// so that every gain, power and drawn curve made from it stays finite and above zero.
inline float BoundedCurveLevelDb(double db) {
    if (!(db >= -kMaxCurveLevelDb))
        return -kMaxCurveLevelDb;
    return static_cast<float>(std::min(db, static_cast<double>(kMaxCurveLevelDb)));
}
