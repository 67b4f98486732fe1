// impedance/DunxSettingsPersistence.h — which of Dunx's settings are stored in Dunx.reg, under
// which sections and names, and the checks made when they are read back.
#pragma once

#include "core/SettingBinding.h"

#include <vector>

class SettingsStore;
struct PresentAudioDevices;

namespace dunx {

struct ImpDeviceSettings;

// The stored fields in the order they are read: "Options" (colours and style flags), then
// "Settings". Each table-bound value (FFT length, rate, resolution, the dialogs' choices)
// that lies outside its table keeps its default: those values size buffers further on.
std::vector<SettingBinding> DunxSettingBindings();

// Reads every value, then: the generator takes the stream sample format, and the stored
// device choice is checked against what is present (a stored server is chosen by name and
// stays chosen while it is not running; a driver type chosen by number alone above the number
// of reachable servers falls back to the ALSA devices; a device number not below the count of its direction becomes 1 when there are
// devices, else 0). The first form, the program's start, checks the choice when the engine
// first needs it (ApplyDeviceChoiceWhenNeeded).
void LoadDunxSettings(const SettingsStore& store);
// The same, at once, against the servers and devices given (a test that loads many files
// gives them once).
void LoadDunxSettings(const SettingsStore& store, const PresentAudioDevices& present);
// The same check as the load's, against given counts; exposed for tests.
void ClampDunxDeviceChoice(ImpDeviceSettings& device, int driverCount, int inputCount, int outputCount);
// Writes every stored value, changed or not.
void SaveDunxSettings(SettingsStore& store);

}  // namespace dunx
