// fr/BurstSetupValues.h — the values of the "Burst Decay Setup" dialog and how they go to
// the burst decay settings (no wx).
#pragma once

struct BurstDecaySettings;

// Limits of the setup's edits.
inline constexpr float kBurstMinRange = 10, kBurstMaxRange = 70;
inline constexpr float kBurstMinLow = 20, kBurstMaxLow = 10000;
inline constexpr float kBurstMinHigh = 50, kBurstMaxHigh = 100000;
inline constexpr int kBurstMinPeriods = 20, kBurstMaxPeriods = 60;
inline constexpr int kBurstMinPoints = 1, kBurstMaxPoints = 10;

struct BurstSetupValues {
    float range = 30;
    float low = 40;
    float high = 20000;
    int periods = 30;
    int points = 3;
    bool useFrComp = false;
    int resolutionIndex = 1; // 0 "Prefere time resolution", 1 "Prefere frequency resolution"

    // The resolution choice is time resolution only when the record holds 3.
    static BurstSetupValues FromSettings(const BurstDecaySettings& settings);
    // Writes range, limits, compensation, periods (at least the record's minimum + 1),
    // points and the resolution (3 time, 6 frequency).
    void Store(BurstDecaySettings& settings) const;
};
