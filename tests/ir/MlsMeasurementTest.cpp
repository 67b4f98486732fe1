// Tests of the MLS measurement without its window: the finish step on synthetic period
// sums (averaging, inversion, calibration, reference index, placement), the settling
// waits, the averages edit, and a Record whose MLS cannot start.
#include "ir/MlsMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "core/SampleBuffers.h"
#include "dsp/Mls.h"
#include "dsp/Random.h"
#include "platform/PcmDevice.h"
#include "support/RecordingMessages.h"

namespace {

constexpr int kL = 16383;

// A response as a few (delay, gain) taps.
struct Tap {
    int delay;
    float gain;
};

// `periods` periods of the MLS played through `taps` and summed, as the averaging
// callback leaves them (the sequence is generated at the generator amplitude A).
std::vector<float> Sums(const std::vector<float>& mls, const std::vector<Tap>& taps, int periods) {
    std::vector<float> out(kL, 0.0f);
    for (int k = 0; k < kL; ++k) {
        double v = 0;
        for (const Tap& t : taps) v += t.gain * mls[(k - t.delay + kL) % kL];
        out[k] = float(v * periods);
    }
    return out;
}

// What the deconvolution of those taps gives, times `scale`: ((L+1) h - sum(h)) / L.
std::vector<float> Deconvolved(const std::vector<Tap>& taps, float scale) {
    double sum = 0;
    for (const Tap& t : taps) sum += t.gain;
    std::vector<float> h(kL, float(-sum / kL * scale));
    for (const Tap& t : taps) h[t.delay] = float(((kL + 1) * double(t.gain) - sum) / kL * scale);
    return h;
}

class MlsFinish : public ::testing::Test {
protected:
    void SetUp() override {
        SetGenAmplitude(0.25f, 0);
        mls.resize(kL);
        MlsGenerate(kL, mls.data());
        result.ResultSamples = samples.data();
        result.ResultHeader.NumSamples = kL;
        recorder.Settings = PirMeasurementSettings();
        recorder.Settings.MlsLength = kL;
        device = DeviceSettings();
        device.LineInFSmV = 2000;
        device.RightLineInFSmV = 500;
        device.LineOutFSmV = 1000;
        device.PowerAmpGain = 2;
        device.ExtLeftGain = 0.5f;  // left: 2000 / 1000 / (2 * 0.5) = 2
        device.ExtRightGain = 4;    // right: 500 / 1000 / (2 * 4) = 0.0625
    }

    // The finished response expected for an ideal impulse of `gain` at sample `at`:
    // gain at `at`, -gain/L everywhere else (the MLS correlation floor).
    void ExpectImpulse(const float* r, int at, float gain, const char* what) {
        EXPECT_NEAR(r[at], gain, 1e-5 * std::fabs(gain)) << what;
        const int other = (at + 1000) % kL;
        EXPECT_NEAR(r[other], -gain / kL, 1e-5 * std::fabs(gain)) << what;
    }

