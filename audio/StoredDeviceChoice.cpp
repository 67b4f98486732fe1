// audio/StoredDeviceChoice.cpp — the driver and device choice of the settings, checked
// against what the machine has and handed to the engine.
#include "audio/StoredDeviceChoice.h"

#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "audio/SoundStream.h"
#include "core/SettingsRecords.h"

#include <algorithm>
#include <atomic>
#include <optional>

// Settles which driver and devices the engine gets from stored settings. A record is reached
// through a bundle of references, so each correction lands in the settings themselves. Applying
// first resolves the server by name, then clamps the numbers against what a probe found, then
// hands the result to the engine. The work can also be postponed: the bundle waits in a file-level
// optional behind an atomic flag until the engine's first check applies it or a newer choice drops
// it.
int ClampedWaveDeviceNumber(int stored, int present) {
    if (stored >= 0 && stored < present)
        return stored;
    return present > 0 ? 1 : 0;
}

namespace {

// The initialisers must follow the member order of DeviceChoiceFields: eight of them are ints, so
// two swapped entries still compile and cross their settings. The references point into *d, which
// must outlive the result.
DeviceChoiceFields KelvoChoice(DeviceSettings* d) {
    return {d->DeviceDriverType, d->InpDeviceNum,  d->OutDeviceNum,  d->AsioDeviceNum,
            d->AsioNumInpCh,     d->AsioNumOutCh,  d->AsioInpOffset, d->AsioOutOffset,
            d->AsioDeviceName};
}

// The stored choice not yet checked against the machine. The flag lets the engine's calls
// see cheaply that there is nothing to do.
std::optional<DeviceChoiceFields> pendingChoice;
std::atomic<bool> choicePending{false};

}  // namespace

// Taking the address of a reference member gives the address of the record's own field, so the
// choice bundle itself may be a temporary.
void AppendDeviceChoiceBindings(std::vector<SettingBinding>& b, const char* section,
                                const DeviceChoiceFields& choice) {
    using B = SettingBinding;
    b.push_back(B::Int(section, "DeviceDriverType", &choice.driverType));
    b.push_back(B::Int(section, "AsioDeviceNum", &choice.asioDevice).Within(0, 1000));
    b.push_back(B::Text(section, "AsioDeviceName", &choice.asioDeviceName));
    b.push_back(B::Int(section, "AsioNumInpCh", &choice.asioInputChannels).Within(1, 1024));
    b.push_back(B::Int(section, "AsioNumOutCh", &choice.asioOutputChannels).Within(1, 1024));
    b.push_back(B::Int(section, "AsioInpOffset", &choice.asioInputOffset).Within(0, 1024));
    b.push_back(B::Int(section, "AsioOutOffset", &choice.asioOutputOffset).Within(0, 1024));
    b.push_back(B::Int(section, "WDMInpDeviceNum", &choice.inputDevice));
    b.push_back(B::Int(section, "WDMOutDeviceNum", &choice.outputDevice));
}

void ClampDeviceChoice(const DeviceChoiceFields& choice, int driverCount, int inputCount, int outputCount) {
    // A server chosen by name stays chosen while it is not running: its opens are refused
    // until it runs again. Only a choice by number has nothing to wait for.
    const bool heldByName = choice.driverType > 0 && !choice.asioDeviceName.empty();
    // With 2 servers present, a stored type 3 without a name becomes 0, while with a name it stays
    // 3. A negative type becomes 0 even with a name.
    if (choice.driverType < 0 || (choice.driverType > driverCount && !heldByName))
        choice.driverType = 0;
    choice.inputDevice = ClampedWaveDeviceNumber(choice.inputDevice, inputCount);
    choice.outputDevice = ClampedWaveDeviceNumber(choice.outputDevice, outputCount);
}

void ClampStoredDeviceChoice(DeviceSettings* devices, int driverCount, int inputCount, int outputCount) {
    ClampDeviceChoice(KelvoChoice(devices), driverCount, inputCount, outputCount);
}

