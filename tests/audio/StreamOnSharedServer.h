// tests/audio/StreamOnSharedServer.h — the fixture of the tests of the stream itself on the
// shared sound server: the server chosen as the stream driver for the test, and whatever the
// test left open closed again, a kept run ended, and the sound card chosen back.
#pragma once

#include "MessageLog.h"
#include "audio/SoundEngine.h"
#include "support/SoundServer.h"

#include <gtest/gtest.h>

#include <string>

namespace jacktest {

class StreamOnSharedServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = SharedServer();
        KELVO_NEED_SOUND_SERVER(server);
        messagelog::Start();
        ::SoundSetDriverType(1);
    }
    void TearDown() override
    {
        ::SoundCloseInputIfOpen();
        ::SoundCloseOutputIfOpen();
        ::SoundKeepStreamBetweenSteps(0);
        ::SoundSetDriverType(0);
    }
    std::string server;
};

}  // namespace jacktest