    std::vector<float> mls;
    std::vector<float> samples = std::vector<float>(kL);
    std::vector<float> reference = std::vector<float>(kL);
    std::vector<float> work = std::vector<float>(1 << 19);
    PirMeasResult result;
    MlsRecorder recorder{result, reference.data()};
    DeviceSettings device;
};

// The sums are divided by the number of summed periods, the primary channel is the
// preferred one, it is inverted on request, and the calibration is the channel's own.
TEST_F(MlsFinish, AveragesInvertsAndCalibratesEachChannel) {
    struct Case {
        int channel, periods, invert;
        float expected;  // gain 0.5 through the channel's calibration, signed
    };
    for (Case c : {Case{0, 4, 0, 0.5f * 2}, Case{1, 4, 0, 0.5f * 0.0625f}, Case{0, 1, 1, -0.5f * 2},
                   Case{1, 3, 1, -0.5f * 0.0625f}}) {
        const auto leftSums = Sums(mls, {{300, c.channel == 0 ? 0.5f : 9.0f}}, c.periods);
        const auto rightSums = Sums(mls, {{300, c.channel == 1 ? 0.5f : 9.0f}}, c.periods);
        recorder.Settings.InputChannel = c.channel;
        recorder.Settings.InvertPhase = c.invert;
        recorder.Settings.DualChannel = 0;
        recorder.BlockCount = c.periods;
        result.ResultReady = 0;
        const std::string what = "channel " + std::to_string(c.channel) + " periods " + std::to_string(c.periods);

        const int d = recorder.Finish(leftSums.data(), rightSums.data(), work.data(), device);

        EXPECT_EQ(d, 300) << what;
        EXPECT_EQ(result.ResultReady, 1) << what;
        EXPECT_EQ(result.ResultHeader.NumAverages, c.periods) << what;
        ExpectImpulse(samples.data(), 300, c.expected, what.c_str());
    }
}

// An averaging cut short by a server that went away leaves its whole periods summed and the
// start of one more on top: the response is that of the whole periods alone, wherever the cut
// fell; with not one whole period there is nothing to finish and the sums stay as they are.
TEST_F(MlsFinish, ACutShortAveragingKeepsItsWholePeriods) {
    struct Case {
        int wholePeriods, partialSamples;
    };
    for (Case c : {Case{3, 5000}, Case{1, kL - 1}, Case{2, 0}, Case{0, 7000}}) {
        auto sums = Sums(mls, {{300, 0.5f}}, c.wholePeriods);
        const auto onePeriod = Sums(mls, {{300, 0.5f}}, 1);
        for (int k = 0; k < c.partialSamples; ++k) sums[k] += onePeriod[k];
        const auto asLeft = sums;
        auto rightSums = sums;
        recorder.Settings.InputChannel = 1;
        recorder.Settings.InvertPhase = 0;
        recorder.Settings.DualChannel = 0;
        recorder.BlockCount = 99;  // the messages' count, which the cut makes wrong
        result.ResultReady = 0;
        const std::string what = std::to_string(c.wholePeriods) + " whole, " + std::to_string(c.partialSamples);

        const bool kept = recorder.TakeCutShort(sums.data(), rightSums.data(), c.wholePeriods, c.partialSamples);

        EXPECT_EQ(kept, c.wholePeriods > 0) << what;
        if (!kept) {
            EXPECT_EQ(sums, asLeft) << what;
            EXPECT_EQ(rightSums, asLeft) << what;
            continue;
        }
        // Both channels are scaled back to the whole periods; the right one is the primary here.
        const auto whole = Sums(mls, {{300, 0.5f}}, c.wholePeriods);
        for (int k : {0, c.partialSamples / 2, c.partialSamples - 1, kL - 1}) {
            if (k >= 0) {
                EXPECT_NEAR(sums[std::size_t(k)], whole[std::size_t(k)], 1e-4f) << what << " at " << k;
            }
        }
        recorder.Finish(sums.data(), rightSums.data(), work.data(), device);
        EXPECT_EQ(result.ResultHeader.NumAverages, c.wholePeriods) << what;
        ExpectImpulse(samples.data(), 300, 0.5f * 0.0625f, what.c_str());
    }
}

TEST_F(MlsFinish, NoBlockMessageUsesTheSumsUndivided) {
    RecordingMessages shown;
    const auto sums = Sums(mls, {{300, 0.25f}}, 3);
    recorder.BlockCount = 0;
    recorder.Finish(sums.data(), sums.data(), work.data(), device);
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0], "Something wrong with averaging!");
    EXPECT_EQ(result.ResultHeader.NumAverages, 1);
    ExpectImpulse(samples.data(), 300, 3 * 0.25f * 2, "undivided");
}

