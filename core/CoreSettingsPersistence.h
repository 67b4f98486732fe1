// core/CoreSettingsPersistence.h — which fields of the device, generator, acquisition and
// measurement records are stored, under which names, and the processing done on load.
#pragma once

#include "core/SettingBinding.h"

#include <functional>
#include <string>
#include <vector>

class SettingsStore;

// The stored state of a frequency-response compensation curve: its use flags and the file
// its curve was read from (empty while no curve is loaded). The microphone curve has both
// flags, the artificial-mouth curve only the first.
struct CompensationChoice {
    int UseComp = 0;         // "UseMicComp" / "UseMouthFRComp"
    int UseSpectrumComp = 0; // "UseMicSpectrumComp"
    std::string Path;        // "MicCompPath" / "MouthCompPath"
};
CompensationChoice* GetMicCompensation();
CompensationChoice* GetMouthCompensation();

// Reads a compensation curve file into the frequency-response layer's curve, without
// messages; true when the curve was loaded. That layer installs it; while none is
// installed no curve can be loaded, so a stored choice comes back switched off.
using CompensationCurveLoader = std::function<bool(bool mouth, const std::string& path)>;
void SetCompensationCurveLoader(CompensationCurveLoader loader);

// The persisted fields, in the order they are read. `lastMeasurementPage` is the
// application's page of the measurement sheet used last.
std::vector<SettingBinding> CoreSettingBindings(int* lastMeasurementPage);

// Reads every bound value (the file names default to empty whatever they held), then
// derives what is derived from them: the right input's full scale from the left one and
// the channel difference, the dither and the generator level, the multitone filter and
// the two compensation curves from their files (a curve that cannot be loaded switches
// its use flags off and leaves its name empty), and a measurement page outside the
// sheet's four pages back to the first.
void LoadCoreSettings(const SettingsStore& store, int* lastMeasurementPage);
void SaveCoreSettings(SettingsStore& store, int* lastMeasurementPage);
