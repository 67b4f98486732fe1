// Tests of the sweep measurement without its window: the finish step on synthetic
// period sums made from the generator's own sweeps (spectral division, averaging,
// calibration, inversion, the three placements, the dual-channel quotient and its
// filter), the second harmonic of a logarithmic sweep, and Record through the
// in-process loopback device.
#include "ir/SweepMeasurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "../audio/LoopbackPcm.h"
#include "../audio/MessageLog.h"
#include "audio/GeneratorPlayback.h"
#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "core/SampleBuffers.h"
#include "dsp/Fft.h"
#include "dsp/GeneratorOutput.h"
#include "dsp/Random.h"
#include "dsp/SignalGenerator.h"
#include "ir/MlsMeasurement.h"
#include "support/RecordingMessages.h"

namespace {

constexpr int kRate = 48000;
constexpr int kLead = 2048;  // the engine's leading zeros before the sweep

struct Tap {
    int delay;
    float gain;
};

// The sweep as the engine plays it: m samples, kLead zeros first, at generator
// amplitude 0.5 (the page's level: 2 x 0.25 at 0 dB).
std::vector<float> Sweep(bool logarithmic, int m) {
    SetGenAmplitude(0.5f, 0);
    std::vector<float> x(std::size_t(m), 0.0f);
    if (logarithmic)
        GenerateLogSweep(m, kLead, x.data(), kRate, 0);
    else
        GenerateLinearSweep(m, kLead, x.data(), kRate, 0);
    return x;
}

// `periods` periods of `x` through the taps, summed as the response callback leaves
// them: the loop is periodic, so each period is the circular convolution.
std::vector<float> Through(const std::vector<float>& x, const std::vector<Tap>& taps, int periods) {
    const int m = int(x.size());
    std::vector<float> y(x.size(), 0.0f);
    for (int k = 0; k < m; ++k) {
        double v = 0;
        for (const Tap& t : taps) v += double(t.gain) * x[std::size_t(((k - t.delay) % m + m) % m)];
        y[std::size_t(k)] = float(v * periods);
    }
    return y;
}

// A loudspeaker-and-room-like response: direct sound, its tail and a few reflections.
std::vector<Tap> KnownFir(int delay) {
    return {{delay, 0.5f},       {delay + 1, 0.2f},    {delay + 57, -0.15f},
            {delay + 180, 0.08f}, {delay + 181, 0.04f}, {delay + 430, -0.03f}};
}

// The response the taps describe, in n samples, each tap moved by `shift`.
std::vector<float> Expected(const std::vector<Tap>& taps, int n, int shift, float scale) {
    std::vector<float> h(std::size_t(n), 0.0f);
    for (const Tap& t : taps)
        if (t.delay + shift >= 0 && t.delay + shift < n) h[std::size_t(t.delay + shift)] += t.gain * scale;
    return h;
}

// Largest deviation of `r` from `expected` over n samples, relative to the largest
// expected magnitude.
double RelativeError(const float* r, const std::vector<float>& expected) {
    double error = 0, largest = 0;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        error = std::max(error, std::fabs(double(r[k]) - expected[k]));
        largest = std::max(largest, std::fabs(double(expected[k])));
    }
    return error / largest;
}

class SweepFinish : public ::testing::Test {
protected:
    void SetUp() override {
        device = DeviceSettings();
        device.LineInFSmV = 2000;
        device.RightLineInFSmV = 500;
        device.LineOutFSmV = 1000;
        device.PowerAmpGain = 2;
        device.ExtLeftGain = 0.5f;  // single channel, left: 2000 / 1000 / (0.5 * 2) = 2
        device.ExtRightGain = 4;    // single channel, right: 500 / 1000 / (4 * 2) = 0.0625
        recorder.Settings = PirMeasurementSettings();
        recorder.Settings.SampleRate = kRate;
        result.ResultHeader.SampleRate = kRate;
    }