// Without a reference the onset of the primary response goes to 300: the first sample
// within 1000 before the peak that exceeds a tenth of it. The rotation is circular: a
// peak at 0 moves to 300 and the last 300 samples wrap to the front; a peak at 300
// leaves the response where it is; a peak beyond 300 wraps the other way.
TEST_F(MlsFinish, PlacesTheOnsetAtSample300) {
    struct Case {
        std::vector<Tap> taps;  // the last one marks the end of the period
        int onset;
    };
    const std::vector<Case> cases = {
        {{{0, 1.0f}, {kL - 300, 0.05f}}, 0},
        {{{300, 1.0f}, {kL - 300, 0.05f}}, 300},
        {{{95, 0.2f}, {100, 1.0f}, {kL - 300, 0.05f}}, 95},
        {{{5000, -1.0f}, {5400, 0.5f}, {kL - 300, 0.05f}}, 5000},
    };
    recorder.Settings.InputChannel = 0;
    recorder.Settings.DualChannel = 0;
    recorder.Settings.InvertPhase = 0;
    for (const Case& c : cases) {
        const auto sums = Sums(mls, c.taps, 1);
        recorder.BlockCount = 1;
        EXPECT_EQ(recorder.Finish(sums.data(), sums.data(), work.data(), device), c.onset);
        const int shift = c.onset <= 300 ? 300 - c.onset : kL - c.onset + 300;
        const auto expected = Deconvolved(c.taps, 2.0f);
        int wrong = 0;
        for (int n = 0; n < kL; ++n) wrong += std::fabs(samples[(n + shift) % kL] - expected[n]) > 1e-5f;
        EXPECT_EQ(wrong, 0) << "onset " << c.onset;
        // With the peak at 0 the marker 300 samples before the period's end is at 0 now.
        EXPECT_NEAR(samples[(kL - 300 + shift) % kL], expected[kL - 300], 1e-5) << "onset " << c.onset;
    }
}

// With the second channel as reference, the primary is placed by the main impulse of
// the reference response, so it keeps its delay relative to the reference; the
// reference buffer itself is not rotated. A negative reference impulse larger than
// every positive value is the main impulse, and inversion applies to both channels.
TEST_F(MlsFinish, SecondChannelSetsTheReferenceIndex) {
    struct Case {
        std::vector<Tap> referenceTaps;
        int invert;
        int expectedIndex;
    };
    const std::vector<Case> cases = {
        {{{40, 1.0f}}, 0, 40},
        {{{40, -1.0f}, {60, 0.5f}}, 0, 40},       // negative and larger: taken
        {{{40, -0.4f}, {60, 0.5f}}, 0, 60},       // negative but smaller: the greatest value
        {{{40, 1.0f}, {60, -0.5f}}, 1, 40},       // inverted, the -1 at 40 is the larger
        {{{700, 1.0f}}, 0, 700},                  // beyond 300: the primary wraps
    };
    const std::vector<Tap> primaryTaps = {{150, 0.8f}, {400, -0.3f}};  // acoustic path, later than the reference
    for (const Case& c : cases) {
        const auto leftSums = Sums(mls, primaryTaps, 2);
        const auto rightSums = Sums(mls, c.referenceTaps, 2);
        recorder.Settings.InputChannel = 0;
        recorder.Settings.DualChannel = 1;
        recorder.Settings.InvertPhase = c.invert;
        recorder.BlockCount = 2;

        EXPECT_EQ(recorder.Finish(leftSums.data(), rightSums.data(), work.data(), device), c.expectedIndex);

        const float sign = c.invert ? -1.0f : 1.0f;
        const auto primary = Deconvolved(primaryTaps, 2.0f * sign);
        const auto ref = Deconvolved(c.referenceTaps, sign);  // not calibrated, not rotated
        const int shift = c.expectedIndex <= 300 ? 300 - c.expectedIndex : kL - c.expectedIndex + 300;
        int wrongPrimary = 0, wrongReference = 0;
        for (int n = 0; n < kL; ++n) {
            wrongPrimary += std::fabs(samples[(n + shift) % kL] - primary[n]) > 1e-5f;
            wrongReference += std::fabs(reference[n] - ref[n]) > 1e-5f;
        }
        EXPECT_EQ(wrongPrimary, 0) << "reference index " << c.expectedIndex;
        EXPECT_EQ(wrongReference, 0) << "reference index " << c.expectedIndex;
        EXPECT_NEAR(samples[(150 - c.expectedIndex + 300 + kL) % kL], 0.8f * 2 * sign, 1e-4) << "delay kept";
    }
}

