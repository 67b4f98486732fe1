// audio/StoredDeviceChoice.h — picks the audio driver and devices from the loaded settings.
#pragma once

struct DeviceSettings;

// A stored stream driver that is no longer reachable falls back to the wave devices (the
// driver type becomes 0, and is saved so); otherwise the engine uses that driver with the
// stored channel offsets. Wave device numbers not below the number of devices present
// become 1 when devices exist, else 0; the engine gets each number whose direction has
// devices.
void ApplyStoredDeviceChoice(DeviceSettings* devices);
