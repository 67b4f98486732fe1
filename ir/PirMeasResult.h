// ir/PirMeasResult.h — what every page of the measurement sheet hands to the sheet's
// opener after OK: the finished measurement, its header and the input peaks.
#pragma once

#include "core/PirHeader.h"

struct PirMeasResult {
    int ResultReady = 0;           // 1 when the page holds a finished measurement
    PirHeader ResultHeader{};      // the header of the result
    float* ResultSamples = nullptr; // ResultHeader.NumSamples samples in a process-wide buffer
    float MaxLeftPeak = 1e-5f;     // largest input peaks since Record, never below 1e-5
    float MaxRightPeak = 1e-5f;
};
