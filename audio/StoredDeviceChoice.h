// audio/StoredDeviceChoice.h — picks the audio driver and devices from the loaded settings.
#pragma once

#include "core/SettingBinding.h"

#include <string>
#include <vector>

struct DeviceSettings;

// The fields of a program's device record that choose the driver and the devices. Each
// program keeps them in its own record, under its own section of its own settings file.
struct DeviceChoiceFields {
    int& driverType;  // 0 the wave devices, k >= 1 the k-th reachable sound server
    int& inputDevice;
    int& outputDevice;
    int& asioDevice;
    int& asioInputChannels;
    int& asioOutputChannels;
    int& asioInputOffset;
    int& asioOutputOffset;
    // The chosen server's name; empty in files written before names were kept, where the
    // number alone chooses.
    std::string& asioDeviceName;
};

// The choice's value names, as the second programs store them under `section`.
void AppendDeviceChoiceBindings(std::vector<SettingBinding>& bindings, const char* section,
                                const DeviceChoiceFields& choice);

// A stored wave device number that is not below the number of devices of its direction
// becomes 1 when devices exist, else 0. (With a single device, 1 names no device and its
// open fails with the wave layer's error text, as a stale choice should.)
int ClampedWaveDeviceNumber(int stored, int present);

// The stored choice checked against what is present: a stream driver type chosen by number
// alone that is above the number of reachable servers falls back to the wave devices (0, and
// is saved so), one held by a server name stays; the wave device numbers are clamped as
// above.
void ClampDeviceChoice(const DeviceChoiceFields& choice, int driverCount, int inputCount, int outputCount);
void ClampStoredDeviceChoice(DeviceSettings* devices, int driverCount, int inputCount, int outputCount);

// How many stream servers and wave devices of each direction the machine has.
struct PresentAudioDevices {
    int driverCount = 0;
    int inputCount = 0;
    int outputCount = 0;
    std::vector<std::string> driverNames;  // the servers' names in list order
};
// Asks the audio layer: every sound server and card is looked at, which takes a while, so
// a caller that loads settings again and again (a test's sweep) probes once.
PresentAudioDevices ProbePresentAudioDevices();

// A stored server name chooses the server by name, whatever its place in today's list (which
// changes as servers start and stop): the driver type and server number follow its place.
// A server that is not running stays chosen at the place it was last seen: its opens are
// refused until it runs again, and the first open after that goes through it. A choice by
// number alone takes the name of the server it chose.
void ChooseServerByName(const DeviceChoiceFields& choice, const std::vector<std::string>& driverNames);

// Chooses the server by name, clamps the stored choice against the servers and devices
// present, then hands it to the engine: the stream driver with the stored server and channel
// offsets when the driver type is above 0, else the wave devices; the engine gets each wave
// device number whose direction has devices. The first form probes what is present now.
void ApplyDeviceChoice(const DeviceChoiceFields& choice);
void ApplyDeviceChoice(const DeviceChoiceFields& choice, const PresentAudioDevices& present);
void ApplyStoredDeviceChoice(DeviceSettings* devices);

// The programs' start: looking at every server and card takes long, so the engine only
// learns the stored driver kind now, and the choice is checked and handed over as above
// the first time the engine opens or queries a stream or is asked its driver kind. `choice`
// must name fields that live as long as the program.
void ApplyDeviceChoiceWhenNeeded(const DeviceChoiceFields& choice);
void ApplyStoredDeviceChoiceWhenNeeded(DeviceSettings* devices);
// Called by the engine before it uses the choice; does nothing once the choice is checked.
void CheckPendingDeviceChoice();
// A choice the user has just made in a devices dialog replaces the unchecked stored one.
void DropPendingDeviceChoice();
