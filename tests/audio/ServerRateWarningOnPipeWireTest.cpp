// tests/audio/ServerRateWarningOnPipeWireTest.cpp — the wave layer on ALSA's "default" as most
// desktops have it, PipeWire's plugin: an open at the rate PipeWire's graph runs at is not
// warned of; one at another rate is, naming PipeWire's rate, which is asked anew at each run.
#include "support/PipeWire.h"
#include "support/RecordingMessages.h"
#include "audio/WaveLayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Silence(void* data, int bytes, int, int)
{
    std::memset(data, 0, bytes);
    return 1;
}

std::string Warning(int rate, int serverRate)
{
    return "The device \"default\" is a sound server's plugin: it may convert the sample rate, which alters "
           "the measurement. Set the server to " + std::to_string(rate) + " Hz, or measure at the server's rate (" +
           std::to_string(serverRate) + " Hz).";
}

// Opens the default device in one direction at `rate` and closes it again.
void OpenAndClose(bool capture, int rate)
{
    if (capture) {
        EXPECT_EQ(WdmOpenRecord(2, 2, rate, Silence, 0), 0) << rate << ": " << WdmGetErrorText();
        WdmCloseRecord();
    } else {
        EXPECT_EQ(WdmOpenPlay(2, 2, rate, Silence, 0), 0) << rate << ": " << WdmGetErrorText();
        WdmClosePlay();
    }
}

void UseTheDefaultDevice()
{
    // ALSA reads its configuration at its first use in the process, which is after this.
    setenv("ALSA_CONFIG_PATH", pwtest::AlsaConfiguration().c_str(), 1);
    WdmSetBackend(nullptr);
    WdmSetInputDevice(0);
    WdmSetOutputDevice(0);
}

// The layer warns once per device and rate in a program run: each test here warns at rates
// that no other test here warns at.
TEST(ServerRateWarningOnPipeWire, AtPipeWiresRateNothingIsSaidAndAtAnotherItsRateIsNamed)
{
    pwtest::PrivatePipeWire pw({.loopback = false});
    KELVO_NEED_PIPEWIRE(pw);
    UseTheDefaultDevice();
    RecordingMessages messages;
    OpenAndClose(false, 48000);
    OpenAndClose(true, 48000);
    EXPECT_EQ(messages.shown, std::vector<std::string>{});
    OpenAndClose(false, 44100);
    EXPECT_EQ(messages.shown, std::vector<std::string>{Warning(44100, 48000)});
    // PipeWire set to another rate between two runs.
    ASSERT_TRUE(pw.ForceRate(96000));
    OpenAndClose(true, 32000);
    EXPECT_EQ(messages.shown, (std::vector<std::string>{Warning(44100, 48000), Warning(32000, 96000)}));
}

TEST(ServerRateWarningOnPipeWire, AGraphAtAnotherRateIsNamedAtTheUsualRateAndSaysNothingAtItsOwn)
{
    pwtest::PrivatePipeWire pw({.loopback = false, .rate = 44100});
    KELVO_NEED_PIPEWIRE(pw);
    UseTheDefaultDevice();
    RecordingMessages messages;
    OpenAndClose(true, 44100);
    OpenAndClose(false, 48000);
    OpenAndClose(false, 44100);
    EXPECT_EQ(messages.shown, std::vector<std::string>{Warning(48000, 44100)});
}

} // namespace
