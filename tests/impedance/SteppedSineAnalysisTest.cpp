// The stepped-sine run's arithmetic: the frequency table and step timing of the settings, the
// single-frequency DFT on sines of known amplitude and phase, the harmonic sum, and one step's
// impedance from two synthetic channels of a known divider, finite at any finite level.
#include "core/LevelLimits.h"
#include "impedance/DunxSettings.h"
#include "impedance/ReferenceDivider.h"
#include "impedance/SteppedSineAnalysis.h"
#include "support/RecordingMessages.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <vector>

using namespace dunx;

namespace {


std::vector<float> Sine(int n, double fs, std::initializer_list<std::tuple<double, double, double>> parts) {
    std::vector<float> x(n, 0.0f);
    for (auto [f, amplitude, phaseDegrees] : parts)
        for (int i = 0; i < n; ++i)
            x[i] += static_cast<float>(amplitude * std::sin(2 * kPi * f * i / fs + phaseDegrees * kPi / 180));
    return x;
}

// White noise, uniform in +-amplitude: an input's own noise, the same on every run.
std::vector<float> Noise(int n, double amplitude, unsigned seed) {
    std::vector<float> x(n);
    std::uint32_t state = seed;
    for (float& v : x) {
        state = state * 1664525u + 1013904223u;
        v = float(amplitude * ((state >> 8) / double(1u << 23) - 1));
    }
    return x;
}

ImpMeasurementSettings Settings() {
    ImpMeasurementSettings s;
    s.SampleRate = 48000;
    s.LowCutOffHz = 20;
    s.HighCutOffHz = 20000;
    s.SwResolution = 24;
    return s;
}

}  // namespace

TEST(SteppedSineTable, OnBinsAscendingToTheStopFrequency) {
    for (int resolution : {24, 48}) {
        ImpMeasurementSettings s = Settings();
        s.SwResolution = resolution;
        RecordingMessages messages;
        const std::vector<float> table = BuildSteppedSineTable(s);
        EXPECT_TRUE(messages.shown.empty());
        const double bin = 48000.0 / 262144;
        ASSERT_FALSE(table.empty());
        EXPECT_NEAR(table[0], 109 * bin, 1e-4);
        for (std::size_t i = 0; i < table.size(); ++i) {
            const double k = table[i] / bin;
            ASSERT_NEAR(k, std::round(k), 1e-6 * k) << i;  // an exact bin, stored as a float
            if (i > 0) {
                ASSERT_GT(table[i], table[i - 1]) << i;
            }
        }
        EXPECT_GE(table.back(), 20000.0f);
        EXPECT_LT(table[table.size() - 2], 20000.0f);
        // Ten octaves at the resolution, give or take the snapping at the ends.
        EXPECT_NEAR(double(table.size()), 10.0 * resolution + 1, 2) << resolution;
    }
}

TEST(SteppedSineTable, EdgesOfTheSettings) {
    ImpMeasurementSettings s = Settings();
    s.LowCutOffHz = 0.01f;
    s.HighCutOffHz = 1;
    EXPECT_NEAR(BuildSteppedSineTable(s).front(), 48000.0 / 262144, 1e-6);
    s.LowCutOffHz = 500;
    s.HighCutOffHz = 400;
    {
        RecordingMessages messages;
        EXPECT_TRUE(BuildSteppedSineTable(s).empty());
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Start frequency greater than stop frequency!"});
    }
    s.LowCutOffHz = 10000;
    s.HighCutOffHz = 24000;
    RecordingMessages messages;
    const std::vector<float> table = BuildSteppedSineTable(s);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Error: stop frequency greater than half of the sampling frequency!"});
    ASSERT_FALSE(table.empty());
    EXPECT_LT(table.back(), 24000.0f);
}

