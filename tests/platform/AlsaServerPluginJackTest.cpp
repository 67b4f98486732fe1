// tests/platform/AlsaServerPluginJackTest.cpp — ALSA's own library judges a PCM chain a
// sound server's plugin by where it ends, through a plug and an external filter, and names
// the one rate a plugin takes when its parameters allow no other.
#include "platform/PcmDevice.h"
#include "support/SoundServer.h"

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

TEST(AlsaServerPlugin, AChainIsJudgedByTheDeviceItEndsAt)
{
    ASSERT_TRUE(kConfigured);
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    struct Case {
        const char* device;
        bool plugin;
        int onlyRate; // the shared server's rate, which its plugin takes alone
    };
    for (Case c : {Case{"kelvo_server_plugin", true, 48000}, Case{"kelvo_plug_over_server_plugin", true, 48000},
                   Case{"kelvo_null", false, 0}, Case{"kelvo_plug_over_null", false, 0},
                   Case{"kelvo_plug_over_upmix_over_null", false, 0}}) {
        for (bool capture : {false, true}) {
            SCOPED_TRACE(std::string(c.device) + (capture ? " capture" : " playback"));
            const int number = DeviceNumber(c.device, capture);
            ASSERT_GE(number, 0);
            int onlyRate = -1;
            EXPECT_EQ(AlsaPcmBackend().IsServerPlugin(number, capture, onlyRate), c.plugin);
            EXPECT_EQ(onlyRate, c.onlyRate);
        }
    }
}

} // namespace
