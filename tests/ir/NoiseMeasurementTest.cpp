// Tests of the periodic-noise measurement without its window: a known response played
// through a simulated loop comes back by spectral division (single channel, dual channel,
// frequency-domain averaging), placed and calibrated; the generated noise follows the
// chosen spectrum and level; the pink cut-off edit; and a Record whose noise cannot play.
#include "ir/NoiseMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "core/SampleBuffers.h"
#include "dsp/Fft.h"
#include "platform/PcmDevice.h"
#include "support/RecordingMessages.h"

namespace {

constexpr int kN = 16384;
constexpr int kRate = 48000;

struct Tap {
    int delay;
    float gain;
};

// One period of `x` through the taps, delayed circularly by `lag` (the loop's phase at the
// start of the recording) and multiplied by `scale` (a sum of that many periods).
void ThroughLoop(const float* x, const std::vector<Tap>& taps, int lag, float scale, float* out) {
    for (int k = 0; k < kN; ++k) {
        double v = 0;
        for (const Tap& t : taps) v += t.gain * x[((k - t.delay - lag) % kN + kN) % kN];
        out[k] = float(v * scale);
    }
}

// Samples of `r` that differ from the taps placed at `at` (times `scale`) by more than
// `tolerance`; everything off the taps is expected near 0.
int Mismatches(const float* r, const std::vector<Tap>& taps, int at, float scale, float tolerance) {
    std::vector<float> expected(kN, 0.0f);
    for (const Tap& t : taps) expected[(at + t.delay) % kN] += t.gain * scale;
    int wrong = 0;
    for (int k = 0; k < kN; ++k) wrong += std::fabs(r[k] - expected[k]) > tolerance;
    return wrong;
}

class NoiseFinish : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GlobalBuffersAllocated() || AllocGlobalBuffers());
        result.ResultSamples = GetGeneratorWorkBuffer();
        recorder = std::make_unique<NoiseRecorder>(result);
        PirMeasurementSettings& s = recorder->Settings;
        s = PirMeasurementSettings();
        s.Length = kN;
        s.SampleRate = kRate;
        s.NoiseSpectrum = 0;
        s.OutVolume = -6;
        PirHeader& h = result.ResultHeader;
        h.NumSamples = kN;
        h.SampleRate = kRate;
        h.SampleRateKHz = kRate / 1000.0f;
        device = DeviceSettings();
        device.LineInFSmV = 2000;
        device.RightLineInFSmV = 500;
        device.LineOutFSmV = 1000;
        device.PowerAmpGain = 2;
        device.ExtLeftGain = 0.5f;  // single channel, left: 2000 / 1000 / (2 * 0.5) = 2
        device.ExtRightGain = 4;    // right: 500 / 1000 / (2 * 4) = 1/16
        // Dual channel, left primary: (4 / 0.5) * (2000 / 500) = 32; right primary: 1/32.
        left = GetLeftCaptureBuffer();
        right = GetRightCaptureBuffer();
        excitation = GetExcitationBuffer();
    }

    // A fresh period of the page's noise in `out`.
    void Noise(float* out) { GenerateNoisePeriod(recorder->Settings, out); }

    PirMeasResult result;
    std::unique_ptr<NoiseRecorder> recorder;
    DeviceSettings device;
    float* left = nullptr;
    float* right = nullptr;
    float* excitation = nullptr;
};

