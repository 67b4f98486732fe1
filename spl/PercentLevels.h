// spl/PercentLevels.h — the percent-exceeding levels L1 .. L99 of one curve of the SPL
// history, from a histogram of 0.1 dB bins.
#pragma once

#include <array>

class CSplHistory;

struct PercentLevels {
    static constexpr int kBins = 2000;  // 0.0 .. 199.9 dB
    int binCount = kBins;
    std::array<int, kBins> counts{};
    float L1 = 0, L5 = 0, L10 = 0, L50 = 0, L90 = 0, L95 = 0, L99 = 0;
};

// The levels of the curve 'I' (Impulse), 'P' (peak), 'S' (Slow) or, for any other letter,
// the 100 ms Fast record. Each Ln is the lower edge of the highest bin at or above which at
// least n % of the values lie. Levels below 0 dB count as 0.0 dB, levels above 199.0 dB as
// 199.9 dB. A curve that is not recorded, or has no values, leaves every level 0.0.
void ComputePercentLevels(PercentLevels* table, const CSplHistory& history, int curveLetter);
