// Tarvi's and Dunx's stepped sines on the ALSA face through PipeWire's ALSA plugin ("default",
// as most desktops have it), on a private PipeWire, as a recorder on the sink's monitor hears
// them: the silence between two tones is the pause the user set and at most a millisecond more,
// every tone ends in its fade, and the run keeps one stream each way from its first step to its
// last.
#include "SteppedSinesOnAlsa.h"
#include "support/PipeWire.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace alsasteps;

class SteppedSineAlsaPipeWire : public ::testing::Test {
protected:
    void SetUp() override {
        // ALSA reads its configuration at its first use in the process, which is after this.
        setenv("ALSA_CONFIG_PATH", pwtest::AlsaConfiguration().c_str(), 1);
        KELVO_NEED_PIPEWIRE(pw);
        UseAlsaDefault();
        messagelog::Start();
        window = messagelog::FakeWindow(5);
    }
    void TearDown() override {
        ::SoundCloseInputIfOpen();
        ::SoundCloseOutputIfOpen();
    }

    // The run `make` builds, heard by a client of PipeWire's JACK face on the sink's monitor,
    // which hears what the sink plays. That face names the nodes of the plugin's streams
    // "PipeWire ALSA [<program>]"; the plugin makes one when a stream runs, none for an open
    // that only asks the device what it takes.
    void CheckHeardRun(const std::function<std::unique_ptr<SteppedSineUnderTest>()>& make) {
        const std::string streams = std::string("PipeWire ALSA [") + program_invocation_short_name + "]";
        jacktest::ToneGaps listener("default", {"--port", std::string(pwtest::kSink) + ":monitor_FL", "--count", streams});
        ASSERT_TRUE(listener.Ready());
        std::unique_ptr<SteppedSineUnderTest> run = make();
        const HeardRun heard = RunAndListen(*run, listener, window);
        ExpectPausesAndFadedTones(heard, *run);
        // One stream each way, made by the first step and kept to the last.
        EXPECT_EQ(heard.streamsAtFirstStep.size(), 2u) << ::testing::PrintToString(heard.streamsAtFirstStep);
        EXPECT_EQ(heard.streamsAtLastStep, heard.streamsAtFirstStep);
        EXPECT_TRUE(heard.opensAfterFirstStep.empty()) << ::testing::PrintToString(heard.opensAfterFirstStep);
    }

    pwtest::PrivatePipeWire pw;
    wxWindow* window = nullptr;
};

TEST_F(SteppedSineAlsaPipeWire, TarviKeepsOneStreamAndPlaysEachToneFadedAPauseAfterTheLast) {
    CheckHeardRun([] { return std::make_unique<TarviSteppedSine>(); });
}

TEST_F(SteppedSineAlsaPipeWire, DunxKeepsOneStreamAndPlaysEachToneFadedAPauseAfterTheLast) {
    CheckHeardRun([] { return std::make_unique<DunxSteppedSine>(); });
}

}  // namespace
