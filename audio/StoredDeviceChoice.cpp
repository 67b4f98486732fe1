// audio/StoredDeviceChoice.cpp
#include "audio/StoredDeviceChoice.h"

#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "core/SettingsRecords.h"

namespace {
int ClampedDeviceNumber(int stored, int present) {
    if (stored < present)
        return stored;
    return present > 0 ? 1 : 0;
}
}  // namespace

void ApplyStoredDeviceChoice(DeviceSettings* devices) {
    if (devices->DeviceDriverType > AsioGetDriverCount())
        devices->DeviceDriverType = 0;
    if (devices->DeviceDriverType > 0) {
        SoundSetDriverType(1);
        AsioSetDevice(devices->AsioDeviceNum, devices->AsioInpOffset, devices->AsioOutOffset);
    } else {
        SoundSetDriverType(0);
    }

    const int inputs = WdmGetNumInputDevices();
    const int outputs = WdmGetNumOutputDevices();
    devices->InpDeviceNum = ClampedDeviceNumber(devices->InpDeviceNum, inputs);
    devices->OutDeviceNum = ClampedDeviceNumber(devices->OutDeviceNum, outputs);
    if (inputs > 0)
        WdmSetInputDevice(devices->InpDeviceNum);
    if (outputs > 0)
        WdmSetOutputDevice(devices->OutDeviceNum);
}
