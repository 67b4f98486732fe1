// steppedsine/TarviDeviceRecords.h — Tarvi's device record as the shared audio-devices and
// calibration dialogs see it: the application core's record shape in, Tarvi's fields out.
#pragma once

#include "core/SettingsRecords.h"

namespace tarvi {

struct DeviceSettings;

// The fields both dialogs read: calibration values, microphone, driver, devices, format.
::DeviceSettings ToSharedDeviceSettings(const DeviceSettings& device);
// Those fields back from the shared shape into Tarvi's record.
void TakeSharedDeviceSettings(const ::DeviceSettings& shared, DeviceSettings& device);

}  // namespace tarvi