    // Runs the finish step on the sums as the page does, the result in the excitation.
    void Finish(int n, std::vector<float> left, std::vector<float> right, std::vector<float> sweep, int periods) {
        excitation = std::move(sweep);
        leftSums = std::move(left);
        rightSums = std::move(right);
        result.ResultHeader.NumSamples = n;
        result.ResultSamples = excitation.data();
        result.ResultReady = 0;
        recorder.BlockCount = periods;
        recorder.Finish(leftSums.data(), rightSums.data(), excitation.data(), device);
    }
    const float* Result() const { return excitation.data(); }

    DeviceSettings device;
    PirMeasResult result;
    SweepRecorder recorder{result};
    std::vector<float> excitation, leftSums, rightSums;
};

// A known FIR behind a loop delay comes back by division by the sweep's spectrum, its
// onset at sample 300, averaged over the summed periods, calibrated for the preferred
// channel and inverted on request. The other channel carries something else entirely.
TEST_F(SweepFinish, KnownFirComesBackAtSample300) {
    struct Case {
        bool logarithmic;
        int channel, periods, invert;
        float scale;  // the channel's calibration, signed
    };
    // Largest error relative to the largest tap: the division is exact up to the DC bin,
    // which it leaves empty (a shift of sum(h) / 2N), and rounding.
    constexpr double accuracy = 1e-4;
    constexpr int n = 32768;
    constexpr int delay = 37;
    const auto taps = KnownFir(delay);
    for (Case c : {Case{true, 0, 1, 0, 2.0f}, Case{true, 1, 3, 1, -0.0625f}, Case{false, 0, 4, 1, -2.0f},
                   Case{false, 1, 1, 0, 0.0625f}}) {
        const std::string what = std::string(c.logarithmic ? "log" : "linear") + " channel " +
                                 std::to_string(c.channel) + " periods " + std::to_string(c.periods);
        recorder.Settings.InputChannel = c.channel;
        recorder.Settings.InvertPhase = c.invert;
        recorder.Settings.DualChannel = 0;
        const auto sweep = Sweep(c.logarithmic, 2 * n);
        const auto measured = Through(sweep, taps, c.periods);
        const auto other = Through(sweep, {{900, -0.7f}}, c.periods);
        Finish(n, c.channel == 0 ? measured : other, c.channel == 0 ? other : measured, sweep, c.periods);

        EXPECT_EQ(result.ResultReady, 1) << what;
        EXPECT_EQ(result.ResultHeader.NumAverages, c.periods) << what;
        EXPECT_EQ(result.ResultHeader.RecordKind, 1) << what;
        const auto expected = Expected(taps, n, 300 - delay, c.scale);
        const double error = RelativeError(Result(), expected);
        EXPECT_LT(error, accuracy) << what;
        RecordProperty(c.logarithmic ? "log_error" : "linear_error", std::to_string(error));
        // The 263 samples the onset moved by are silence in front of it.
        EXPECT_EQ(*std::max_element(Result(), Result() + 300 - delay, [](float a, float b) {
            return std::fabs(a) < std::fabs(b);
        }), 0.0f) << what;
    }
}

// Without centre peak the onset goes to sample 300 without wrapping: an onset before
// 300 is moved right and the front filled with zeros, losing the end of the kept
// samples; an onset behind it is moved left, pulling in samples from beyond the kept
// length; an onset at 300 stays.
TEST_F(SweepFinish, OnsetPlacementMovesWithoutWrapping) {
    constexpr int n = 16384;
    struct Case {
        std::vector<Tap> taps;
        int onset;
    };
    const std::vector<Case> cases = {
        {{{100, 1.0f}, {n - 250, 0.05f}, {n - 150, 0.04f}}, 100},  // the tap at n - 150 is lost
        {{{300, 1.0f}, {n - 150, 0.04f}}, 300},
        {{{1000, -1.0f}, {995, 0.3f}, {n + 100, 0.04f}}, 995},     // n + 100 comes into view
    };
    recorder.Settings.InputChannel = 0;
    recorder.Settings.InvertPhase = 0;
    recorder.Settings.DualChannel = 0;
    recorder.Settings.CentrePeak = 0;
    const auto sweep = Sweep(false, 2 * n);
    for (const Case& c : cases) {
        const auto sums = Through(sweep, c.taps, 1);
        Finish(n, sums, sums, sweep, 1);
        const auto expected = Expected(c.taps, n, 300 - c.onset, 2.0f);
        EXPECT_LT(RelativeError(Result(), expected), 1e-4) << "onset " << c.onset;
        if (c.onset < 300) {
            for (int k = 0; k < 300 - c.onset; ++k) ASSERT_EQ(Result()[k], 0.0f) << "onset " << c.onset << " at " << k;
        }
    }
}

