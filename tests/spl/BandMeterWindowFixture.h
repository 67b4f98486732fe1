// tests/spl/BandMeterWindowFixture.h — the fixture of the one-microphone band meters (and the
// third-octave time recorder) driven through their controls: the in-process loopback device
// playing a steady 1 kHz sine of amplitude 0.1 on the microphone input at 140 dB SPL full
// scale, the meter's settings record at its defaults and its overlays gone; all put back
// afterwards.
#pragma once

#include "../audio/LoopbackPcm.h"

#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "audio/WaveLayer.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

LoopbackPcm loopback;

template <class Settings>
class BandMeterWindow : public ::testing::Test {
protected:
    // The meter's settings record, its defaults, and what empties its overlay set; `pace`:
    // how much slower than real time the device delivers (the band filters and a redraw
    // every second block want the time; a recorder that must keep up, none).
    BandMeterWindow(Settings* (*live)(), Settings* (*defaults)(), void (*deleteOverlays)(), double pace = 2.0)
        : live_(live), defaults_(defaults), deleteOverlays_(deleteOverlays), pace_(pace) {}

    void SetUp() override {
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
        loopback.Reset();
        loopback.paceFactor = pace_;
        loopback.source = [](long frame) {
            constexpr double kPi = 3.14159265358979323846;
            return float(0.1 * std::sin(2 * kPi * 1000 * frame / 48000.0));
        };
        WdmSetBackend(&loopback);
        SoundSetDriverType(0);
        InstallWxSoundMessageForwarder(true);
        savedDevice_ = *GetDeviceSettings();
        savedSettings_ = *live_();
        *live_() = *defaults_();
        DeviceSettings& d = *GetDeviceSettings();
        d.PcmFormat = 5;
        d.LineInFSmV = 1000;
        d.ExtLeftGain = 1;
        d.MicSens = 5;  // 140 dB SPL at full scale
        d.MicChannel = 0;
        deleteOverlays_();
    }
    void TearDown() override {
        SoundCloseInputIfOpen();
        SoundCloseOutputIfOpen();
        InstallWxSoundMessageForwarder(false);
        WdmSetBackend(nullptr);
        *GetDeviceSettings() = savedDevice_;
        *live_() = savedSettings_;
        deleteOverlays_();
    }

    RecordingMessages messages;

private:
    Settings* (*live_)();
    Settings* (*defaults_)();
    void (*deleteOverlays_)();
    double pace_;
    DeviceSettings savedDevice_;
    Settings savedSettings_;
};

}  // namespace
