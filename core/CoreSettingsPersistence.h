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

// The compensation curves and their use flags belong to the frequency-response layer
// above this library, which is their one owner; these settings only store and restore them
// through the hooks the program installs at start. `mouth` names the artificial-mouth curve,
// else the microphone curve.
struct CompensationCurveHooks {
    // Makes the curve the one in the file, without messages (an empty path: no curve);
    // true when it was loaded. The curve is empty after a failure.
    std::function<bool(bool mouth, const std::string& path)> Load;
    // Sets the curve's use flags.
    std::function<void(bool mouth, int useComp, int useSpectrumComp)> SetFlags;
    // The flags and file name the curve holds now.
    std::function<CompensationChoice(bool mouth)> Current;
};
// Without hooks no curve can be restored: a stored choice comes back switched off, and
// what is saved is what was last loaded.
void SetCompensationCurveHooks(CompensationCurveHooks hooks);

// The persisted fields, in the order they are read. `lastMeasurementPage` is the
// application's page of the measurement sheet used last.
std::vector<SettingBinding> CoreSettingBindings(int* lastMeasurementPage);

// Reads every bound value (the file names default to empty whatever they held), then
// derives what is derived from them: the right input's full scale from the left one and
// the channel difference, the dither and the generator level, the multitone filter and
// the two compensation curves from their files (a curve that cannot be loaded, or has no
// file name, comes back empty with its use flags off), and a measurement page other than
// the three impulse-response pages (0 to 2) back to the first.
void LoadCoreSettings(const SettingsStore& store, int* lastMeasurementPage);
void SaveCoreSettings(SettingsStore& store, int* lastMeasurementPage);