// Centre peak: a peak in the first quarter of the period moves circularly to the middle
// of the kept samples, bringing what lies before it at the end of the period (the
// harmonics of a sweep) in front of it; a peak at or behind that middle stays put.
TEST_F(SweepFinish, CentrePeakMovesAnEarlyPeakToTheMiddle) {
    constexpr int n = 16384;
    struct Case {
        std::vector<Tap> taps;
        int shift;  // how far every tap moves, circularly over 2n
    };
    const std::vector<Case> cases = {
        {{{100, 1.0f}, {2 * n - 40, 0.1f}}, n / 2 - 100},
        {{{0, -1.0f}, {500, 0.2f}}, n / 2},
        {{{n / 2, 1.0f}, {n / 2 - 200, 0.1f}}, 0},
        {{{n / 2 + 10, 1.0f}, {60, 0.1f}}, 0},
    };
    recorder.Settings.InputChannel = 0;
    recorder.Settings.DualChannel = 0;
    recorder.Settings.CentrePeak = 1;
    const auto sweep = Sweep(false, 2 * n);
    for (const Case& c : cases) {
        const auto sums = Through(sweep, c.taps, 1);
        Finish(n, sums, sums, sweep, 1);
        std::vector<Tap> moved;
        for (const Tap& t : c.taps) moved.push_back({(t.delay + c.shift) % (2 * n), t.gain});
        EXPECT_LT(RelativeError(Result(), Expected(moved, n, 0, 2.0f)), 1e-4) << "peak " << c.taps[0].delay;
    }
}

// Dual channel: the primary is divided by the second channel, so the reference's own
// delay and gain drop out and the response keeps only the difference between the two
// paths, placed behind sample 300. The scale compares the two inputs' full scales and
// external gains; the result is a dual-channel response.
TEST_F(SweepFinish, DualChannelDividesByTheReference) {
    constexpr int n = 32768;
    struct Case {
        int channel, invert;
        float scale;  // (other ext. gain / own ext. gain) x (own full scale / other full scale), signed
    };
    const std::vector<Tap> reference = {{50, 0.5f}};
    std::vector<Tap> primary = KnownFir(50 + 37);
    for (Tap& t : primary) t.gain *= 0.5f;  // the same 0.5 as the reference: the quotient is KnownFir(37)
    for (Case c : {Case{0, 0, (4.0f / 0.5f) * (2000.0f / 500.0f)}, Case{1, 1, -(0.5f / 4.0f) * (500.0f / 2000.0f)}}) {
        recorder.Settings.InputChannel = c.channel;
        recorder.Settings.InvertPhase = c.invert;
        recorder.Settings.DualChannel = 1;
        recorder.Settings.FilterDualChannel = 0;
        recorder.Settings.CentrePeak = 1;  // has no effect in dual mode
        const auto sweep = Sweep(true, 2 * n);
        const auto primarySums = Through(sweep, primary, 2);
        const auto referenceSums = Through(sweep, reference, 2);
        Finish(n, c.channel == 0 ? primarySums : referenceSums, c.channel == 0 ? referenceSums : primarySums,
               sweep, 2);
        EXPECT_EQ(result.ResultHeader.RecordKind, 2) << "channel " << c.channel;
        EXPECT_EQ(result.ResultHeader.NumAverages, 2);
        EXPECT_LT(RelativeError(Result(), Expected(KnownFir(37), n, 300, c.scale)), 1e-4) << "channel " << c.channel;
    }
}