TEST(SteppedSineTiming, WholePeriodsAfterTheTransient) {
    struct Case { float f; float intg, transit; int integration, transient, capture; bool ok; };
    for (Case c : {Case{20, 0.2f, 0.1f, 14400, 4800, 21120, true},
                   Case{1000, 0.01f, 0.0f, 2064, 480, 2798, true},  // 2048 samples at least, 10 ms transient
                   Case{1, 0.2f, 0.1f, 0, 0, 0, false}}) {           // 6 s of a 1 Hz step does not fit
        ImpMeasurementSettings s = Settings();
        s.IntgTime = c.intg;
        s.TransitTime = c.transit;
        StepTiming t;
        RecordingMessages messages;
        EXPECT_EQ(ComputeStepTiming(s, c.f, t), c.ok) << c.f;
        if (!c.ok) {
            EXPECT_EQ(messages.shown, std::vector<std::string>{"Intg. time + transient_time large for current buffer! "});
            continue;
        }
        EXPECT_EQ(t.integrationSamples, c.integration) << c.f;
        EXPECT_EQ(t.transientSamples, c.transient) << c.f;
        EXPECT_EQ(t.captureLength, c.capture) << c.f;
    }
}

TEST(Goertzel, AmplitudeAndPhaseOfKnownSines) {
    const double fs = 48000;
    const int n = 4800;  // whole periods of every frequency below
    struct Case { double f, amplitude, phase; };
    for (Case c : {Case{100, 1.0, 0}, Case{250, 0.3, 45}, Case{1000, 0.05, -120}, Case{5000, 0.7, 179}, Case{40, 0.2, 90}}) {
        const std::vector<float> x = Sine(n, fs, {{c.f, c.amplitude, c.phase}});
        double magnitude = 0;
        const double phase = GoertzelMagPhase(x.data(), c.f, fs, n, magnitude);
        EXPECT_NEAR(magnitude, c.amplitude / std::sqrt(2.0), 1e-5 * c.amplitude) << c.f;
        EXPECT_NEAR(std::remainder(phase - c.phase, 360.0), 0.0, 1e-3) << c.f;
    }
    struct Angle { double a, b, degrees; };
    for (Angle a : {Angle{1, 0, 0}, Angle{-1, 0, 180}, Angle{0, 2, 90}, Angle{0, -2, -90}, Angle{0, 0, 0},
                    Angle{-1, 1, 135}, Angle{-1, -1, -135}, Angle{1, -1, -45}})
        EXPECT_NEAR(PhaseDegrees(a.a, a.b), a.degrees, 1e-4) << a.a << "," << a.b;
}

TEST(Goertzel, HarmonicSumOfKnownDistortion) {
    const double fs = 48000;
    const int n = 9600;
    // 2 % second and 1 % third harmonic of 1 kHz, and a 12th harmonic that is not counted.
    const std::vector<float> x = Sine(n, fs, {{1000, 1.0, 0}, {2000, 0.02, 30}, {3000, 0.01, -60}, {12000, 0.5, 0}});
    EXPECT_NEAR(HarmonicDistortion(x.data(), 1000, fs, n), std::sqrt(0.02 * 0.02 + 0.01 * 0.01) / std::sqrt(2.0), 1e-5);
    // Harmonics at or above half the rate are left out: at 5 kHz only 2f .. 4f count.
    const std::vector<float> y = Sine(n, fs, {{5000, 1.0, 0}, {20000, 0.1, 0}});
    EXPECT_NEAR(HarmonicDistortion(y.data(), 5000, fs, n), 0.1 / std::sqrt(2.0), 1e-5);
    const std::vector<float> pure(n, 0.0f);
    EXPECT_EQ(HarmonicDistortion(pure.data(), 1000, fs, n), 1e-30);
}

TEST(SteppedSineStep, ImpedanceOfAKnownDivider) {
    const double fs = 48000, rref = 100;
    const int n = 9600;
    struct Case { std::complex<double> z; int refChannel; };
    for (Case c : {Case{{100, 0}, 1}, Case{{6.5, 0}, 1}, Case{{8, 12}, 0}, Case{{30, -20}, 1}, Case{{0.2, 0.01}, 0}}) {
        const double f = 500;
        const std::complex<double> divider = c.z / (c.z + rref);
        const double dutAmplitude = 0.5 * std::abs(divider), dutPhase = std::arg(divider) * 180 / kPi;
        std::vector<float> ref = Sine(n, fs, {{f, 0.5, 0}}), dut = Sine(n, fs, {{f, dutAmplitude, dutPhase}});
        ImpMeasurementSettings s = Settings();
        s.ReferenceResistor = float(rref);
        s.RefChannel = c.refChannel;
        ChannelCalibration none;
        CableCompSettings cable;
        float* left = c.refChannel ? dut.data() : ref.data();
        float* right = c.refChannel ? ref.data() : dut.data();
        const StepResult r = AnalyseSteppedSineStep(left, right, n, f, fs, s, none, cable);
        EXPECT_NEAR(r.magnitude, std::abs(c.z), std::abs(c.z) * 1e-4) << c.z;
        EXPECT_NEAR(r.phase, std::arg(c.z) * 180 / kPi, 0.01) << c.z;
        EXPECT_EQ(r.inputs, InputLeads::Fine);
        EXPECT_LT(r.thd, 1e-4);
    }
}

