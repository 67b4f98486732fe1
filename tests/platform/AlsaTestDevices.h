// tests/platform/AlsaTestDevices.h — the ALSA test configuration of the server-plugin
// judgement, put in place before anything of ALSA runs, and its devices found by name.
#pragma once

#include "platform/PcmDevice.h"

#include <cstdlib>
#include <string>

// ALSA reads its configuration once per process: a test program's static initialisation sets it.
inline const bool kAlsaTestDevicesConfigured = [] {
    setenv("ALSA_CONFIG_PATH", KELVO_FIXTURE_DIR "/asound-server-plugins.conf", 1);
    return true;
}();

// The number of ALSA device `name` in the layer's list; -1 when it is not listed.
inline int AlsaDeviceNumber(const std::string& name, bool capture)
{
    PcmBackend& alsa = AlsaPcmBackend();
    for (int i = 0; i < alsa.DeviceCount(capture); ++i)
        if (alsa.DeviceName(i, capture) == name)
            return i;
    return -1;
}
