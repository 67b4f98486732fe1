// spl/SplViewParamsFields.h — the fields of "SPL graph setup" and what its OK and Update
// write into the meter's settings record, with the checks that may refuse them.
#pragma once

#include <string>

struct SplMeterSettings;

// The dialog's fields, as the controls hold them.
struct SplViewParamsFields {
    float top = 120, range = 100;
    int minH = 0, minM = 0, minS = 0, maxH = 0, maxM = 1, maxS = 0;
    bool leq = true, fast = true, slow = true, impulse = true, peak = true, thick = false, localTime = false;
    int show = 0;
};
SplViewParamsFields SplViewParamsFrom(const SplMeterSettings& s);
// Writes the fields into the settings (range limited on OK only), then checks them: the
// message of a refusal, or empty. The settings are written even when refused.
std::string ApplySplViewParams(const SplViewParamsFields& f, bool limitRange, SplMeterSettings* s);

