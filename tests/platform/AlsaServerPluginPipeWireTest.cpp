// tests/platform/AlsaServerPluginPipeWireTest.cpp — PipeWire's ALSA plugin, directly and
// under a plug, is judged a sound server's plugin; it names no one rate, since PipeWire
// converts whatever rate it is given, and PipeWire itself is asked the rate it runs at.
#include "AlsaTestDevices.h"
#include "support/PipeWire.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AlsaServerPluginOnPipeWire, ItsPluginIsJudgedASoundServersPluginThroughAPlugToo)
{
    ASSERT_TRUE(kAlsaTestDevicesConfigured);
    pwtest::PrivatePipeWire pw;
    KELVO_NEED_PIPEWIRE(pw);
    pw.Export();
    for (const char* device : {"kelvo_pipewire", "kelvo_plug_over_pipewire"}) {
        for (bool capture : {false, true}) {
            SCOPED_TRACE(std::string(device) + (capture ? " capture" : " playback"));
            const int number = AlsaDeviceNumber(device, capture);
            ASSERT_GE(number, 0);
            int onlyRate = -1;
            EXPECT_TRUE(AlsaPcmBackend().IsServerPlugin(number, capture, onlyRate));
            EXPECT_EQ(onlyRate, 0);
        }
    }
}

TEST(AlsaServerPluginOnPipeWire, PipeWireItselfIsAskedTheRateItsGraphRunsAtAfterTheJudgement)
{
    ASSERT_TRUE(kAlsaTestDevicesConfigured);
    pwtest::PrivatePipeWire pw;
    KELVO_NEED_PIPEWIRE(pw);
    pw.Export();
    for (const char* device : {"kelvo_pipewire", "kelvo_plug_over_pipewire"}) {
        for (bool capture : {false, true}) {
            SCOPED_TRACE(std::string(device) + (capture ? " capture" : " playback"));
            const PcmBackend::ServerPluginJudgement judgement =
                AlsaPcmBackend().JudgeServerPlugin(AlsaDeviceNumber(device, capture), capture);
            EXPECT_TRUE(judgement.plugin);
            ASSERT_TRUE(judgement.serverRate);
            EXPECT_EQ(judgement.serverRate(), 48000);
            ASSERT_TRUE(pw.ForceRate(44100));
            EXPECT_EQ(judgement.serverRate(), 44100);
            ASSERT_TRUE(pw.ForceRate(0));
        }
    }
}

} // namespace
