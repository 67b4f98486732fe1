// core/CalibrationRanges.cpp — the right input's full scale from the left one and the difference.
#include "core/CalibrationRanges.h"

#include <cmath>

// Turns the decibel difference into an amplitude ratio and divides the left full scale by it; the
// pair check and the fallback after loading both judge that rounded result.
float RightInputFullScaleMv(double leftFullScaleMv, double differenceDb)
{
    return static_cast<float>(leftFullScaleMv / std::pow(10.0, differenceDb / 20.0));
}

bool InputFullScalesInRange(float leftFullScaleMv, float differenceDb)
{
    return kInputFullScaleRange.Holds(leftFullScaleMv) && kChannelDifferenceRange.Holds(differenceDb) &&
           kInputFullScaleRange.Holds(RightInputFullScaleMv(leftFullScaleMv, differenceDb));
}

SettingBinding CalibrationBinding(const char* section, const char* name, float* field, CalibrationRange range)
{
    return SettingBinding::Float(section, name, field).Within(range.min, range.max);
}

void KeepInputFullScalesInRange(float leftFullScaleMv, float& differenceDb)
{
    // With 1000 mV on the left, -50 dB gives about 316228 mV, above the 100000 limit, so the
    // difference becomes 0 and right equals left.
    if (!kInputFullScaleRange.Holds(RightInputFullScaleMv(leftFullScaleMv, differenceDb))) differenceDb = 0;
}