TEST(SteppedSineStep, CalibrationCableAndSilentInputs) {
    const double fs = 48000, f = 1000;
    const int n = 4800;
    ImpMeasurementSettings s = Settings();
    s.ReferenceResistor = 10;
    s.RefChannel = 1;
    // A 10-ohm load on a 10-ohm resistor: half the voltage. The loudspeaker channel reads 1 dB
    // high and the calibration spectrum says so (|c| = 10^(-1/20) corrects the ratio).
    std::vector<float> ref = Sine(n, fs, {{f, 0.4, 0}}), dut = Sine(n, fs, {{f, 0.2 * std::pow(10, 1 / 20.0), 0}});
    std::vector<float> spectrum(2 * 2048, 0.0f);
    const int k = int(f / (48000.0 / 2048) + 0.5);
    spectrum[2 * k] = float(-std::pow(10, 1 / 20.0));  // a quadrant the single-argument arctangent loses
    ChannelCalibration calibration{spectrum.data(), 1.0f, 48000, 2048};
    CableCompSettings cable;
    std::vector<float> dut180(dut);
    for (float& v : dut180) v = -v;  // the same channel inverted, as the calibration describes
    StepResult r = AnalyseSteppedSineStep(dut180.data(), ref.data(), n, f, fs, s, calibration, cable);
    EXPECT_NEAR(r.magnitude, 10.0, 1e-3);
    EXPECT_NEAR(r.phase, 0.0, 0.01);

    // Cable compensation that takes the whole real part leaves a reactance at the clamp.
    ChannelCalibration none;
    cable.enabled = 1;
    cable.CableR = 10;
    ref = Sine(n, fs, {{f, 0.4, 0}});
    dut = Sine(n, fs, {{f, 0.2, 0}});
    r = AnalyseSteppedSineStep(dut.data(), ref.data(), n, f, fs, s, none, cable);
    EXPECT_NEAR(r.magnitude, 0.0, 1e-3);

    // A silent loudspeaker channel, and a silent reference: finite numbers, and each its warning.
    cable.enabled = 0;
    for (bool silentDut : {true, false}) {
        ref = Sine(n, fs, {{f, silentDut ? 0.4 : 0.0, 0}});
        dut = std::vector<float>(n, 0.0f);
        if (!silentDut) dut = Sine(n, fs, {{f, 0.2, 0}});
        r = AnalyseSteppedSineStep(dut.data(), ref.data(), n, f, fs, s, none, cable);
        EXPECT_TRUE(std::isfinite(r.magnitude) && std::isfinite(r.phase) && std::isfinite(r.thd)) << silentDut;
        EXPECT_EQ(r.inputs, silentDut ? InputLeads::LoudspeakerSilent : InputLeads::Exchanged);
    }
}

// Channels that agree leave the divider nothing across the reference: open terminals. Exactly
// identical ones give the files' bound, not the 0 ohm of a zero over the floored denominator,
// and a load just short of them stays in the tens of megohms and beyond.
TEST(SteppedSineStep, IdenticalChannelsAreOpenTerminals) {
    const double fs = 48000, f = 1000;
    const int n = 4800;
    struct Case { float dutScale; int refChannel; float atLeast; };
    for (Case c : {Case{1.0f, 1, kImpedanceLimitOhm}, Case{1.0f, 0, kImpedanceLimitOhm},
                   Case{1.0f - 1.0f / (1 << 24), 1, 1e7f}}) {
        ImpMeasurementSettings s = Settings();
        s.ReferenceResistor = 10;
        s.RefChannel = c.refChannel;
        std::vector<float> ref = Sine(n, fs, {{f, 0.4, 30}}), dut(ref);
        for (float& v : dut) v *= c.dutScale;
        float* left = c.refChannel ? dut.data() : ref.data();
        float* right = c.refChannel ? ref.data() : dut.data();
        const StepResult r = AnalyseSteppedSineStep(left, right, n, f, fs, s, ChannelCalibration{}, CableCompSettings{});
        EXPECT_GE(r.magnitude, c.atLeast) << c.dutScale << " ref " << c.refChannel;
        EXPECT_LE(r.magnitude, kImpedanceLimitOhm) << c.dutScale << " ref " << c.refChannel;
        EXPECT_TRUE(std::isfinite(r.phase));
    }
}

