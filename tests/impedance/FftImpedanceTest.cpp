// The FFT impedance measurement's arithmetic on frames of the real excitations passed through
// a known reference-resistor divider: the multitone's tone bins and pink pseudo-noise's grid
// against the true impedance of a resistor and a voice-coil model, the averaging, and the
// channel calibration's conditions.
#include "core/LevelLimits.h"
#include "dsp/Fft.h"
#include "impedance/DunxDocData.h"
#include "impedance/DunxSettings.h"
#include "impedance/FftImpedance.h"
#include "impedance/ImpGenerators.h"
#include "impedance/SpeakerModel.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

using namespace dunx;

namespace {

constexpr int kN = 32768;
constexpr double kFs = 48000;
using Impedance = std::function<std::complex<double>(double)>;

SpeakerModel VoiceCoil() {
    SpeakerModel m;
    m.Re = 6.0f;
    m.Fs = 45.0f;
    m.Qms = 4.0f;
    m.Qts = 0.45f;
    m.Le = 0.4e-3f;
    return m;
}

// Puts one frame of `excitation` on the right (reference) input and the divider's output
// Z/(Z + Rref), scaled by `loudspeakerGain`, on the left one, as the document receives them.
void FeedFrame(DunxDocData& doc, const std::vector<float>& excitation, const Impedance& z, double rref,
               std::complex<double> loudspeakerGain = 1.0) {
    std::vector<float> spectrum(excitation);
    RealFft(spectrum.data(), kN);
    std::vector<float> divided(spectrum);
    for (int k = 1; k < kN / 2; ++k) {
        const std::complex<double> h = loudspeakerGain * z(k * kFs / kN) / (z(k * kFs / kN) + rref);
        const std::complex<double> v = h * std::complex<double>(spectrum[2 * k], spectrum[2 * k + 1]);
        divided[2 * k] = float(v.real());
        divided[2 * k + 1] = float(v.imag());
    }
    divided[0] = divided[1] = 0;
    RealIfft(divided.data(), kN);  // the time signal the input records
    std::copy(divided.begin(), divided.end(), doc.m_spectrumA.begin());
    std::copy(excitation.begin(), excitation.end(), doc.m_spectrumB.begin());
    RealFft(doc.m_spectrumA.data(), kN);
    RealFft(doc.m_spectrumB.data(), kN);
    doc.m_fftLength = kN;
    doc.m_streamFormat.sampleRate = int(kFs);
    doc.m_newSpectra = 1;
}

struct Excitation {
    ImpGeneratorSettings generator;
    std::vector<float> signal = std::vector<float>(kN);
};

Excitation Multitone() {
    Excitation e;
    std::vector<float> work(kN);
    e.generator.GeneratorType = 6;
    e.generator.sequenceLength = kN;
    e.generator.sampleRate = int(kFs);
    e.generator.lowFrequency = 20;
    e.generator.highFrequency = 20000;
    e.generator.buffer = e.signal.data();
    GenerateMultitone(e.generator, work.data());
    return e;
}

Excitation PinkPn() {
    Excitation e;
    std::vector<float> work(kN);
    e.generator.GeneratorType = 4;
    e.generator.sampleRate = int(kFs);
    SetOutputRms(0);
    GeneratePinkPnSignal(kN, e.signal.data(), float(kFs), 100.0f, work.data());
    return e;
}

ImpMeasurementSettings Measurement() {
    ImpMeasurementSettings s;
    s.ReferenceResistor = 100;
    s.RefChannel = 1;
    s.AvgType = 0;
    s.LowCutOffHz = 20;
    s.HighCutOffHz = 20000;
    return s;
}

void ExpectCurveIsTheImpedance(const CImpCurve& curve, const Impedance& z, double magnitudeTolerance,
                               double phaseTolerance, const char* what) {
    ASSERT_GT(curve.count, 100) << what;
    for (int i = 0; i < curve.count; ++i) {
        const std::complex<double> truth = z(curve.frequency[i]);
        ASSERT_NEAR(curve.magnitude[i], std::abs(truth), std::abs(truth) * magnitudeTolerance)
            << what << " at " << curve.frequency[i] << " Hz";
        ASSERT_NEAR(curve.phase[i], std::arg(truth) * 180 / kPi, phaseTolerance) << what << " at " << curve.frequency[i] << " Hz";
    }
}

}  // namespace

