// audio/StoredDeviceChoice.cpp — the driver and device choice of the settings, checked
// against what the machine has and handed to the engine.
#include "audio/StoredDeviceChoice.h"

#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "core/SettingsRecords.h"

int ClampedWaveDeviceNumber(int stored, int present) {
    if (stored >= 0 && stored < present)
        return stored;
    return present > 0 ? 1 : 0;
}

void ClampStoredDeviceChoice(DeviceSettings* devices, int driverCount, int inputCount, int outputCount) {
    if (devices->DeviceDriverType > driverCount || devices->DeviceDriverType < 0)
        devices->DeviceDriverType = 0;
    devices->InpDeviceNum = ClampedWaveDeviceNumber(devices->InpDeviceNum, inputCount);
    devices->OutDeviceNum = ClampedWaveDeviceNumber(devices->OutDeviceNum, outputCount);
}

void ApplyStoredDeviceChoice(DeviceSettings* devices) {
    const int inputs = WdmGetNumInputDevices();
    const int outputs = WdmGetNumOutputDevices();
    ClampStoredDeviceChoice(devices, AsioGetDriverCount(), inputs, outputs);
    if (devices->DeviceDriverType > 0) {
        SoundSetDriverType(1);
        AsioSetDevice(devices->AsioDeviceNum, devices->AsioInpOffset, devices->AsioOutOffset);
    } else {
        SoundSetDriverType(0);
    }
    if (inputs > 0)
        WdmSetInputDevice(devices->InpDeviceNum);
    if (outputs > 0)
        WdmSetOutputDevice(devices->OutDeviceNum);
}
