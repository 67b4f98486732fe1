// Healthy tones that a stepped run must never take for lost frames (HealthyToneRuns.h), on ALSA's
// "default" as most desktops have it (PipeWire's plugin) in a 16-bit format, on a private
// PipeWire whose loopback brings back what the sink plays.
#include "HealthyToneRuns.h"
#include "support/PipeWire.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace healthytones;

class HealthyTonesAlsaPipeWire : public ::testing::Test {
protected:
    void SetUp() override {
        // ALSA reads its configuration at its first use in the process, which is after this.
        setenv("ALSA_CONFIG_PATH", pwtest::AlsaConfiguration().c_str(), 1);
        KELVO_NEED_PIPEWIRE(pw);
        alsasteps::UseAlsaDefault();
        messagelog::Start();
        window = messagelog::FakeWindow(6);
    }
    void TearDown() override {
        ::SoundCloseInputIfOpen();
        ::SoundCloseOutputIfOpen();
    }

    pwtest::PrivatePipeWire pw{pwtest::PipeWireOptions{true, kRate}};
    wxWindow* window = nullptr;
};

TEST_F(HealthyTonesAlsaPipeWire, DunxMeasuresItsLastStepsJustBelowHalfTheRate) {
    ExpectEveryStepMeasured(RunDunxToHalfTheRate(window));
}

TEST_F(HealthyTonesAlsaPipeWire, DunxWithNoDriveSaysNoSignalAndNotLostSamples) {
    ExpectNoSignalSaidAndNotLostSamples(RunDunxWithNoDrive(window));
}

TEST_F(HealthyTonesAlsaPipeWire, TarviMeasuresAResponseOfAboutOneAndAHalfStepsOfTheFormat) {
    ExpectTheResponseMeasured(RunTarviAtOneAndAHalfSteps(window));
}

}  // namespace