// A second input that delivered digital silence (nothing connected) gives an empty
// response, not the 0/0 of a floor taken from a reference without any strong bin.
TEST_F(SweepFinish, SilentReferenceGivesAnEmptyResponse) {
    constexpr int n = 16384;
    recorder.Settings.InputChannel = 1;
    recorder.Settings.DualChannel = 1;
    recorder.Settings.FilterDualChannel = 0;
    const auto sweep = Sweep(true, 2 * n);
    Finish(n, std::vector<float>(2 * n, 0.0f), Through(sweep, KnownFir(40), 1), sweep, 1);
    int notZero = 0;
    for (int k = 0; k < n; ++k) notZero += !(Result()[k] == 0.0f);
    EXPECT_EQ(notZero, 0);
    EXPECT_EQ(result.ResultReady, 1);
}

// With the filter the quotient is low-passed and moved by 268, which with the filter's
// lag of 32 puts the impulse at 300 as well; the low-pass is symmetric about it and
// takes away what lies at half the sample rate, which the unfiltered response keeps.
TEST_F(SweepFinish, DualChannelFilterKeepsTheImpulseAt300) {
    constexpr int n = 16384;
    recorder.Settings.InputChannel = 0;
    recorder.Settings.DualChannel = 1;
    device = DeviceSettings();  // a scale of 1
    const auto sweep = Sweep(false, 2 * n);
    const auto sums = Through(sweep, {{20, 1.0f}}, 1);
    for (int filter : {0, 1}) {
        recorder.Settings.FilterDualChannel = filter;
        Finish(n, sums, sums, sweep, 1);
        const float* r = Result();
        EXPECT_EQ(FindPeakIndex(r, n), 300) << "filter " << filter;
        double nyquist = 0;
        for (int k = 0; k < n; ++k) nyquist += (k % 2 ? -1.0 : 1.0) * r[k];
        if (filter) {
            for (int k = 1; k <= 40; ++k) EXPECT_NEAR(r[300 - k], r[300 + k], 1e-6) << k;
            EXPECT_LT(std::fabs(nyquist), 1e-3);
            EXPECT_LT(r[300], 0.95f);
        } else {
            EXPECT_NEAR(r[300], 1.0f, 1e-4);
            EXPECT_NEAR(std::fabs(nyquist), 1.0, 1e-3);
        }
    }
}

// Below about 10 Hz both dual-channel spectra are faded: 65536 samples at 48 kHz give a
// bin width of 0.366 Hz and K = 27, and bin 26 is faded by almost nothing.
TEST(SweepDualChannelFade, BinsBelowTenHertz) {
    struct Case {
        int rate, m, bins;
    };
    for (Case c : {Case{48000, 131072, 27}, Case{48000, 32768, 7}, Case{8000, 1048576, 1311}, Case{192000, 32768, 2}})
        EXPECT_EQ(DualChannelFadeBins(c.rate, c.m), c.bins) << c.rate << " " << c.m;
    // ((1 - cos(2 pi i / 53)) / 2)^2
    EXPECT_NEAR(DualChannelFadeWeight(1, 27), 1.23163e-5f, 1e-9f);
    EXPECT_NEAR(DualChannelFadeWeight(13, 27), 0.235403f, 1e-5f);
    EXPECT_NEAR(DualChannelFadeWeight(26, 27), 0.99824f, 1e-5f);
}

