// tests/platform/AlsaServerPluginPipeWireTest.cpp — PipeWire's ALSA plugin, directly and
// under a plug, is judged a sound server's plugin; it names no one rate, since PipeWire
// converts whatever rate it is given.
#include "platform/PcmDevice.h"
#include "support/PipeWire.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// ALSA reads its configuration once per process, so the test configuration is in place
// before anything of ALSA runs.
const bool kConfigured = [] {
    setenv("ALSA_CONFIG_PATH", KELVO_FIXTURE_DIR "/asound-server-plugins.conf", 1);
    return true;
}();

int DeviceNumber(const std::string& name, bool capture)
{
    PcmBackend& alsa = AlsaPcmBackend();
    for (int i = 0; i < alsa.DeviceCount(capture); ++i)
        if (alsa.DeviceName(i, capture) == name)
            return i;
    return -1;
}

TEST(AlsaServerPluginOnPipeWire, ItsPluginIsJudgedASoundServersPluginThroughAPlugToo)
{
    ASSERT_TRUE(kConfigured);
    pwtest::PrivatePipeWire pw;
    KELVO_NEED_PIPEWIRE(pw);
    pw.Export();
    for (const char* device : {"kelvo_pipewire", "kelvo_plug_over_pipewire"}) {
        for (bool capture : {false, true}) {
            SCOPED_TRACE(std::string(device) + (capture ? " capture" : " playback"));
            const int number = DeviceNumber(device, capture);
            ASSERT_GE(number, 0);
            int onlyRate = -1;
            EXPECT_TRUE(AlsaPcmBackend().IsServerPlugin(number, capture, onlyRate));
            EXPECT_EQ(onlyRate, 0);
        }
    }
}

} // namespace
