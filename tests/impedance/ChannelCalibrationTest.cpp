// The channel-difference calibration: identical channels give 1 + 0j, a 1 dB one-sample
// difference is measured and, applied to an FFT measurement with the same difference, taken
// away; an inverted channel keeps its quadrant; 6 dB is refused with the message.
#include "dsp/Fft.h"
#include "impedance/ChannelCalibrationMath.h"
#include "impedance/DunxDocData.h"
#include "impedance/DunxSettings.h"
#include "impedance/FftImpedance.h"
#include "impedance/ImpGenerators.h"
#include "support/RecordingMessages.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace dunx;

namespace {

constexpr int kN = 32768;

std::vector<float> PinkPeriod() {
    std::vector<float> signal(kN), work(kN);
    SetOutputRms(0);
    GeneratePinkPnSignal(kN, signal.data(), 48000.0f, 100.0f, work.data());
    return signal;
}

// `frames` periods of `x` summed, each shifted late by `delay` samples (circularly, as the
// looped excitation is) and scaled by `gain`.
std::vector<float> SummedPeriods(const std::vector<float>& x, int frames, int delay, double gain) {
    std::vector<float> sum(kN, 0.0f);
    for (int f = 0; f < frames; ++f)
        for (int i = 0; i < kN; ++i)
            sum[i] += float(gain * x[(i - delay + kN) % kN]);
    return sum;
}

struct Calibration {
    ChannelDifference difference;
    std::vector<float> spectrum = std::vector<float>(kN);
};

Calibration Calibrate(const std::vector<float>& pink, int frames, int leftDelay, double leftGain, double rightGain) {
    std::vector<float> left = SummedPeriods(pink, frames, leftDelay, leftGain), right = SummedPeriods(pink, frames, 0, rightGain);
    std::vector<float> ratio(kN);
    Calibration c;
    c.difference = MeasureChannelDifference(left.data(), right.data(), kN, frames, ratio.data());
    SmoothCalibration(ratio.data(), c.spectrum.data(), kN);
    return c;
}

}  // namespace

TEST(ChannelCalibration, IdenticalChannelsCalibrateToOne) {
    RecordingMessages messages;
    const Calibration c = Calibrate(PinkPeriod(), 1, 0, 1.0, 1.0);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(c.difference.accepted);
    EXPECT_NEAR(c.difference.differenceDb, 0.0, 1e-4);
    for (int k = 1; k < kN / 2; ++k) {
        ASSERT_NEAR(c.spectrum[2 * k], 1.0f, 1e-4) << k;
        ASSERT_NEAR(c.spectrum[2 * k + 1], 0.0f, 1e-4) << k;
    }
}

TEST(ChannelCalibration, DifferencesMeasuredInSizeAndQuadrant) {
    struct Case { int delay; double leftGain, rightGain; int frames; double db; bool accepted; };
    const std::vector<float> pink = PinkPeriod();
    for (Case c : {Case{1, std::pow(10, 1 / 20.0), 1.0, 4, 1.0, true},
                   Case{0, -1.0, 1.0, 2, 0.0, true},    // an inverted left input
                   Case{0, 1.0, 0.5, 3, 6.02, false}}) {  // the right input 6 dB low
        RecordingMessages messages;
        const Calibration cal = Calibrate(pink, c.frames, c.delay, c.leftGain, c.rightGain);
        EXPECT_NEAR(cal.difference.differenceDb, c.db, 0.01) << c.leftGain << "/" << c.rightGain;
        EXPECT_EQ(cal.difference.accepted, c.accepted);
        EXPECT_EQ(messages.shown.size(), c.accepted ? 0u : 1u);
        // The smoothed calibration is the channels' ratio in every bin below the top band.
        for (int k = 1; k < kN / 2 - 16; k += 13) {
            const std::complex<double> truth = std::polar(std::fabs(c.leftGain / c.rightGain), -2 * kPi * k * c.delay / kN) *
                                               (c.leftGain < 0 ? -1.0 : 1.0);
            const std::complex<double> got(cal.spectrum[2 * k], cal.spectrum[2 * k + 1]);
            ASSERT_NEAR(std::abs(got - truth), 0.0, 2e-3 * std::abs(truth)) << "bin " << k << ", gain " << c.leftGain;
        }
    }
}

TEST(ChannelCalibration, TakesTheDifferenceOutOfAMeasurement) {
    const double gain = std::pow(10, 1 / 20.0);
    Calibration cal = Calibrate(PinkPeriod(), 4, 1, gain, 1.0);
    ASSERT_TRUE(cal.difference.accepted);
    ChannelCalibration calibration{cal.spectrum.data(), float(cal.difference.difference), 48000, kN};

    // A multitone through a 5 + 2j ohm load and a 100 ohm reference resistor; the loudspeaker
    // (left) input reads 1 dB high and one sample late, as when calibrated.
    ImpGeneratorSettings generator;
    std::vector<float> signal(kN), work(kN);
    generator.GeneratorType = 6;
    generator.sequenceLength = kN;
    generator.sampleRate = 48000;
    generator.lowFrequency = 20;
    generator.highFrequency = 20000;
    generator.buffer = signal.data();
    GenerateMultitone(generator, work.data());
    const std::complex<double> z(5, 2);
    DunxDocData doc;
    std::vector<float> spectrum(signal);
    RealFft(spectrum.data(), kN);
    for (int k = 1; k < kN / 2; ++k) {
        const std::complex<double> v = std::complex<double>(spectrum[2 * k], spectrum[2 * k + 1]) * z / (z + 100.0) * gain *
                                       std::polar(1.0, -2 * kPi * k / kN);
        doc.m_spectrumA[2 * k] = float(v.real());
        doc.m_spectrumA[2 * k + 1] = float(v.imag());
    }
    std::copy(spectrum.begin(), spectrum.end(), doc.m_spectrumB.begin());
    doc.m_fftLength = kN;
    doc.m_streamFormat.sampleRate = 48000;
    doc.m_newSpectra = 1;
    ImpMeasurementSettings s;
    s.ReferenceResistor = 100;
    s.RefChannel = 1;
    FftImpedance fft;
    fft.PrepareImpedance(doc, s, generator, calibration, CableCompSettings{});
    for (int i = 0; i < doc.m_measured.count && doc.m_measured.frequency[i] < 20000; ++i) {
        ASSERT_NEAR(doc.m_measured.magnitude[i], std::abs(z), std::abs(z) * 0.002) << doc.m_measured.frequency[i];
        ASSERT_NEAR(doc.m_measured.phase[i], std::arg(z) * 180 / kPi, 0.2) << doc.m_measured.frequency[i];
    }
}
