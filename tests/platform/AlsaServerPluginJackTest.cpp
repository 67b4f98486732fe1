// tests/platform/AlsaServerPluginJackTest.cpp — ALSA's own library judges a PCM chain a
// sound server's plugin by where it ends, through a plug and an external filter, and names
// the one rate a plugin takes when its parameters allow no other; a server known only
// through such a plugin (JACK's) is not asked its rate apart from it.
#include "AlsaTestDevices.h"
#include "support/SoundServer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AlsaServerPlugin, AChainIsJudgedByTheDeviceItEndsAt)
{
    ASSERT_TRUE(kAlsaTestDevicesConfigured);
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
            const int number = AlsaDeviceNumber(c.device, capture);
            ASSERT_GE(number, 0);
            int onlyRate = -1;
            EXPECT_EQ(AlsaPcmBackend().IsServerPlugin(number, capture, onlyRate), c.plugin);
            EXPECT_EQ(onlyRate, c.onlyRate);
            EXPECT_FALSE(AlsaPcmBackend().JudgeServerPlugin(number, capture).serverRate);
        }
    }
}

} // namespace