TEST(MlsSettlingWait, FirstRecordWaitsTheDeviceTimeLessOnePeriod) {
    struct Case {
        int transientsIdx, numSamples;
        float rateKHz;
        bool first;
        int ms;
    };
    for (Case c : {Case{2, 16383, 48, true, 300},  // 600 - 341 = 259, at least 300
                   Case{5, 16383, 48, true, 1159}, // 1500 - 341
                   Case{5, 16383, 48, false, 300}, Case{0, 524287, 8, true, 300},
                   Case{10, 65535, 44.1f, true, 3000 - 1486}})
        EXPECT_EQ(PirSettlingWaitMs(c.transientsIdx, c.numSamples, c.rateKHz, c.first), c.ms)
            << c.transientsIdx << " " << c.numSamples << " " << c.first;
}

TEST(MlsPageTexts, AveragesAndTimeConstant) {
    struct Case {
        const char* text;
        int averages;
    };
    for (Case c : {Case{"0", 1}, Case{"-3", 1}, Case{"", 1}, Case{"abc", 1}, Case{"4", 4}, Case{" 16", 16},
                   Case{"99999999999", 2147483647}})
        EXPECT_EQ(ParseAverages(c.text), c.averages) << "'" << c.text << "'";
    EXPECT_EQ(PirTimeConstantText(16383, 48000), "341.31 ms");
    EXPECT_EQ(PirTimeConstantText(524287, 8000), "65535.88 ms");
}

// A device that refuses every format: the MLS cannot start.
class RefusingPcm : public PcmBackend {
public:
    int DeviceCount(bool) override { return 1; }
    std::string DeviceName(int, bool) override { return "refusing"; }
    int Query(int, bool, const PcmFormatSpec&) override { return -22; }
    std::unique_ptr<PcmDevice> CreateDevice() override { return nullptr; }
    std::string ErrorText(int) override { return "Invalid argument"; }
};

// Record when the output cannot play: the format message names bits, not bytes, the
// header is filled, and Record reports that there is nothing to average (the page then
// unchecks Record and delivers nothing).
TEST(MlsRecord, OutputThatCannotPlayMeasuresNothing) {
    ASSERT_TRUE(GlobalBuffersAllocated() || AllocGlobalBuffers());
    RefusingPcm refusing;
    WdmSetBackend(&refusing);
    SoundSetDriverType(0);
    RecordingMessages shown;
    std::vector<float> reference(kL);
    PirMeasResult result;
    result.ResultSamples = GetGeneratorWorkBuffer();
    MlsRecorder recorder(result, reference.data());
    recorder.Settings.SampleRate = 44100;
    recorder.Settings.MlsLength = 32767;
    recorder.Settings.NumAverages = 3;
    DeviceSettings device;
    device.PcmFormat = 3;
    device.UseMic = 1;
    device.MicSens = 12.5f;
    GetDeviceSettings()->PcmFormat = 3;

    EXPECT_EQ(recorder.StartRecord(false, device), -1);

    ASSERT_FALSE(shown.shown.empty());
    EXPECT_EQ(shown.shown[0], "MM device absent or unsuported format: 44100Hz, 24 bits");
    EXPECT_FALSE(SoundIsOutputOpen());
    EXPECT_FALSE(SoundIsInputOpen());
    EXPECT_EQ(result.ResultReady, 0);
    const PirHeader& h = result.ResultHeader;
    EXPECT_EQ(h.SampleRate, 44100);
    EXPECT_FLOAT_EQ(h.SampleRateKHz, 44.1f);
    EXPECT_EQ(h.NumSamples, 32767);
    EXPECT_EQ(h.NumAverages, 3);
    EXPECT_EQ(h.RecordKind, 1);
    EXPECT_EQ(h.MeasuredFlag, 1);
    EXPECT_EQ(h.ExcitationType, 12);
    EXPECT_EQ(h.InputDevice, 1);
    EXPECT_FLOAT_EQ(h.Sensitivity, 0.0125f);
    EXPECT_EQ(recorder.FirstRecordWait, 1) << "no wait was spent";

    WdmSetBackend(nullptr);
    *GetDeviceSettings() = DeviceSettings();
}

}  // namespace
