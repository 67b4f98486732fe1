// impedance/InputCalibrationRanges.h — the ranges of Dunx's input calibration: the inputs' full
// scales, which the generator and input monitor confirms and a settings file may load, and the
// gains of the probes ahead of the inputs.
#pragma once

#include "core/CalibrationRanges.h"

namespace dunx {

// mV peak at digital full scale. A full scale of zero or below would make every voltage zero or
// negative.
inline constexpr CalibrationRange kInputFullScaleMvRange{1e-6f, 1e9f};
// The gain of a probe or divider ahead of an input: the range of an external gain ahead of an
// input in the device calibration of the other programs.
inline constexpr CalibrationRange kProbeGainRange = kExternalGainRange;

}  // namespace dunx