// Nothing across the loudspeaker terminals is a short: exactly 0 ohm at 0 degrees, as the FFT
// measurement reads it, with either reference channel. A silent reference reads the same (the
// FFT's cross spectrum cannot tell it from a silent loudspeaker channel).
TEST(SteppedSineStep, SilentChannelsReadAShort) {
    const double fs = 48000, f = 1000;
    const int n = 4800;
    const std::vector<float> tone = Sine(n, fs, {{f, 0.4, 30}}), silence(n, 0.0f);
    struct Case { const char* name; const std::vector<float>& reference; const std::vector<float>& loudspeaker; };
    for (Case c : {Case{"silent loudspeaker channel", tone, silence}, Case{"both channels silent", silence, silence},
                   Case{"silent reference", silence, tone}})
        for (int refChannel : {0, 1}) {
            ImpMeasurementSettings s = Settings();
            s.ReferenceResistor = 10;
            s.RefChannel = refChannel;
            std::vector<float> reference = c.reference, loudspeaker = c.loudspeaker;
            float* left = refChannel ? loudspeaker.data() : reference.data();
            float* right = refChannel ? reference.data() : loudspeaker.data();
            const StepResult r = AnalyseSteppedSineStep(left, right, n, f, fs, s, ChannelCalibration{}, CableCompSettings{});
            EXPECT_EQ(r.magnitude, 0.0f) << c.name << ", ref " << refChannel;
            EXPECT_EQ(r.phase, 0.0f) << c.name << ", ref " << refChannel;
        }
}

// A finite ratio of the channels gives a finite load. Beyond 10^154 the square of |1 - H| passes
// the double range; so far out the load is -rref, whatever the ratio's angle, and an infinite
// ratio is that limit. Tiny ratios give rref H, next to nothing.
TEST(ReferenceDivider, HugeAndTinyRatiosGiveFiniteLoads) {
    const double rref = 10, top = std::numeric_limits<double>::max(), inf = std::numeric_limits<double>::infinity();
    struct Case { double hRe, hIm, zRe, zIm; };
    for (Case c : {Case{1.4e154, 0, -rref, 0}, Case{-1e200, 3e200, -rref, 0}, Case{1e300, -1e308, -rref, 0},
                   Case{top, top, -rref, 0}, Case{-top, 0, -rref, 0}, Case{0, -top, -rref, 0},
                   Case{inf, 0, -rref, 0}, Case{0, -inf, -rref, 0}, Case{-inf, inf, -rref, 0},
                   Case{1e-300, 0, rref * 1e-300, 0}, Case{4.9e-324, -4.9e-324, 0, 0}}) {
        double zRe = 0, zIm = 0;
        DividerImpedance(rref, c.hRe, c.hIm, 1e-38, zRe, zIm);
        SCOPED_TRACE(testing::Message() << "H = " << c.hRe << " + j" << c.hIm);
        ASSERT_TRUE(std::isfinite(zRe) && std::isfinite(zIm));
        EXPECT_NEAR(zRe, c.zRe, rref * 1e-12);
        EXPECT_NEAR(zIm, c.zIm, rref * 1e-12);
    }
}

