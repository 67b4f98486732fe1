// steppedsine/TarviSettingsPersistence.h — which of Tarvi's settings are stored in Tarvi.reg,
// under which sections and names, and what the load checks when they come back.
#pragma once

#include "core/SettingBinding.h"

#include <vector>

class SettingsStore;
struct PresentAudioDevices;

namespace tarvi {

struct DeviceSettings;

// Every stored value in the order the load reads them: "Options", "Devices", "Settings".
// Values that pick a table entry or index one further on (sample rate, step resolution,
// mode, channels, sample format, plot type, units, separator) keep their default when the
// stored number is not one the program has; every other value is taken as stored.
std::vector<SettingBinding> TarviSettingBindings();

// The stored device choice against what is present: a driver type chosen by number alone
// above the number of reachable servers (or below 0) falls back to the ALSA devices, and a device number not
// below the count of its direction becomes 1 when there are devices, else 0.
void ClampTarviDeviceChoice(DeviceSettings& device, int driverCount, int inputCount, int outputCount);

// Reads every value, hands the device choice to the engine, to be checked against the
// devices present when the engine first needs it (ApplyDeviceChoiceWhenNeeded), then loads
// the compensation file named by "MicCompPath"; compensation is off when the path is empty
// or the file cannot be read.
void LoadTarviSettings(const SettingsStore& store);
// The same with the device choice checked at once against the servers and devices given (a
// test that loads many files gives them once).
void LoadTarviSettings(const SettingsStore& store, const PresentAudioDevices& present);
// Writes every stored value, changed or not; "MicCompPath" is the loaded curve's file name.
void SaveTarviSettings(SettingsStore& store);

}  // namespace tarvi
