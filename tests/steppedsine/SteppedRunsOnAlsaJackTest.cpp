// Tarvi's and Dunx's stepped sines on ALSA's "default" through ALSA's own plugin for the JACK
// server, in a 16-bit format, on a private server whose plugin ports are linked to a loop
// (fixtures/asound-jack-loop.conf): a stall of the server said and answered leaves nothing
// behind for the runs after it, and healthy tones that are easy to take for lost frames (near
// half the rate, about one and a half steps of the format, no drive at all) are never called
// lost.
#include "DrivenSteppedRuns.h"
#include "HealthyToneRuns.h"
#include "support/SoundServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// A private server at `rate` with the loop the test configuration's plugin ports are linked
// to, named in JACK_DEFAULT_SERVER while it runs (the plugin opens its clients there).
class LoopedServer {
public:
    LoopedServer(const std::string& label, int rate)
        : server_(label, {"--rate", std::to_string(rate)}) {
        if (!server_.Running()) return;
        if (const char* named = std::getenv("JACK_DEFAULT_SERVER")) named_ = named;
        setenv("JACK_DEFAULT_SERVER", server_.Name().c_str(), 1);
        // One tap: the loop gives back what it is given, a cycle later.
        loop_ = std::make_unique<jacktest::Simulator>(server_.Name(),
                                                      std::vector<std::string>{"--name", "kelvo_loop", "--fir", "1"});
    }
    ~LoopedServer() {
        server_.Resume();
        loop_.reset();
        if (named_) setenv("JACK_DEFAULT_SERVER", named_->c_str(), 1);
        else unsetenv("JACK_DEFAULT_SERVER");
    }
    LoopedServer(const LoopedServer&) = delete;
    LoopedServer& operator=(const LoopedServer&) = delete;

    bool Ready() const { return server_.Running() && loop_ && loop_->Ready(); }
    std::string Why() const {
        return server_.Running() ? "the loop on the private server did not come up" : server_.Why();
    }
    jacktest::PrivateServer& Server() { return server_; }

private:
    jacktest::PrivateServer server_;
    std::unique_ptr<jacktest::Simulator> loop_;
    std::optional<std::string> named_;
};

// Fails the test (when a server is required) or skips it, when the looped server is not there.
#define KELVO_NEED_LOOPED_SERVER(looped)                          \
    do {                                                          \
        if (!(looped).Ready()) {                                  \
            if (jacktest::ServerRequired()) FAIL() << (looped).Why(); \
            GTEST_SKIP() << (looped).Why();                       \
        }                                                         \
    } while (0)

void UseLoopedAlsaDefault() {
    // ALSA reads its configuration again at the next open once the path it is given changes.
    setenv("ALSA_CONFIG_PATH", KELVO_FIXTURE_DIR "/asound-jack-loop.conf", 1);
    WdmSetBackend(nullptr);
    WdmSetInputDevice(0);
    WdmSetOutputDevice(0);
    ::SoundSetDriverType(0);
}

using namespace drivenruns;

class SteppedRunAfterAStallAlsaJack : public ::testing::Test {
protected:
    void SetUp() override {
        KELVO_NEED_LOOPED_SERVER(looped);
        UseLoopedAlsaDefault();
        ASSERT_EQ(tarvi::AllocGlobalBuffers(), 1);
        ASSERT_TRUE(dunx::AllocGlobalBuffers());
        kept = std::make_unique<KeptRunSettings>();
        window = std::make_unique<runwindow::Window>();
    }
    void TearDown() override {
        looped.Server().Resume();
        ::SoundKeepStreamBetweenSteps(0);
        ::SoundCloseInputIfOpen();
        ::SoundCloseOutputIfOpen();
        ::SoundMarkServerLossShown();
        window.reset();
        kept.reset();
    }

    // The server stopped for good under a step's capture of a run of `kind`: the run ends with
    // the word that the device does not answer; the user answers the box and the server goes
    // on; the next runs measure every step with no word of lost samples (three times over).
    void CheckStallsLeaveNothingBehind(const RunKind& kind) {
        jacktest::PrivateServer& server = looped.Server();
        const jacktest::XrunWatch xruns(server.Name());
        ASSERT_TRUE(xruns.Watching());
        // Short captures keep the seven runs after the first short.
        ExpectStallsLeaveNothingBehind(*window, shown, kind,
                                       {[&] { return server.Pid(); }, [&] { server.Pause(); },
                                        [&] { server.Resume(); }, [&] { return xruns.SettledCount(); }, 0.2f});
    }

    LoopedServer looped{"stall", 48000};
    std::unique_ptr<runwindow::Window> window;
    runwindow::TimedMessages shown;
    std::unique_ptr<KeptRunSettings> kept;
};

TEST_F(SteppedRunAfterAStallAlsaJack, TarvisNextRunsMeasureEveryStepWithNoWordOfLostSamples) {
    CheckStallsLeaveNothingBehind(kTarvi);
}

TEST_F(SteppedRunAfterAStallAlsaJack, DunxsNextRunsMeasureEveryStepWithNoWordOfLostSamples) {
    CheckStallsLeaveNothingBehind(kDunx);
}

using namespace healthytones;

class HealthyTonesAlsaJack : public ::testing::Test {
protected:
    void SetUp() override {
        KELVO_NEED_LOOPED_SERVER(looped);
        UseLoopedAlsaDefault();
        messagelog::Start();
        window = messagelog::FakeWindow(6);
    }
    void TearDown() override {
        ::SoundCloseInputIfOpen();
        ::SoundCloseOutputIfOpen();
    }

    // The outcome of `run` on a server that lost no cycle under it: a late cycle of a busy
    // machine is a loss the run is right to tell, and the run is made again.
    RunOutcome Undisturbed(const std::function<RunOutcome()>& run) {
        RunOutcome outcome;
        jacktest::UndisturbedRuns runs(looped.Server().Name());
        const bool judged = runs.Run([&] {
            outcome = run();
            return outcome.captures > 0;
        });
        EXPECT_TRUE(judged) << runs.Story();
        return outcome;
    }

    LoopedServer looped{"tones", kRate};
    wxWindow* window = nullptr;
};

TEST_F(HealthyTonesAlsaJack, DunxMeasuresItsLastStepsJustBelowHalfTheRate) {
    ExpectEveryStepMeasured(Undisturbed([&] { return RunDunxToHalfTheRate(window); }));
}

TEST_F(HealthyTonesAlsaJack, DunxWithNoDriveSaysNoSignalAndNotLostSamples) {
    ExpectNoSignalSaidAndNotLostSamples(Undisturbed([&] { return RunDunxWithNoDrive(window); }));
}

TEST_F(HealthyTonesAlsaJack, TarviMeasuresAResponseOfAboutOneAndAHalfStepsOfTheFormat) {
    ExpectTheResponseMeasured(Undisturbed([&] { return RunTarviAtOneAndAHalfSteps(window); }));
}

}  // namespace