// Single channel: the period sums are divided by the number of periods, the spectrum of
// the preferred channel is divided by that of the played period, and the response's onset
// lands at sample 300 whatever the loop's phase; the scale is the channel's calibration,
// negated for an inverted input.
TEST_F(NoiseFinish, SingleChannelRecoversTheLoopResponse) {
    const std::vector<Tap> response = {{40, 0.9f}, {41, -0.3f}, {60, 0.2f}};
    struct Case {
        int channel, periods, invert, lag;
        float scale;
    };
    for (Case c : {Case{0, 1, 0, 0, 2.0f}, Case{0, 4, 0, 5000, 2.0f}, Case{1, 3, 0, 16000, 1.0f / 16},
                   Case{0, 2, 1, 123, -2.0f}}) {
        Noise(excitation);
        std::vector<float> other(kN);
        Noise(other.data());  // the other input hears something unrelated
        ThroughLoop(excitation, response, c.lag, float(c.periods), c.channel == 0 ? left : right);
        ThroughLoop(other.data(), {{0, 1.0f}}, 0, float(c.periods), c.channel == 0 ? right : left);
        recorder->Settings.InputChannel = c.channel;
        recorder->Settings.InvertPhase = c.invert;
        recorder->Settings.DualChannel = 0;
        recorder->BlockCount = c.periods;
        result.ResultReady = 0;
        const std::string what = "channel " + std::to_string(c.channel) + " periods " + std::to_string(c.periods) +
                                 " lag " + std::to_string(c.lag);

        recorder->Finish(device);

        EXPECT_EQ(result.ResultReady, 1) << what;
        EXPECT_EQ(result.ResultHeader.NumAverages, c.periods) << what;
        EXPECT_EQ(result.ResultHeader.RecordKind, 1) << what;
        // The onset (tap 40) at 300; the division drops the DC bin, which moves every
        // sample by sum(h) / N = 5e-5.
        EXPECT_EQ(Mismatches(result.ResultSamples, response, 300 - 40, c.scale, 2e-4f * std::fabs(c.scale)), 0)
            << what;
        EXPECT_NEAR(result.ResultSamples[300], 0.9f * c.scale, 2e-4f * std::fabs(c.scale)) << what;
    }
}

// Dual channel: the reference input replaces the played period, so the response is the
// primary's path relative to the reference's and keeps its delay: zero delay goes to 300.
// The scale is the ratio of the two inputs' calibrations. With the low-pass the response
// is the filter's (unit gain at DC, linear phase) and still centred where it was.
TEST_F(NoiseFinish, DualChannelKeepsTheDelayToTheReference) {
    const std::vector<Tap> primaryPath = {{25, 0.5f}, {90, -0.25f}};
    struct Case {
        int channel, invert;
        float scale;
    };
    for (Case c : {Case{0, 0, 32.0f}, Case{1, 0, 1.0f / 32}, Case{0, 1, -32.0f}}) {
        Noise(excitation);
        float* primary = c.channel == 0 ? left : right;
        float* reference = c.channel == 0 ? right : left;
        ThroughLoop(excitation, primaryPath, 7000, 2.0f, primary);
        ThroughLoop(excitation, {{3, 0.8f}}, 7000, 2.0f, reference);  // the reference's own delay and gain
        excitation[0] += 5.0f;  // what was played no longer matters
        recorder->Settings.InputChannel = c.channel;
        recorder->Settings.InvertPhase = c.invert;
        recorder->Settings.DualChannel = 1;
        recorder->Settings.FilterDualChannel = 0;
        recorder->BlockCount = 2;

        recorder->Finish(device);

        EXPECT_EQ(result.ResultHeader.RecordKind, 2) << "channel " << c.channel;
        const std::vector<Tap> relative = {{22, 0.5f / 0.8f}, {87, -0.25f / 0.8f}};
        EXPECT_EQ(Mismatches(result.ResultSamples, relative, 300, c.scale, 2e-4f * std::fabs(c.scale)), 0)
            << "channel " << c.channel << " invert " << c.invert;
    }

    Noise(excitation);
    ThroughLoop(excitation, {{0, 1.0f}}, 300, 1.0f, left);
    ThroughLoop(excitation, {{0, 1.0f}}, 300, 1.0f, right);
    recorder->Settings.InputChannel = 0;
    recorder->Settings.InvertPhase = 0;
    recorder->Settings.FilterDualChannel = 1;
    recorder->BlockCount = 1;
    device = DeviceSettings();  // scale 1
    recorder->Finish(device);
    const float* r = result.ResultSamples;
    double sum = 0;
    for (int k = -32; k <= 32; ++k) {
        sum += r[300 + k];
        EXPECT_NEAR(r[300 - k], r[300 + k], 1e-6f) << "symmetric about 300 at " << k;
    }
    EXPECT_NEAR(sum, 1.0, 65.0 / kN + 1e-4) << "the low-pass passes DC (the division removed 1/N per sample)";
    EXPECT_GT(r[300], 0.8f);
    EXPECT_NEAR(r[300 - 40], 0.0f, 1e-3f) << "nothing beyond the 65 taps";
}

