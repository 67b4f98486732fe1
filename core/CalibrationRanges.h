// core/CalibrationRanges.h — the range of each value of a device calibration (converter full
// scales, the channels' difference, the external and amplifier gains, the microphone), which
// the audio devices dialog confirms, a calibration file must hold and a settings file may
// load; and the right input's full scale that the left one and the difference give.
#pragma once

#include "core/LevelLimits.h"
#include "core/SettingBinding.h"

// One value's range. Written so that a value that is not a number fails too.
struct CalibrationRange {
    float min;
    float max;
    bool Holds(float value) const { return value >= min && value <= max; }
};

// Full scales in mV peak, gains as factors, the difference in dB, the sensitivity in mV/Pa.
// The right input's full scale has the left one's range.
inline constexpr CalibrationRange kInputFullScaleRange{1.0f, 100000.0f};
inline constexpr CalibrationRange kOutputFullScaleRange{0.1f, 100000.0f};
inline constexpr CalibrationRange kChannelDifferenceRange{-50.0f, 50.0f};
inline constexpr CalibrationRange kExternalGainRange{1e-7f, 10000000.0f};
inline constexpr CalibrationRange kPowerAmpGainRange{0.0001f, 10000.0f};
inline constexpr CalibrationRange kMicSensitivityRange{kLowestMicSensMvPerPa, kHighestMicSensMvPerPa};

// The right input's full scale in mV: the left one's over the channels' difference. The one
// computation every dialog, record and measurement takes, in double and rounded once, so that
// a pair one place accepts reads the same everywhere.
float RightInputFullScaleMv(double leftFullScaleMv, double differenceDb);

// Whether a left full scale and a difference each lie in their ranges and give a right full
// scale within its own.
bool InputFullScalesInRange(float leftFullScaleMv, float differenceDb);

// A calibration value as a settings file holds it: one out of its range (or not a number)
// leaves the value the load started from, as every setting out of its table does.
SettingBinding CalibrationBinding(const char* section, const char* name, float* field, CalibrationRange range);

// Once a settings file was loaded: a difference that, each value within its own range, puts the
// right input's full scale out of range falls back to none (0 dB), the pair the devices dialog
// would refuse not reaching any measurement.
void KeepInputFullScalesInRange(float leftFullScaleMv, float& differenceDb);
