// tests/steppedsine/LinearityLoopSettings.h — the run that the linearity tests through the
// sound server measure: 1000 Hz, four logarithmic steps from 0.05 V to 0.6 V, Y on the left
// and X on the right input, with an output of 1 V rms for a full-scale sine over sqrt 2
// (Vmax 0.631 V) and inputs of 1 V per full scale.
#pragma once

#include "steppedsine/TarviSettings.h"

inline void UseLinearityLoopSettings() {
    tarvi::LinearitySettings& s = *tarvi::GetLinearitySettings();
    s.LinearityFo = 1000;
    s.LinearityStart = 0.05f;
    s.LinearityStop = 0.6f;
    s.LinearityNumSteps = 4;
    s.LinearityLogSteps = 1;
    s.LinearityRespY = 0;
    s.LinearityRespX = 1;
    s.LinearitySampleRate = 48000;
    s.LinearityIntgTime = 0.1f;
    s.LinearityTransTime = 0.05f;
    s.LinearityPowerReduction = 2;
    tarvi::DeviceSettings& d = *tarvi::GetDeviceSettings();
    d.PowerAmpGain = 1;
    d.LineOutFSmV = 1000;
    d.LineInFSmV = 1000;
    d.ExtLeftGain = d.ExtRightGain = 1;
    d.LRdiffdB = 0;
    d.PcmFormat = 5;
}