// Frequency-domain averaging: each block has its own noise and its own phase; the cross
// spectra and the reference powers are summed (the first block replacing what the sums
// held) and divided at the end. Noise on the primary that is uncorrelated with the
// reference averages out.
TEST_F(NoiseFinish, FrequencyDomainBlocksSumCrossAndPowerSpectra) {
    const std::vector<Tap> primaryPath = {{10, 1.0f}, {200, 0.4f}};
    recorder->Settings.DualChannel = 1;
    recorder->Settings.FrAveraging = 1;
    recorder->Settings.InputChannel = 1;
    recorder->Settings.NumAverages = 3;
    ASSERT_TRUE(recorder->FrequencyDomain());
    for (int k = 0; k < kN; ++k) GetLeftRecordBuffer()[k] = GetRightRecordBuffer()[k] = 1e3f;  // stale sums
    const int lags[] = {0, 999, 12345};
    for (int block = 1; block <= 3; ++block) {
        Noise(excitation);
        ThroughLoop(excitation, primaryPath, lags[block - 1], 1.0f, right);
        ThroughLoop(excitation, {{0, 1.0f}}, lags[block - 1], 1.0f, left);
        recorder->BlockCount = block;
        recorder->AccumulateBlock();
    }
    device = DeviceSettings();
    recorder->Finish(device);
    EXPECT_EQ(result.ResultHeader.NumAverages, 3);
    EXPECT_EQ(result.ResultHeader.RecordKind, 2);
    EXPECT_EQ(Mismatches(result.ResultSamples, primaryPath, 300, 1.0f, 2e-4f), 0);

    // Uncorrelated noise 20 dB below the signal on the primary: the error of the response
    // falls with the number of blocks (power about 1/blocks).
    auto errorAfter = [&](int blocks) {
        std::vector<float> disturbance(kN);
        for (int block = 1; block <= blocks; ++block) {
            Noise(excitation);
            Noise(disturbance.data());
            ThroughLoop(excitation, primaryPath, 0, 1.0f, right);
            for (int k = 0; k < kN; ++k) right[k] += 0.1f * disturbance[k];
            ThroughLoop(excitation, {{0, 1.0f}}, 0, 1.0f, left);
            recorder->BlockCount = block;
            recorder->AccumulateBlock();
        }
        recorder->Finish(device);
        std::vector<float> expected(kN, 0.0f);
        for (const Tap& t : primaryPath) expected[300 + t.delay] = t.gain;
        double error = 0;
        for (int k = 0; k < kN; ++k) error += std::pow(result.ResultSamples[k] - expected[k], 2);
        return error;
    };
    const double one = errorAfter(1), sixteen = errorAfter(16);
    EXPECT_GT(one, 1e-4);
    EXPECT_LT(sixteen, one / 6) << "one block " << one << ", sixteen " << sixteen;
}

// The onset goes to 300 by a circular rotation: from 1000 left by 700, from 100 right by
// 200 (the end wraps to the front), and at 300 nothing moves.
TEST(NoisePlacement, SingleChannelOnsetGoesTo300) {
    struct Case {
        int onset;
    };
    for (Case c : {Case{1000}, Case{100}, Case{300}, Case{0}, Case{kN - 50}}) {
        std::vector<float> r(kN);
        for (int k = 0; k < kN; ++k) r[k] = 1e-4f * float(k % 97);  // marks every sample
        r[c.onset] = 1.0f;
        const std::vector<float> before = r;
        EXPECT_EQ(PlaceSingleChannelResponse(r.data(), kN), c.onset);
        const int shift = 300 - c.onset;
        int wrong = 0;
        for (int k = 0; k < kN; ++k) wrong += r[((k + shift) % kN + kN) % kN] != before[k];
        EXPECT_EQ(wrong, 0) << "onset " << c.onset;
    }
}

