// Tarvi's and Dunx's stepped sines on the ALSA face through the sound server's ALSA plugin (the
// tests' PCM on the server, audio/fixtures/asound-jack.conf), as a client of the server hears
// them, on a server of the test's own at each period a server commonly runs at: the run keeps
// one stream of the plugin from its first step to its last, the silence between two tones is the
// pause the user set and at most a millisecond more, and every tone, the first one too, ends in
// its fade. At long periods the plugin takes several of the server's cycles to open the first
// step's capture, while that step's tone has begun.
#include "SteppedSinesOnAlsa.h"
#include "support/SoundServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace alsasteps;

// Frames per cycle of the servers the runs are heard on: the longest a desktop's server commonly
// runs at, the tests' usual one, and a short one. The longest comes first: the plugin's first
// opens in the process take it the most cycles.
#ifndef __SANITIZE_ADDRESS__
constexpr int kServerPeriods[] = {4096, 1024, 256};
#else
// Under the address sanitizer the engine's callbacks take several times as long, and a busy
// machine loses a cycle of 256 frames in every run, which leaves none to judge.
constexpr int kServerPeriods[] = {4096, 1024};
#endif
// Dunx's runs are longer, and at the short cycle a busy machine loses one in nearly every run (a
// client of the plugin coming on the server costs a cycle there): Tarvi's run stands for it.
constexpr int kLongServerPeriods[] = {4096, 1024};

// JACK_DEFAULT_SERVER names `server` while this lives: the plugin opens its clients there.
class DefaultServerNamed {
public:
    explicit DefaultServerNamed(const std::string& server) {
        if (const char* named = std::getenv("JACK_DEFAULT_SERVER")) named_ = named;
        setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    }
    ~DefaultServerNamed() {
        if (named_) setenv("JACK_DEFAULT_SERVER", named_->c_str(), 1);
        else unsetenv("JACK_DEFAULT_SERVER");
    }
    DefaultServerNamed(const DefaultServerNamed&) = delete;
    DefaultServerNamed& operator=(const DefaultServerNamed&) = delete;

private:
    std::optional<std::string> named_;
};

class SteppedSineAlsaJack : public ::testing::Test {
protected:
    void SetUp() override {
        // ALSA reads its configuration at its first use in the process, which is after this.
        setenv("ALSA_CONFIG_PATH", KELVO_TESTS_DIR "/audio/fixtures/asound-jack.conf", 1);
        UseAlsaDefault();
        messagelog::Start();
        window = messagelog::FakeWindow(5);
    }
    void TearDown() override {
        ::SoundCloseInputIfOpen();
        ::SoundCloseOutputIfOpen();
        ::SoundSetDriverType(0);
    }

    // The run `make` builds, heard on a server of each period: the plugin names its clients
    // <program>.P.<pid>.<n> (playback) and <program>.C.<pid>.<n> (capture), <n> counting its opens.
    // A run under which the server lost a cycle is made again.
    void CheckHeardRunAtEveryPeriod(const std::function<std::unique_ptr<SteppedSineUnderTest>()>& make,
                                    const std::vector<int>& periods) {
        const std::string program = std::string(program_invocation_short_name) + ".";
        const std::string pid = std::to_string(getpid()) + ".";
        const std::string playback = program + "P." + pid, capture = program + "C." + pid;
        for (int period : periods) {
            SCOPED_TRACE("server period " + std::to_string(period));
            jacktest::PrivateServer server("alsaperiod" + std::to_string(period), {"--period", std::to_string(period)});
            if (!server.Running()) {
                if (jacktest::ServerRequired()) FAIL() << server.Why();
                GTEST_SKIP() << server.Why();
            }
            ASSERT_EQ(jacktest::ServerPeriod(server.Name()), period);
            std::printf("on a server of %d frames a cycle:\n", period);
            const DefaultServerNamed named(server.Name());
            std::unique_ptr<SteppedSineUnderTest> run;
            HeardRun heard;
            jacktest::UndisturbedRuns runs(server.Name());
            const bool undisturbed = runs.Run([&] {
                jacktest::ToneGaps listener(server.Name(), {"--watch", playback, "--count", playback, "--count", capture});
                if (!listener.Ready()) return false;
                run.reset();
                run = make();
                heard = RunAndListen(*run, listener, window);
                return heard.captures >= run->StepsInTable();
            });
            ASSERT_TRUE(undisturbed) << runs.Story();
            ExpectPausesAndFadedTones(heard, *run);
            // The first step's opens make one stream each way, and the last step plays and
            // captures on the same: a client of the plugin made anew at a step adds its making
            // and linking to the pause.
            ASSERT_EQ(heard.streamsAtFirstStep.size(), 2u) << ::testing::PrintToString(heard.streamsAtFirstStep);
            EXPECT_EQ(heard.streamsAtFirstStep.begin()->rfind(capture, 0), 0u);
            EXPECT_EQ(heard.streamsAtFirstStep.rbegin()->rfind(playback, 0), 0u);
            EXPECT_EQ(heard.streamsAtLastStep, heard.streamsAtFirstStep);
            run.reset();
        }
    }

    wxWindow* window = nullptr;
};

TEST_F(SteppedSineAlsaJack, TarviKeepsOneStreamAndPlaysEachToneFadedAPauseAfterTheLastAtEveryPeriod) {
    CheckHeardRunAtEveryPeriod([] { return std::make_unique<TarviSteppedSine>(); },
                               {std::begin(kServerPeriods), std::end(kServerPeriods)});
}

TEST_F(SteppedSineAlsaJack, DunxKeepsOneStreamAndPlaysEachToneFadedAPauseAfterTheLastAtEveryPeriod) {
    CheckHeardRunAtEveryPeriod([] { return std::make_unique<DunxSteppedSine>(); },
                               {std::begin(kLongServerPeriods), std::end(kLongServerPeriods)});
}

}  // namespace