// A square law y = x + a x^2 on a logarithmic sweep from f1 to f2 of T seconds: the
// second harmonic at time t is the sweep itself T ln 2 / ln(f2 / f1) later, so the
// deconvolved harmonic comes that much ahead of the linear response, with a x P / 2
// of its size for a sweep of peak P. The centre-peak placement shows both. Only the
// harmonic term of x^2 is added: its DC part would fill the bins below the sweep's 5 Hz.
TEST_F(SweepFinish, LogSweepPutsTheSecondHarmonicAhead) {
    constexpr int n = 32768;
    constexpr double a = 0.1;
    const auto sweep = Sweep(true, 2 * n);
    const double peak = *std::max_element(sweep.begin(), sweep.end());
    ASSERT_NEAR(peak, 0.5 * std::sqrt(2.0), 1e-3);
    std::vector<float> y(sweep.size());
    for (std::size_t k = 0; k < y.size(); ++k) {
        const double x = sweep[k];
        const bool sweeping = int(k) >= kLead && int(k) < kLead + n;
        y[k] = float(x + a * (x * x - (sweeping ? peak * peak / 2 : 0.0)));
    }
    const auto sums = Through(y, {{90, 1.0f}}, 1);
    recorder.Settings.InputChannel = 0;
    recorder.Settings.DualChannel = 0;
    recorder.Settings.CentrePeak = 1;
    device = DeviceSettings();
    Finish(n, sums, sums, sweep, 1);

    // Envelope of the kept samples within 100 Hz .. 20 kHz (analytic signal by FFT).
    std::vector<float> spectrum(Result(), Result() + n), quadrature(static_cast<std::size_t>(n), 0.0f);
    RealFft(spectrum.data(), n);
    const double binHz = double(kRate) / n;
    spectrum[0] = spectrum[1] = 0;
    for (int b = 1; b < n / 2; ++b) {
        if (b * binHz < 100 || b * binHz > 20000) spectrum[2 * b] = spectrum[2 * b + 1] = 0;
        quadrature[2 * b] = spectrum[2 * b + 1];
        quadrature[2 * b + 1] = -spectrum[2 * b];
    }
    RealIfft(spectrum.data(), n);
    RealIfft(quadrature.data(), n);
    std::vector<double> envelope(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) envelope[std::size_t(k)] = std::hypot(spectrum[std::size_t(k)], quadrature[std::size_t(k)]);

    const int linear = int(std::max_element(envelope.begin(), envelope.end()) - envelope.begin());
    EXPECT_EQ(linear, n / 2);
    const double lead = n * std::log(2.0) / std::log(kRate / 2.0 / 5.0);  // 2679.6 samples
    const int expected = int(std::lround(n / 2 - lead));
    int harmonic = expected - 400;
    for (int k = expected - 400; k <= expected + 400; ++k)
        if (envelope[std::size_t(k)] > envelope[std::size_t(harmonic)]) harmonic = k;
    EXPECT_LE(std::abs(harmonic - expected), 2) << "harmonic at " << harmonic << ", expected " << expected;
    const double ratio = envelope[std::size_t(harmonic)] / envelope[std::size_t(linear)];
    EXPECT_NEAR(ratio, a * peak / 2, 0.1 * a * peak / 2);
    RecordProperty("harmonic_ratio", std::to_string(ratio));
}

TEST(SweepSettling, FirstRecordWaitsTheDeviceTime) {
    struct Case {
        int transientsIdx, ms;
    };
    for (Case c : {Case{0, 200}, Case{1, 300}, Case{2, 600}, Case{5, 1500}})
        EXPECT_EQ(SweepSettlingMs(c.transientsIdx), c.ms) << c.transientsIdx;
}