// The period follows the spectrum choice at the settings' level: white is flat, pink is
// flat up to the settings' cut-off and falls 3 dB per octave above it (magnitude
// sqrt((c - 1) / k) at bin k >= c), speech is played at 0.8 of the level.
TEST(NoisePeriod, SpectrumAndLevelFollowTheSettings) {
    ASSERT_TRUE(GlobalBuffersAllocated() || AllocGlobalBuffers());
    PirMeasurementSettings s;
    s.Length = kN;
    s.SampleRate = kRate;
    s.OutScale = 0.25f;
    s.OutVolume = -10;
    const double amplitude = 0.25 * std::pow(10.0, -10.0 / 20);
    std::vector<float> x(kN);
    auto rms = [&] {
        double sum = 0;
        for (float v : x) sum += double(v) * v;
        return std::sqrt(sum / kN);
    };
    auto magnitudes = [&] {
        std::vector<float> spectrum = x;
        RealFft(spectrum.data(), kN);
        std::vector<double> m(kN / 2);
        for (int k = 1; k < kN / 2; ++k) m[k] = std::hypot(spectrum[2 * k], spectrum[2 * k + 1]);
        return m;
    };

    s.NoiseSpectrum = 0;
    GenerateNoisePeriod(s, x.data());
    EXPECT_NEAR(rms(), amplitude, 1e-3 * amplitude);
    auto m = magnitudes();
    for (int k : {1, 100, 5000, kN / 2 - 1}) EXPECT_NEAR(m[k] / m[2], 1.0, 1e-3) << "white bin " << k;

    s.NoiseSpectrum = 1;
    s.PinkCutOff = 200;  // bin 68 at 48 kHz and 16k points
    GenerateNoisePeriod(s, x.data());
    EXPECT_NEAR(rms(), amplitude, 1e-3 * amplitude);
    m = magnitudes();
    for (int k : {2, 30, 67}) EXPECT_NEAR(m[k] / m[1], 1.0, 1e-3) << "pink bin " << k;
    for (int k : {68, 272, 4000}) EXPECT_NEAR(m[k] / m[1], std::sqrt(67.0 / k), 1e-3) << "pink bin " << k;

    for (int speech : {2, 3, 4}) {
        s.NoiseSpectrum = speech;
        GenerateNoisePeriod(s, x.data());
        EXPECT_NEAR(rms(), 0.8 * amplitude, 1e-3 * amplitude) << "speech " << speech;
    }
}

TEST(NoisePageTexts, PinkCutoffIsHeldTo20To2000Hz) {
    struct Case {
        const char* text;
        float hz;
        bool limited;
        const char* shown;
    };
    for (Case c : {Case{"5", 20, true, "   20"}, Case{"5000", 2000, true, " 2000"}, Case{"150.25", 150.25f, false, "  150"},
                   Case{"   20", 20, false, "   20"}, Case{"abc", 20, true, "   20"}, Case{"-40", 20, true, "   20"},
                   Case{"2000", 2000, false, " 2000"}, Case{"1e9", 2000, true, " 2000"},
                   Case{"1e999", 2000, true, " 2000"}, Case{"1e-999", 20, true, "   20"}}) {
        bool limited = !c.limited;
        EXPECT_EQ(ParsePinkCutoff(c.text, &limited), c.hz) << "'" << c.text << "'";
        EXPECT_EQ(limited, c.limited) << "'" << c.text << "'";
        EXPECT_EQ(PinkCutoffText(c.hz), c.shown) << "'" << c.text << "'";
    }
}

// A device that refuses every format: the noise cannot play.
class RefusingPcm : public PcmBackend {
public:
    int DeviceCount(bool) override { return 1; }
    std::string DeviceName(int, bool) override { return "refusing"; }
    int Query(int, bool, const PcmFormatSpec&) override { return -22; }
    std::unique_ptr<PcmDevice> CreateDevice() override { return nullptr; }
    std::string ErrorText(int) override { return "Invalid argument"; }
};

