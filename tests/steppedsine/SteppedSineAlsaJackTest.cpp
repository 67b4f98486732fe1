// Tarvi's and Dunx's stepped sines on the ALSA face through the sound server's ALSA plugin (the
// tests' PCM on the server, audio/fixtures/asound-jack.conf), as a client of the server hears
// them: the run keeps one stream of the plugin from its first step to its last, the silence
// between two tones is the pause the user set and at most one period of the device more, and
// every tone ends faded.
#include "SteppedSinesOnAlsa.h"
#include "support/SoundServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace alsasteps;

class SteppedSineAlsaJack : public ::testing::Test {
protected:
    void SetUp() override {
        // ALSA reads its configuration at its first use in the process, which is after this.
        setenv("ALSA_CONFIG_PATH", KELVO_TESTS_DIR "/audio/fixtures/asound-jack.conf", 1);
        server = jacktest::SharedServer();
        KELVO_NEED_SOUND_SERVER(server);
        UseAlsaDefault();
        messagelog::Start();
        window = messagelog::FakeWindow(5);
    }
    void TearDown() override {
        ::SoundCloseInputIfOpen();
        ::SoundCloseOutputIfOpen();
        ::SoundSetDriverType(0);
    }

    // The run `make` builds, heard on the server: the plugin names its clients
    // <program>.P.<pid>.<n> (playback) and <program>.C.<pid>.<n> (capture), <n> counting its opens.
    void CheckHeardRun(const std::function<std::unique_ptr<SteppedSineUnderTest>()>& make) {
        jacktest::SharedServerLock lock;
        const std::string program = std::string(program_invocation_short_name) + ".";
        const std::string pid = std::to_string(getpid()) + ".";
        const std::string playback = program + "P." + pid, capture = program + "C." + pid;
        jacktest::ToneGaps listener(server, {"--watch", playback, "--count", playback, "--count", capture});
        ASSERT_TRUE(listener.Ready());
        std::unique_ptr<SteppedSineUnderTest> run = make();
        const HeardRun heard = RunAndListen(*run, listener, window);
        ExpectPausesAndFadedTones(heard, *run);
        // The first step's opens make one stream each way, and the last step plays and captures
        // on the same: a client of the plugin made anew at a step adds its making and linking
        // to the pause.
        ASSERT_EQ(heard.streamsAtFirstStep.size(), 2u) << ::testing::PrintToString(heard.streamsAtFirstStep);
        EXPECT_EQ(heard.streamsAtFirstStep.begin()->rfind(capture, 0), 0u);
        EXPECT_EQ(heard.streamsAtFirstStep.rbegin()->rfind(playback, 0), 0u);
        EXPECT_EQ(heard.streamsAtLastStep, heard.streamsAtFirstStep);
    }

    std::string server;
    wxWindow* window = nullptr;
};

TEST_F(SteppedSineAlsaJack, TarviKeepsOneStreamAndPlaysEachToneFadedAPauseAfterTheLast) {
    CheckHeardRun([] { return std::make_unique<TarviSteppedSine>(); });
}

TEST_F(SteppedSineAlsaJack, DunxKeepsOneStreamAndPlaysEachToneFadedAPauseAfterTheLast) {
    CheckHeardRun([] { return std::make_unique<DunxSteppedSine>(); });
}

}  // namespace
