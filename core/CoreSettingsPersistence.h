// core/CoreSettingsPersistence.h — which fields of the device, generator, acquisition and
// measurement records are stored, under which names, and the processing done on load.
#pragma once

#include "core/SettingBinding.h"

#include <vector>

class SettingsStore;

// The persisted fields, in the order they are read. `lastMeasurementPage` is the
// application's page of the measurement sheet used last.
std::vector<SettingBinding> CoreSettingBindings(int* lastMeasurementPage);

// Reads every bound value, then derives what is derived from them: the right input's
// full scale from the left one and the channel difference, and a measurement page
// outside the sheet's four pages back to the first.
void LoadCoreSettings(const SettingsStore& store, int* lastMeasurementPage);
void SaveCoreSettings(SettingsStore& store, int* lastMeasurementPage);