TEST(FftImpedance, ResistorAndVoiceCoilThroughMultitoneAndPinkNoise) {
    const SpeakerModel coil = VoiceCoil();
    const Impedance resistor = [](double) { return std::complex<double>(8.2, 0); };
    const Impedance voiceCoil = [&coil](double f) { return SpeakerModelComplexZ(coil, f); };
    ChannelCalibration none;
    CableCompSettings cable;
    for (const auto& [name, z] : {std::pair<const char*, Impedance>{"resistor", resistor}, {"voice coil", voiceCoil}}) {
        SCOPED_TRACE(name);
        {
            const Excitation e = Multitone();
            DunxDocData doc;
            FeedFrame(doc, e.signal, z, 100);
            FftImpedance fft;
            fft.PrepareImpedance(doc, Measurement(), e.generator, none, cable);
            EXPECT_EQ(doc.m_newSpectra, 0);
            EXPECT_EQ(doc.m_measured.count, e.generator.toneCount);
            ExpectCurveIsTheImpedance(doc.m_measured, z, 0.002, 0.2, "multitone");
        }
        {
            const Excitation e = PinkPn();
            DunxDocData doc;
            FeedFrame(doc, e.signal, z, 100);
            FftImpedance fft;
            fft.PrepareImpedance(doc, Measurement(), e.generator, none, cable);
            EXPECT_EQ(doc.m_measured.count, 480);  // 20 Hz .. 20 kHz, 48 a octave
            ExpectCurveIsTheImpedance(doc.m_measured, z, 0.01, 1.0, "PN pink");
        }
    }
}

TEST(FftImpedance, LoadEqualToTheReferenceIsTheReferenceInEveryBin) {
    const Excitation e = PinkPn();
    DunxDocData doc;
    FeedFrame(doc, e.signal, [](double) { return std::complex<double>(100, 0); }, 100);
    FftImpedance fft;
    fft.PrepareImpedance(doc, Measurement(), e.generator, ChannelCalibration{}, CableCompSettings{});
    for (int k = 1; k < kN / 2; ++k) {
        ASSERT_NEAR(fft.Magnitudes()[k], 100.0f, 0.01f) << k;
        ASSERT_NEAR(fft.Phases()[k], 0.0f, 0.01f) << k;
    }
}

TEST(FftImpedance, AveragesRestartWithTheirSettings) {
    const Excitation e = Multitone();
    const Impedance z = [](double) { return std::complex<double>(10, 0); };
    ImpMeasurementSettings s = Measurement();
    s.AvgType = 1;
    FftImpedance fft;
    EXPECT_EQ(fft.AverageCount(), 1);  // "Avg:1" before anything is measured
    DunxDocData doc;
    // Three frames whose loudspeaker gain errs by +10 %, -10 % and 0: the linear mean of the
    // cross spectra cancels the error.
    for (double gain : {1.1, 0.9, 1.0}) {
        FeedFrame(doc, e.signal, z, 100, gain);
        fft.PrepareImpedance(doc, s, e.generator, ChannelCalibration{}, CableCompSettings{});
    }
    EXPECT_EQ(fft.AverageCount(), 3);
    const int bin = e.generator.toneBins[50];
    EXPECT_NEAR(fft.Magnitudes()[bin], 10.0f, 0.02f);
    // Without new spectra nothing is averaged; a change of type restarts the count.
    fft.PrepareImpedance(doc, s, e.generator, ChannelCalibration{}, CableCompSettings{});
    EXPECT_EQ(fft.AverageCount(), 3);
    s.AvgType = 2;
    FeedFrame(doc, e.signal, z, 100, 1.5);
    fft.PrepareImpedance(doc, s, e.generator, ChannelCalibration{}, CableCompSettings{});
    EXPECT_EQ(fft.AverageCount(), 5);
    const double first = fft.Magnitudes()[bin];
    FeedFrame(doc, e.signal, z, 100, 1.0);
    fft.PrepareImpedance(doc, s, e.generator, ChannelCalibration{}, CableCompSettings{});
    // Exponential: 0.8 of the old cross spectrum and 0.2 of the new.
    const double h = 0.8 * 1.5 * 10 / 110 + 0.2 * 10 / 110;
    EXPECT_NEAR(fft.Magnitudes()[bin], 100 * h / (1 - h), 1e-3 * first);
}

