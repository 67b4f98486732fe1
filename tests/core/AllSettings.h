// tests/core/AllSettings.h — every persisted binding of the program, and its load and save
// in the application's order (without the device choice, which needs the audio layer).
#pragma once

#include "core/CoreSettingsPersistence.h"
#include "core/GraphColors.h"
#include "core/MeterSettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "platform/SettingsStore.h"

#include <vector>

inline std::vector<SettingBinding> AllBindings(int* page) {
    std::vector<SettingBinding> all = GraphColorBindings();
    for (const auto& more : {GraphOptionBindings(), CoreSettingBindings(page), ViewSettingBindings(), MeterSettingBindings()})
        all.insert(all.end(), more.begin(), more.end());
    return all;
}

inline void LoadAll(const SettingsStore& store, int* page) {
    LoadGraphSettings(store);
    LoadCoreSettings(store, page);
    LoadViewSettings(store);
    LoadMeterSettings(store);
}
inline void SaveAll(SettingsStore& store, int* page) {
    SaveGraphSettings(store);
    SaveCoreSettings(store, page);
    SaveViewSettings(store);
    SaveMeterSettings(store);
}

