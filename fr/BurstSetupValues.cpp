// fr/BurstSetupValues.cpp — the burst setup's values to and from the settings.
#include "fr/BurstSetupValues.h"

#include "core/ViewSettingsRecords.h"

#include <algorithm>

// Converts between the settings record and the dialog's values; the two directions are not exact
// inverses, since a Resolution other than 3 loads as index 1 and is stored as 6.
BurstSetupValues BurstSetupValues::FromSettings(const BurstDecaySettings& s) {
    BurstSetupValues v;
    v.range = s.DbRange;
    v.low = s.LowFr;
    v.high = s.HighFr;
    v.periods = s.NumPeriods;
    v.points = s.StepsPerPeriod;
    v.useFrComp = s.UseFrComp != 0;
    v.resolutionIndex = s.Resolution == 3 ? 0 : 1;
    return v;
}

void BurstSetupValues::Store(BurstDecaySettings& s) const {
    s.DbRange = range;
    s.LowFr = low;
    s.HighFr = high;
    s.UseFrComp = useFrComp ? 1 : 0;
    // With MinPeriods at 30, an entered 20 is stored as 31.
    s.NumPeriods = std::max(periods, s.MinPeriods + 1);
    s.StepsPerPeriod = points;
    s.Resolution = resolutionIndex == 1 ? 6 : 3;
}
