// spl/PercentLevels.cpp — percent-exceeding levels of an SPL history curve.
#include "spl/PercentLevels.h"

#include "spl/SplHistory.h"

namespace {

// Sorts one curve's levels into 0.1 dB bins and reads the percent-exceeding levels from the
// running total, counted from the loudest bin down. The bin index is clamped to the table, so each
// value is counted and the shares reach 100 %. The table is cleared first, so an absent curve
// leaves zeros.
int BinOf(float v) {
    if (!(v >= 0))
        return 0;  // negative, the -200 dB of silence, and a level that is no number
    if (v > 199.0f)
        return PercentLevels::kBins - 1;
    return int(v * 10);
}

}  // namespace

void ComputePercentLevels(PercentLevels* table, const CSplHistory& history, int curveLetter) {
    table->L1 = table->L5 = table->L10 = table->L50 = table->L90 = table->L95 = table->L99 = 0.0f;
    table->counts.fill(0);
    const float* values = nullptr;
    unsigned count = history.secondCount;
    switch (curveLetter) {
    case 'I': values = history.Has(kSplImpulse) ? history.Impulse() : nullptr; break;
    case 'P': values = history.Has(kSplPeak) ? history.Peak() : nullptr; break;
    case 'S': values = history.Has(kSplSlow) ? history.Slow() : nullptr; break;
    default:
        values = history.Has(kSplFast) ? history.Fast() : nullptr;
        count = history.fastCount;
        break;
    }
    if (!values || count == 0)
        return;
    for (unsigned i = 0; i < count; ++i) ++table->counts[std::size_t(BinOf(values[i]))];

    const float n = float(count);
    struct Target {
        float percent;
        float* level;
    } targets[] = {{99, &table->L99}, {95, &table->L95}, {90, &table->L90}, {50, &table->L50},
                   {10, &table->L10}, {5, &table->L5},   {1, &table->L1}};
    // For 50, 60, 70 and 80 dB, bin 800 reaches 25 % and sets L1, L5 and L10 to 80.0; bin 700 sets
    // L50 to 70.0, and bin 500 the rest to 50.0.
    long long above = 0;
    for (int bin = PercentLevels::kBins - 1; bin >= 0; --bin) {
        above += table->counts[std::size_t(bin)];
        const float share = float(above * 100) / n;
        // 0.0 marks a level not yet set, which works because bin 0 comes last.
        for (Target& t : targets)
            if (share >= t.percent && *t.level == 0.0f)
                *t.level = float(bin) / 10;
    }
}
