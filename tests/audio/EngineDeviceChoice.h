// tests/audio/EngineDeviceChoice.h — the base of the tests that hand the engine a device
// choice: the engine's driver and wave devices are process-wide, so each test leaves them as
// the process starts with them (the wave layer, its first devices, no server).
#pragma once

#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"

#include <gtest/gtest.h>

class EngineDeviceChoiceTest : public ::testing::Test {
protected:
    void TearDown() override {
        SoundSetDriverType(0);
        WdmSetInputDevice(0);
        WdmSetOutputDevice(0);
        AsioSetDevice("", 0, 0);
    }
};