TEST(FftImpedance, CalibrationAppliesOnlyAtItsOwnSizeAndRate) {
    const Excitation e = Multitone();
    const Impedance z = [](double) { return std::complex<double>(12, 3); };
    // The loudspeaker (left) input reads 1 dB high and a sample late; the calibration of the
    // right channel carries the same difference, so the corrected curve is the truth.
    const double gain = std::pow(10, 1 / 20.0);
    std::vector<float> calibrationSpectrum(kN, 0.0f);
    for (int k = 1; k < kN / 2; ++k) {
        const std::complex<double> c = std::polar(gain, -2 * kPi * k / kN);
        calibrationSpectrum[2 * k] = float(c.real());
        calibrationSpectrum[2 * k + 1] = float(c.imag());
    }
    struct Case { int fftSize, rate; bool applied; };
    for (Case c : {Case{kN, int(kFs), true}, Case{kN * 2, int(kFs), false}, Case{kN, 44100, false}}) {
        DunxDocData doc;
        // FeedFrame takes one gain for all bins; the delay, a phase growing with the bin, is
        // put on the left spectrum here.
        FeedFrame(doc, e.signal, z, 100, gain);
        for (int k = 1; k < kN / 2; ++k) {
            const std::complex<double> v(doc.m_spectrumA[2 * k], doc.m_spectrumA[2 * k + 1]);
            const std::complex<double> delayed = v * std::polar(1.0, -2 * kPi * k / kN);
            doc.m_spectrumA[2 * k] = float(delayed.real());
            doc.m_spectrumA[2 * k + 1] = float(delayed.imag());
        }
        FftImpedance fft;
        fft.PrepareImpedance(doc, Measurement(), e.generator, ChannelCalibration{calibrationSpectrum.data(), 1, c.rate, c.fftSize},
                             CableCompSettings{});
        const int tone = 200;
        const double truth = std::abs(z(doc.m_measured.frequency[tone]));
        if (c.applied) {
            EXPECT_NEAR(doc.m_measured.magnitude[tone], truth, truth * 1e-3) << c.fftSize << "/" << c.rate;
        } else {
            EXPECT_GT(std::fabs(doc.m_measured.magnitude[tone] - truth), truth * 0.05) << c.fftSize << "/" << c.rate;
        }
    }
}

// A channel calibration that takes a finite reference bin past the float range (2 times 2^127)
// holds it at the largest float: the load reads as it does for a reference bin one float lower,
// not the open terminals of an infinite bin.
TEST(FftImpedance, ACalibrationThatTakesABinPastTheFloatRangeHoldsIt) {
    const Excitation e = Multitone();
    const std::vector<float> calibrationSpectrum = [] {
        std::vector<float> c(kN, 0.0f);
        for (int k = 1; k < kN / 2; ++k) c[2 * k] = 2;
        return c;
    }();
    const float huge = std::ldexp(1.0f, 127);
    std::vector<float> magnitudes[2];
    for (int i = 0; i < 2; ++i) {
        const float reference = i == 0 ? huge : std::nextafter(huge, 0.0f);
        DunxDocData doc;
        for (int k = 1; k < kN / 2; ++k) {
            doc.m_spectrumB[2 * k] = reference;   // right: the reference
            doc.m_spectrumA[2 * k] = huge / 2;    // left: the loudspeaker
        }
        doc.m_fftLength = kN;
        doc.m_streamFormat.sampleRate = int(kFs);
        doc.m_newSpectra = 1;
        FftImpedance fft;
        fft.PrepareImpedance(doc, Measurement(), e.generator, ChannelCalibration{const_cast<float*>(calibrationSpectrum.data()), 1, int(kFs), kN},
                             CableCompSettings{});
        magnitudes[i].assign(fft.Magnitudes().begin(), fft.Magnitudes().begin() + kN / 2);
    }
    for (int k = 1; k < kN / 2; k += 997) {
        ASSERT_LT(magnitudes[0][k], kImpedanceLimitOhm) << "bin " << k;
        ASSERT_NEAR(magnitudes[0][k], magnitudes[1][k], magnitudes[1][k] * 1e-6) << "bin " << k;
    }
}

