// tests/audio/SweepResponseJackTest.cpp — the engine's sweep response measurement with the
// generator's logarithmic sweep, through a real sound server and the loopback device
// simulator with a memoryless square law y = x + a·x². Deconvolved against the sweep, the
// response shows the linear impulse at the loop delay and the second harmonic's impulse
// T·ln 2 / ln(f2/f1) earlier: the harmonic of the sweep at time t is the sweep itself at
// t + T·ln 2 / ln(f2/f1), scaled by a·P/2 for a sweep of peak P.
#include "support/SoundServer.h"
#include "MessageLog.h"
#include "audio/AsioWrapper.h"
#include "audio/GeneratorPlayback.h"
#include "audio/SoundEngine.h"
#include "core/PirHeader.h"
#include "core/SampleBuffers.h"
#include "dsp/Fft.h"
#include "dsp/GeneratorOutput.h"
#include "dsp/Random.h"
#include "dsp/SpectrumUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kSweep = 32768;   // samples of sweep (0.68 s); the period is twice that
constexpr int kPeriod = 2 * kSweep;
constexpr double kSquare = 0.1; // a of the simulator's square law
constexpr double kF1 = 5.0;     // the generator's logarithmic sweep: 5 Hz to half the rate
constexpr double kF2 = kRate / 2.0;
constexpr double kLowHz = 100.0;  // band kept in the deconvolved response
constexpr double kHighHz = 20000.0;

// Envelope of the band-limited impulse response: the deconvolved response and its
// quadrature (every bin turned by -90°), both kept to 100 Hz .. 20 kHz so that the step
// the square law's DC term makes and the sweep's unexcited edges stay out.
std::vector<double> ResponseEnvelope(const float* excitation, const float* response)
{
    std::vector<float> x(excitation, excitation + kPeriod);
    std::vector<float> y(response, response + kPeriod);
    RealFft(x.data(), kPeriod);
    RealFft(y.data(), kPeriod);
    float strongest = 0;
    for (int b = 1; b < kPeriod / 2; ++b)
        strongest = std::max(strongest, x[2 * b] * x[2 * b] + x[2 * b + 1] * x[2 * b + 1]);
    std::vector<float> h(kPeriod), q(kPeriod);
    DivideSpectra(kPeriod, x.data(), y.data(), h.data(), 1e-6f * strongest);
    const double binHz = double(kRate) / kPeriod;
    h[0] = h[1] = 0;
    for (int b = 1; b < kPeriod / 2; ++b) {
        if (b * binHz < kLowHz || b * binHz > kHighHz) h[2 * b] = h[2 * b + 1] = 0;
        q[2 * b] = h[2 * b + 1];
        q[2 * b + 1] = -h[2 * b];
    }
    q[0] = q[1] = 0;
    RealIfft(h.data(), kPeriod);
    RealIfft(q.data(), kPeriod);
    std::vector<double> envelope(kPeriod);
    for (int i = 0; i < kPeriod; ++i)
        envelope[i] = std::hypot(double(h[i]), double(q[i])) / kPeriod;
    return envelope;
}

class SweepResponseJackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = jacktest::SharedServer();
        KELVO_NEED_SOUND_SERVER(server);
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
        messagelog::Start();
        window = messagelog::FakeWindow(7);
        previousOutput = SetGeneratorOutput(nullptr);
        InstallGeneratorPlayback();
        previousAmplitude = GetGenAmplitude();
        SetGenAmplitude(0.5f, 0.0f);
        SoundSetDriverType(1);
    }
    void TearDown() override
    {
        SoundCloseOutputIfOpen();
        SoundCloseInputIfOpen();
        SoundSetDriverType(0);
        SoundSetSweepGenerator(nullptr);
        SetGeneratorOutput(previousOutput);
        SetGenAmplitude(previousAmplitude, 0.0f);
    }
    std::string server;
    wxWindow* window = nullptr;
    GeneratorOutput* previousOutput = nullptr;
    float previousAmplitude = 0.25f;
};

TEST_F(SweepResponseJackTest, SecondHarmonicComesAheadOfTheLinearResponseByTheSweepsOctaveTime)
{
    jacktest::SharedServerLock lock;
    int index = jacktest::DriverIndexOf(server);
    ASSERT_GE(index, 0);
    AsioSetDevice(server, 0, 0);
    jacktest::Simulator sim(server, {"--fir", "1", "--square", std::to_string(kSquare), "--watch", "kelvo"});
    ASSERT_TRUE(sim.Ready());

    PirHeader h{};
    h.NumSamples = kSweep;
    h.NumAverages = 1;
    h.SampleRate = kRate;
    h.ExcitationType = 14;
    // A late cycle (the test server runs without real-time priority) breaks the loop's
    // continuity, and one late enough for the server to drop a client ends the measurement
    // without its finished message: a run that lost cycles is taken again, never judged.
    jacktest::UndisturbedRuns runs(server);
    ASSERT_TRUE(runs.Run([&] {
        messagelog::Clear();
        if (SoundMeasureResponse(5, &h, window, 0) != 1) return false;
        const bool finished = messagelog::WaitFor(window, WM_SOUND_FINISHED, 1, 10000);
        SoundCloseOutput();
        SoundCloseInput();
        return finished;
    })) << runs.Story();
    // The engine reports an overrun only when the server lost a cycle.
    EXPECT_EQ(messagelog::Count(window, WM_SOUND_OVERRUN), 0);

    const float* excitation = GetExcitationBuffer();
    const double peak = *std::max_element(excitation, excitation + kPeriod);
    ASSERT_NEAR(peak, std::sqrt(2.0) * 0.5, 0.01) << "not the generator's logarithmic sweep";
    std::vector<double> envelope = ResponseEnvelope(excitation, GetLeftCaptureBuffer());

    const int linear = int(std::max_element(envelope.begin(), envelope.end()) - envelope.begin());
    // The loop delays the sweep by no more than the server's round trip.
    ASSERT_LE(linear, AsioGetLatency()) << "the linear impulse lies past the loop's latency";
    // The simulator's linear path has unit gain: an impulse kept to 100 Hz .. 20 kHz has
    // the envelope (20000 - 100) / 24000 at its centre.
    EXPECT_NEAR(envelope[linear], (kHighHz - kLowHz) / kF2, 0.02);

    const double lead = kSweep * std::log(2.0) / std::log(kF2 / kF1);
    const int expected = int(std::lround(linear - lead + kPeriod)) % kPeriod;
    int harmonic = expected;
    for (int i = expected - 400; i <= expected + 400; ++i) {
        const int k = (i + kPeriod) % kPeriod;
        if (envelope[k] > envelope[harmonic]) harmonic = k;
    }
    EXPECT_LE(std::abs(harmonic - expected), 3)
        << "linear at " << linear << ", harmonic at " << harmonic << ", expected " << expected
        << " (" << lead << " samples ahead)";
    // Its size is that of the harmonic, a·P/2 of the linear one, not a stray ripple.
    const double ratio = envelope[harmonic] / envelope[linear];
    const double expectedRatio = kSquare * peak / 2.0;
    EXPECT_GT(ratio, 0.5 * expectedRatio) << ratio;
    EXPECT_LT(ratio, 1.5 * expectedRatio) << ratio;
    RecordProperty("harmonic_ratio", std::to_string(ratio));
    RecordProperty("linear_at", linear);
    RecordProperty("harmonic_at", harmonic);
}

} // namespace
