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

namespace {

DeviceChoiceFields KelvoChoice(DeviceSettings* d) {
    return {d->DeviceDriverType, d->InpDeviceNum,  d->OutDeviceNum,  d->AsioDeviceNum,
            d->AsioNumInpCh,     d->AsioNumOutCh,  d->AsioInpOffset, d->AsioOutOffset};
}

}  // namespace

void AppendDeviceChoiceBindings(std::vector<SettingBinding>& b, const char* section,
                                const DeviceChoiceFields& choice) {
    using B = SettingBinding;
    b.push_back(B::Int(section, "DeviceDriverType", &choice.driverType));
    b.push_back(B::Int(section, "AsioDeviceNum", &choice.asioDevice).Within(0, 1000));
    b.push_back(B::Int(section, "AsioNumInpCh", &choice.asioInputChannels).Within(1, 1024));
    b.push_back(B::Int(section, "AsioNumOutCh", &choice.asioOutputChannels).Within(1, 1024));
    b.push_back(B::Int(section, "AsioInpOffset", &choice.asioInputOffset).Within(0, 1024));
    b.push_back(B::Int(section, "AsioOutOffset", &choice.asioOutputOffset).Within(0, 1024));
    b.push_back(B::Int(section, "WDMInpDeviceNum", &choice.inputDevice));
    b.push_back(B::Int(section, "WDMOutDeviceNum", &choice.outputDevice));
}

void ClampDeviceChoice(const DeviceChoiceFields& choice, int driverCount, int inputCount, int outputCount) {
    if (choice.driverType > driverCount || choice.driverType < 0)
        choice.driverType = 0;
    choice.inputDevice = ClampedWaveDeviceNumber(choice.inputDevice, inputCount);
    choice.outputDevice = ClampedWaveDeviceNumber(choice.outputDevice, outputCount);
}

void ClampStoredDeviceChoice(DeviceSettings* devices, int driverCount, int inputCount, int outputCount) {
    ClampDeviceChoice(KelvoChoice(devices), driverCount, inputCount, outputCount);
}

PresentAudioDevices ProbePresentAudioDevices() {
    PresentAudioDevices present;
    present.inputCount = WdmGetNumInputDevices();
    present.outputCount = WdmGetNumOutputDevices();
    present.driverCount = AsioGetDriverCount();
    return present;
}

void ApplyDeviceChoice(const DeviceChoiceFields& choice) { ApplyDeviceChoice(choice, ProbePresentAudioDevices()); }

void ApplyDeviceChoice(const DeviceChoiceFields& choice, const PresentAudioDevices& present) {
    const int inputs = present.inputCount;
    const int outputs = present.outputCount;
    ClampDeviceChoice(choice, present.driverCount, inputs, outputs);
    if (choice.driverType > 0) {
        SoundSetDriverType(1);
        AsioSetDevice(choice.asioDevice, choice.asioInputOffset, choice.asioOutputOffset);
    } else {
        SoundSetDriverType(0);
    }
    if (inputs > 0)
        WdmSetInputDevice(choice.inputDevice);
    if (outputs > 0)
        WdmSetOutputDevice(choice.outputDevice);
}

void ApplyStoredDeviceChoice(DeviceSettings* devices) { ApplyDeviceChoice(KelvoChoice(devices)); }