// Identical channels put nothing across the reference resistor: the load is open terminals,
// the files' bound, in every bin and through either averaging, not the 0 ohm of a zero numerator
// over the floored denominator.
TEST(FftImpedance, IdenticalChannelsAreOpenTerminals) {
    const Excitation e = Multitone();
    for (int avgType : {0, 1, 2}) {
        DunxDocData doc;
        std::copy(e.signal.begin(), e.signal.end(), doc.m_spectrumA.begin());
        RealFft(doc.m_spectrumA.data(), kN);
        std::copy(doc.m_spectrumA.begin(), doc.m_spectrumA.begin() + kN, doc.m_spectrumB.begin());
        doc.m_fftLength = kN;
        doc.m_streamFormat.sampleRate = int(kFs);
        doc.m_newSpectra = 1;
        ImpMeasurementSettings s = Measurement();
        s.AvgType = avgType;
        FftImpedance fft;
        fft.PrepareImpedance(doc, s, e.generator, ChannelCalibration{}, CableCompSettings{});
        for (int i = 0; i < e.generator.toneCount; ++i)
            ASSERT_EQ(doc.m_measured.magnitude[i], kImpedanceLimitOhm) << "averaging " << avgType << ", tone " << i;
    }
}

// Nothing across the loudspeaker terminals is a short: 0 ohm at 0 degrees in every bin, as
// the stepped sine reads it, not the reference resistor that a floored cross spectrum gave.
// A silent reference leaves the same zero cross spectrum, so it reads the same.
TEST(FftImpedance, SilentChannelsReadAShort) {
    const Excitation e = Multitone();
    std::vector<float> excitation(e.signal);
    RealFft(excitation.data(), kN);
    const std::vector<float> silence(kN, 0.0f);
    struct Case { const char* name; const std::vector<float>& reference; const std::vector<float>& loudspeaker; };
    for (Case c : {Case{"silent loudspeaker channel", excitation, silence}, Case{"both channels silent", silence, silence},
                   Case{"silent reference", silence, excitation}})
        for (int avgType : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << c.name << ", averaging " << avgType);
            DunxDocData doc;
            std::copy(c.loudspeaker.begin(), c.loudspeaker.end(), doc.m_spectrumA.begin());  // left
            std::copy(c.reference.begin(), c.reference.end(), doc.m_spectrumB.begin());      // right
            doc.m_fftLength = kN;
            doc.m_streamFormat.sampleRate = int(kFs);
            ImpMeasurementSettings s = Measurement();
            s.AvgType = avgType;
            FftImpedance fft;
            for (int frame = 0; frame < 2; ++frame) {
                doc.m_newSpectra = 1;
                fft.PrepareImpedance(doc, s, e.generator, ChannelCalibration{}, CableCompSettings{});
            }
            for (int k = 1; k < kN / 2; ++k) {
                ASSERT_EQ(fft.Magnitudes()[k], 0.0f) << "bin " << k;
                ASSERT_EQ(fft.Phases()[k], 0.0f) << "bin " << k;
            }
        }
}