class NoiseRecordFailure : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GlobalBuffersAllocated() || AllocGlobalBuffers());
        WdmSetBackend(&refusing);
        SoundSetDriverType(0);
        result.ResultSamples = GetGeneratorWorkBuffer();
        recorder = std::make_unique<NoiseRecorder>(result);
        recorder->Settings = PirMeasurementSettings();
        recorder->Settings.Length = kN;
        recorder->Settings.SampleRate = 44100;
    }
    void TearDown() override { WdmSetBackend(nullptr); }

    RefusingPcm refusing;
    RecordingMessages shown;
    PirMeasResult result;
    std::unique_ptr<NoiseRecorder> recorder;
};

// Record when the noise cannot play: the engine's message, nothing to wait for, and a
// result held from before is no longer ready (the noise was built over it). The header
// names the excitation of each spectrum choice.
TEST_F(NoiseRecordFailure, RecordWithoutNoiseMeasuresNothing) {
    struct Case {
        int spectrum, type, variant;
    };
    DeviceSettings device;
    device.UseMic = 1;
    device.MicSens = 12.5f;
    for (Case c : {Case{0, 3, 0}, Case{1, 4, 0}, Case{2, 5, 0}, Case{3, 5, 1}, Case{4, 5, 2}}) {
        shown.shown.clear();
        result.ResultReady = 1;
        recorder->Settings.NoiseSpectrum = c.spectrum;
        recorder->Settings.NumAverages = 6;

        EXPECT_EQ(recorder->StartRecord(false, device), -1) << "spectrum " << c.spectrum;

        EXPECT_EQ(shown.shown.size(), 1u) << "spectrum " << c.spectrum;
        EXPECT_EQ(result.ResultReady, 0) << "spectrum " << c.spectrum;
        EXPECT_FALSE(SoundIsOutputOpen());
        EXPECT_FALSE(SoundIsInputOpen());
        const PirHeader& h = result.ResultHeader;
        EXPECT_EQ(h.ExcitationType, c.type) << "spectrum " << c.spectrum;
        EXPECT_EQ(h.ExcitationVariant, c.variant) << "spectrum " << c.spectrum;
        EXPECT_EQ(h.NumSamples, kN);
        EXPECT_EQ(h.NumAverages, 6);
        EXPECT_EQ(h.SampleRate, 44100);
        EXPECT_FLOAT_EQ(h.SampleRateKHz, 44.1f);
        EXPECT_EQ(h.RecordKind, 1);
        EXPECT_EQ(h.MeasuredFlag, 1);
        EXPECT_EQ(h.DualChFilter, 0);
        EXPECT_EQ(h.InputDevice, 1);
        EXPECT_FLOAT_EQ(h.Sensitivity, 0.0125f);
        EXPECT_EQ(recorder->FirstRecordWait, 1) << "no wait was spent";
    }
}

// Frequency domain: when the next block's noise cannot play, the measurement ends with the
// blocks already summed rather than capturing silence. In the time domain a block is
// only counted (the engine goes on averaging).
TEST_F(NoiseRecordFailure, BlockWhoseSuccessorCannotStartFinishes) {
    DeviceSettings device;
    recorder->Settings.NumAverages = 4;
    recorder->Settings.DualChannel = 1;
    recorder->Settings.FrAveraging = 0;
    result.ResultHeader.NumSamples = kN;
    EXPECT_FALSE(recorder->OnBlockReady(device, nullptr));
    EXPECT_EQ(recorder->BlockCount, 1);
    EXPECT_TRUE(shown.shown.empty());

    recorder->Settings.FrAveraging = 1;
    recorder->BlockCount = 0;
    EXPECT_TRUE(recorder->OnBlockReady(device, nullptr));
    EXPECT_EQ(recorder->BlockCount, 1);
    EXPECT_EQ(shown.shown.size(), 1u);
}

}  // namespace