void ChooseServerByName(const DeviceChoiceFields& choice, const std::vector<std::string>& driverNames) {
    if (choice.driverType <= 0)
        return;
    if (choice.asioDeviceName.empty()) {
        const int listed = static_cast<int>(driverNames.size());
        // The name is taken only when both numbers fit today's list; otherwise it stays empty and
        // the clamp decides by number.
        if (choice.driverType <= listed && choice.asioDevice >= 0 && choice.asioDevice < listed)
            choice.asioDeviceName = driverNames[static_cast<std::size_t>(choice.asioDevice)];
        return;
    }
    const auto found = std::find(driverNames.begin(), driverNames.end(), choice.asioDeviceName);
    if (found == driverNames.end())
        return;  // not running now: still the user's server, kept at the place it was last seen
    // The type counts from 1 and the list from 0: a server found at place 2 gets type 3.
    choice.asioDevice = static_cast<int>(found - driverNames.begin());
    choice.driverType = choice.asioDevice + 1;
}

PresentAudioDevices ProbePresentAudioDevices() {
    PresentAudioDevices present;
    present.inputCount = WdmGetNumInputDevices();
    present.outputCount = WdmGetNumOutputDevices();
    present.driverCount = AsioGetDriverCount();
    for (int i = 0; i < present.driverCount; ++i) {
        std::string name;
        // Stopping, rather than skipping, keeps each name's index equal to its server number. The
        // list may then be shorter than driverCount.
        if (!GetSoundAsio().GetDriverName(static_cast<unsigned>(i), name))
            break;
        present.driverNames.push_back(name);
    }
    return present;
}

void ApplyDeviceChoice(const DeviceChoiceFields& choice) { ApplyDeviceChoice(choice, ProbePresentAudioDevices()); }

void ApplyDeviceChoice(const DeviceChoiceFields& choice, const PresentAudioDevices& present) {
    const int inputs = present.inputCount;
    const int outputs = present.outputCount;
    // This must precede the clamp, which judges the driver type and the name as this step leaves
    // them.
    ChooseServerByName(choice, present.driverNames);
    ClampDeviceChoice(choice, present.driverCount, inputs, outputs);
    if (choice.driverType > 0) {
        SoundSetDriverType(1);
        AsioSetDevice(choice.asioDeviceName, choice.asioInputOffset, choice.asioOutputOffset);
    } else {
        SoundSetDriverType(0);
    }
    if (inputs > 0)
        WdmSetInputDevice(choice.inputDevice);
    if (outputs > 0)
        WdmSetOutputDevice(choice.outputDevice);
}

void ApplyStoredDeviceChoice(DeviceSettings* devices) { ApplyDeviceChoice(KelvoChoice(devices)); }

void ApplyDeviceChoiceWhenNeeded(const DeviceChoiceFields& choice) {
    // A struct of references can't be assigned, so the old bundle is destroyed and a new one
    // built.
    pendingChoice.reset();
    pendingChoice.emplace(choice);
    SoundSetDriverType(choice.driverType > 0 ? 1 : 0);
    // Raised last, with release order, so that a thread seeing the flag also sees the filled
    // pendingChoice.
    choicePending.store(true, std::memory_order_release);
}

void ApplyStoredDeviceChoiceWhenNeeded(DeviceSettings* devices) { ApplyDeviceChoiceWhenNeeded(KelvoChoice(devices)); }

void CheckPendingDeviceChoice() {
    if (!choicePending.load(std::memory_order_acquire))
        return;
    // Lowered before applying, so an engine call that comes back here meanwhile returns at once.
    choicePending.store(false, std::memory_order_relaxed);
    const DeviceChoiceFields choice = *pendingChoice;
    pendingChoice.reset();
    ApplyDeviceChoice(choice);
}

void DropPendingDeviceChoice() {
    choicePending.store(false, std::memory_order_relaxed);
    pendingChoice.reset();
}
