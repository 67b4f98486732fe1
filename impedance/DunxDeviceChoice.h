// impedance/DunxDeviceChoice.h — Dunx's device record seen through the shared audio-devices
// model: the model lists drivers, devices and channel pairs as it does for Kelvo, and its
// choice is written back into ImpDeviceSettings and handed to the engine.
#pragma once

#include "core/SettingsRecords.h"

class AudioDevicesModel;

namespace dunx {

struct ImpDeviceSettings;

// The fields the model reads (driver, devices, channel offsets, sample format).
DeviceSettings ToSharedDeviceSettings(const ImpDeviceSettings& device);
// OK: the model's choice into `device` (driver type, ALSA devices or server index and
// channel offsets, sample-format code = format item + 2) and into the engine.
void ApplyDeviceChoice(const AudioDevicesModel& model, ImpDeviceSettings& device);

}  // namespace dunx
