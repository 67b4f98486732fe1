// ir/PirMeasCommon.h — what the periodic measurements (MLS, periodic noise, sweep) share
// without a window: the time-constant text, the averages edit, the waits before averaging
// and the input calibration.
#pragma once

#include <string>

#include "core/SettingsRecords.h"

// The period of a sequence of `length` samples as the pages show it: "%.2f ms".
std::string PirTimeConstantText(int length, int sampleRate);

// The number of averages in the edit: a leading integer; anything below 1, or no
// number at all, counts as 1.
int ParseAverages(const std::string& text);

// A freshly started excitation loop runs this long before anything else is started.
inline constexpr int kExcitationLeadMs = 80;

// Milliseconds to let the converters settle between starting the excitation and starting
// to average. The first Record after the page was activated (or the rate changed) waits
// the device's settling time, addaTransientsIdx x 300 ms, less the period already played
// (whole ms), and at least 300 ms; every later Record waits 300 ms.
int PirSettlingWaitMs(int addaTransientsIdx, int numSamples, float sampleRateKHz, bool firstRecord);

// Scale from full-scale units to volts at the input per volt at the amplifier output,
// for input channel 0 (left) or 1 (right).
float PirInputCalibration(const DeviceSettings& device, int inputChannel);