// A step of channels at any finite level, the loudspeaker channel at half the reference (a load
// equal to the reference): near the top of the float range the windowed samples would overflow.
// Channels above the silence floor read the load; those under it a short, and carry no signal; a
// pure tone has no distortion at any level.
TEST(SteppedSineStep, HugeAndTinyChannelsGiveFiniteNumbers) {
    const double fs = 48000, f = 1000;
    const int n = 4800;
    const float top = std::numeric_limits<float>::max();
    struct Case { float amplitude; float magnitude; };
    for (Case c : {Case{top, 10}, Case{3e38f, 10}, Case{1e38f, 10}, Case{1e-20f, 10}, Case{1e-35f, 0},
                   Case{1e-42f, 0}}) {
        ImpMeasurementSettings s = Settings();
        s.ReferenceResistor = 10;
        s.RefChannel = 1;
        std::vector<float> ref = Sine(n, fs, {{f, c.amplitude, 0}}), dut = Sine(n, fs, {{f, c.amplitude / 2, 0}});
        const StepResult r = AnalyseSteppedSineStep(dut.data(), ref.data(), n, f, fs, s, ChannelCalibration{},
                                                    CableCompSettings{});
        EXPECT_NEAR(r.magnitude, c.magnitude, 1e-3) << c.amplitude;
        EXPECT_NEAR(r.phase, 0.0, 0.01) << c.amplitude;
        EXPECT_TRUE(std::isfinite(r.thd)) << c.amplitude;
        EXPECT_LT(r.thd, 1e-4) << c.amplitude;
        // Under the silence floor neither channel carries anything.
        EXPECT_EQ(r.inputs, c.magnitude > 0 ? InputLeads::Fine : InputLeads::BothSilent) << c.amplitude;
    }
}

// A step judges the input leads on the levels the ratio takes (the right channel calibrated),
// with either reference channel: a lead off, no drive at all and exchanged leads each warn with
// their own words; a working divider, also one whose loudspeaker channel reads high before its
// calibration (a high load on a small reference resistor, |H| near 1), says nothing. Noise at
// -86 dBFS, as an input's own, is no signal; an offset beside a tone does not hide it.
TEST(SteppedSineStep, InputLeadsWarnOfEachFault) {
    const double fs = 48000, f = 1000;
    const int n = 4800;
    // Levels of the tone each channel records (0: none), their noise and offset, and how much
    // higher than the reference the loudspeaker channel reads against its truth, which the
    // calibration of the right channel (whichever that is) takes out (0: none applied).
    struct Case { const char* name; double reference, loudspeaker, noise, offset, loudspeakerHighDb; const char* text; };
    const double hotter = std::pow(10, 0.1 / 20);
    for (Case c : {Case{"working divider", 0.4, 0.2, 5e-5, 0, 0, nullptr},
                   Case{"small load beside an offset", 0.4, 4e-4, 5e-5, 0.01, 0, nullptr},
                   Case{"loudspeaker lead off", 0.4, 0, 5e-5, 0, 0, kNoLoudspeakerSignalText},
                   Case{"amplifier off", 0, 0, 5e-5, 0, 0, kNoInputSignalText},
                   Case{"both channels silent", 0, 0, 0, 0, 0, kNoInputSignalText},
                   Case{"silent reference", 0, 0.3, 0, 0, 0, kExchangeInputChannelsText},
                   Case{"exchanged leads", 0.2, 0.4, 5e-5, 0, 0, kExchangeInputChannelsText},
                   Case{"loudspeaker reads 0.2 dB high", 0.4, 0.4 * hotter, 5e-5, 0, 0.2, nullptr}})
        for (int refChannel : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", reference channel " << refChannel);
            ImpMeasurementSettings s = Settings();
            s.ReferenceResistor = 10;
            s.RefChannel = refChannel;
            std::vector<float> reference = Sine(n, fs, {{f, c.reference, 30}}), loudspeaker = Sine(n, fs, {{f, c.loudspeaker, 30}});
            const std::vector<float> referenceNoise = Noise(n, c.noise, 11), loudspeakerNoise = Noise(n, c.noise, 23);
            for (int i = 0; i < n; ++i) {
                reference[i] += referenceNoise[i] + float(c.offset);
                loudspeaker[i] += loudspeakerNoise[i] + float(c.offset);
            }
            std::vector<float> spectrum(2 * 2048, 0.0f);
            const double rightCalibrationDb = refChannel ? c.loudspeakerHighDb : -c.loudspeakerHighDb;
            spectrum[2 * int(f / (fs / 2048) + 0.5)] = float(std::pow(10, rightCalibrationDb / 20));
            const ChannelCalibration calibration{spectrum.data(), 1.0f, 48000, c.loudspeakerHighDb != 0 ? 2048 : 0};
            float* left = refChannel ? loudspeaker.data() : reference.data();
            float* right = refChannel ? reference.data() : loudspeaker.data();
            const StepResult r = AnalyseSteppedSineStep(left, right, n, f, fs, s, calibration, CableCompSettings{});
            const char* text = InputLeadsText(r.inputs);
            EXPECT_STREQ(text, c.text);
        }
}