// Record through the in-process loopback device: the engine plays the sweep the number
// of averages times, the block messages count the periods, and the finished response is
// the loop's identity at sample 300. A refused output leaves nothing running.
class SweepRecord : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
        loopback.Reset();
        WdmSetBackend(&loopback);
        SoundSetDriverType(0);
        messagelog::Start();
        window = messagelog::FakeWindow(3);
        device = DeviceSettings();
        device.PcmFormat = 5;
        device.ADDAtransientsIdx = 0;
        device.UseMic = 1;
        device.MicSens = 12.5f;
        saved = *GetDeviceSettings();
        *GetDeviceSettings() = device;
        result.ResultSamples = GetExcitationBuffer();
        previousOutput = SetGeneratorOutput(nullptr);
        InstallGeneratorPlayback();  // the program does this at start-up: the engine gets its sweeps
    }
    void TearDown() override {
        SoundCloseOutputIfOpen();
        SoundCloseInputIfOpen();
        SoundSetSweepGenerator(nullptr);
        SetGeneratorOutput(previousOutput);
        WdmSetBackend(nullptr);
        *GetDeviceSettings() = saved;
    }

    LoopbackPcm loopback;
    wxWindow* window = nullptr;
    DeviceSettings device, saved;
    PirMeasResult result;
    GeneratorOutput* previousOutput = nullptr;
};

TEST_F(SweepRecord, LoopbackIdentityComesBackAtSample300) {
    SweepRecorder recorder(result);
    recorder.Settings = PirMeasurementSettings();
    recorder.Settings.Length = 16384;
    recorder.Settings.SampleRate = 48000;
    recorder.Settings.SweepAverages = 3;
    recorder.Settings.LogFrSweep = 0;
    recorder.Settings.OutVolume = -6;

    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(recorder.StartRecord(false, device, window), 1);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Settling with "ADDAtransientsIdx" 0 still takes 200 ms, besides the monitor's and
    // the measurement start's own 100 ms pauses.
    EXPECT_GE(elapsed, std::chrono::milliseconds(200 + 100 + 100));
    EXPECT_EQ(recorder.FirstRecordWait, 0);
    EXPECT_EQ(recorder.BlockCount, 1);
    EXPECT_NEAR(GetGenAmplitude(), 0.5f * std::pow(10.0f, -6.0f / 20), 1e-6f);
    const PirHeader& h = result.ResultHeader;
    EXPECT_EQ(h.NumSamples, 16384);
    EXPECT_EQ(h.NumAverages, 3);
    EXPECT_EQ(h.ExcitationType, 13);
    EXPECT_EQ(h.ExcitationVariant, 5);
    EXPECT_EQ(h.InputDevice, 1);
    EXPECT_FLOAT_EQ(h.Sensitivity, 0.0125f);

    ASSERT_TRUE(messagelog::WaitFor(window, WM_SOUND_FINISHED, 1, 20000));
    for (int i = messagelog::Count(window, WM_SOUND_BLOCK_READY); i > 0; --i) recorder.OnBlockReady();
    EXPECT_EQ(recorder.BlockCount, 3);
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    recorder.Finish(GetLeftCaptureBuffer(), GetRightCaptureBuffer(), GetExcitationBuffer(), device);

    EXPECT_EQ(result.ResultReady, 1);
    EXPECT_EQ(h.NumAverages, 3);
    EXPECT_EQ(FindPeakIndex(result.ResultSamples, 16384), 300);
    EXPECT_NEAR(result.ResultSamples[300], 1.0f, 1e-4f);
    float elsewhere = 0;
    for (int k = 301; k < 16384; ++k) elsewhere = std::max(elsewhere, std::fabs(result.ResultSamples[k]));
    EXPECT_LT(elsewhere, 1e-4f);
}

TEST_F(SweepRecord, RefusedOutputLeavesNothingRunning) {
    RecordingMessages shown;
    loopback.failOutputOpen = true;
    SweepRecorder recorder(result);
    recorder.Settings.Length = 16384;
    recorder.Settings.SampleRate = 48000;
    EXPECT_EQ(recorder.StartRecord(false, device, window), 0);
    EXPECT_FALSE(shown.shown.empty());
    EXPECT_FALSE(SoundIsInputOpen());
    EXPECT_FALSE(SoundIsOutputOpen());
}

}  // namespace
