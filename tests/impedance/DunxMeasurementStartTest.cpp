// Starting Dunx's FFT measurement without a sound server: pink pseudo-noise refuses cut-offs
// that leave its grid no band, before anything plays or the document changes; the first frame
// judges the input leads as the stepped sine's first step does; a frame under
// which the device lost samples is left out of the average.
#include "audio/CaptureLossLedger.h"
#include "audio/SamplesLostText.h"
#include "audio/SoundCallbacks.h"
#include "audio/SoundEngine.h"
#include "audio/SoundEngineState.h"
#include "audio/SoundMessages.h"
#include "core/SampleBuffers.h"
#include "dsp/Fft.h"
#include "dsp/MathConstants.h"
#include "impedance/DunxBuffers.h"
#include "impedance/DunxDocData.h"
#include "impedance/DunxMeasurement.h"
#include "impedance/DunxSettings.h"
#include "impedance/ImpGenerators.h"
#include "impedance/ReferenceLevelCheck.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace dunx;

TEST(DunxMeasurementStart, PinkNoiseRefusesCutOffsThatLeaveNoBand) {
    ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    ImpGeneratorSettings& g = *GetImpGeneratorSettings();
    const ImpMeasurementSettings keptSettings = s;
    const int keptType = g.GeneratorType;
    // Above the grid's top (0.90703 of Nyquist), below its two bins (5.86 Hz at 96 kHz), and
    // on its top (a band of no width).
    struct Case { int fft, rate; float low, high; const char* band; };
    for (Case c : {Case{131072, 96000, 50000, 100000, "1.46 - 43537 Hz"}, Case{32768, 96000, 2, 3, "5.86 - 43537 Hz"},
                   Case{65536, 8000, 50000, 100000, "0.24 - 3628 Hz"},
                   Case{65536, 44100, 20000, 22000, "1.35 - 20000 Hz"}, Case{32768, 11025, 5000, 6000, "0.67 - 5000 Hz"}}) {
        SCOPED_TRACE(testing::Message() << c.fft << " at " << c.rate << " Hz, " << c.low << ".." << c.high);
        s.FFTLength = c.fft;
        s.SampleRate = c.rate;
        s.LowCutOffHz = c.low;
        s.HighCutOffHz = c.high;
        g.GeneratorType = 4;
        DunxDocData doc;
        doc.m_notes = "kept";
        doc.m_fftLength = 1024;
        RecordingMessages messages;
        DunxMeasurement measurement;
        EXPECT_FALSE(measurement.StartFftMeasurement(doc, nullptr));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(messages.shown[0].find(c.band), std::string::npos) << messages.shown[0];
        EXPECT_EQ(doc.m_notes, "kept");
        EXPECT_EQ(doc.m_fftLength, 1024);
    }
    s = keptSettings;
    g.GeneratorType = keptType;
}

namespace {

// One frame of a periodic excitation: `bins` at sizes falling 3 dB an octave (pink; the
// multitone's tones are as good), random phases, RMS `rms`.
std::vector<float> Excitation(int n, const std::vector<int>& bins, double rms, unsigned seed) {
    std::vector<float> spectrum(size_t(n), 0.0f);
    std::uint32_t state = seed;
    for (int k : bins) {
        state = state * 1664525u + 1013904223u;
        const double phase = 2 * kPi * (state >> 8) / double(1u << 24);
        spectrum[2 * size_t(k)] = float(std::cos(phase) / std::sqrt(double(k)));
        spectrum[2 * size_t(k) + 1] = float(std::sin(phase) / std::sqrt(double(k)));
    }
    RealIfftFloatOnly(spectrum.data(), n);
    double power = 0;
    for (float v : spectrum)
        power += double(v) * v;
    for (float& v : spectrum)
        v = float(v * rms / std::sqrt(power / n));
    return spectrum;
}

// White noise, uniform in +-amplitude: an input's own noise, the same on every run.
std::vector<float> Noise(int n, double amplitude, unsigned seed) {
    std::vector<float> x(static_cast<size_t>(n));
    std::uint32_t state = seed;
    for (float& v : x) {
        state = state * 1664525u + 1013904223u;
        v = float(amplitude * ((state >> 8) / double(1u << 23) - 1));
    }
    return x;
}

// Continuous pink noise of RMS 1: the white noise above, falling 3 dB an octave.
std::vector<float> PinkNoise(int n, unsigned seed) {
    std::vector<float> x = Noise(n, std::sqrt(3.0), seed);
    RealFft(x.data(), n);
    x[0] = x[1] = 0;
    for (int k = 1; k < n / 2; ++k) {
        x[2 * size_t(k)] = float(x[2 * size_t(k)] / std::sqrt(double(k)));
        x[2 * size_t(k) + 1] = float(x[2 * size_t(k) + 1] / std::sqrt(double(k)));
    }
    RealIfftFloatOnly(x.data(), n);
    double power = 0;
    for (float v : x)
        power += double(v) * v;
    for (float& v : x)
        v = float(v / std::sqrt(power / n));
    return x;
}

}  // namespace

// The first frame judges the input leads once a measurement, with either reference channel and
// any excitation (multitone, pink pseudo-noise, continuous white or pink noise), on the levels the
// impedance takes (the right channel calibrated): a lead off, no drive at all and exchanged leads
// each warn with their own words, also where the silent channels stand at their noise floor; a
// working divider, also one whose loudspeaker channel reads high before its calibration, says
// nothing.
TEST(DunxMeasurementStart, FirstFrameWarnsOfEachInputFault) {
    ASSERT_TRUE(dunx::AllocGlobalBuffers());
    ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    ImpGeneratorSettings& g = *GetImpGeneratorSettings();
    ChannelCalibration& calibration = *GetChannelCalibration();
    const ImpMeasurementSettings keptSettings = s;
    const ImpGeneratorSettings keptGenerator = g;
    const ChannelCalibration keptCalibration = calibration;
    s.AvgType = 0;  // the frame only lets the capture run on
    s.FrAveraging = 0;
    const int n = 4096;
    const int rate = DunxDocData().m_streamFormat.sampleRate;

    std::vector<int> toneBins, everyBin;
    for (int k = 8; k < n / 2 - 8; k += 5)
        toneBins.push_back(k);
    for (int k = 1; k < n / 2; ++k)
        everyBin.push_back(k);
    const std::vector<float> silence(size_t(n), 0.0f);

    // Levels of the excitation each channel records (0: none), their noise (-86 dBFS), and how
    // much higher than the reference the loudspeaker channel reads against its truth, which the
    // calibration of the right channel (whichever that is) takes out (0: none applied).
    struct Case { const char* name; double reference, loudspeaker, noise, loudspeakerHighDb; const char* text; };
    const double hotter = std::pow(10, 0.1 / 20);  // 0.1 dB above the reference: |H| near 1
    for (Case c : {Case{"working divider", 0.4, 0.2, 5e-5, 0, nullptr},
                   Case{"loudspeaker lead off", 0.4, 0, 5e-5, 0, kNoLoudspeakerSignalText},
                   Case{"amplifier off", 0, 0, 5e-5, 0, kNoInputSignalText},
                   Case{"both channels silent", 0, 0, 0, 0, kNoInputSignalText},
                   Case{"silent reference", 0, 0.3, 0, 0, kExchangeInputChannelsText},
                   Case{"exchanged leads", 0.2, 0.4, 5e-5, 0, kExchangeInputChannelsText},
                   Case{"loudspeaker reads 0.2 dB high", 0.4, 0.4 * hotter, 5e-5, 0.2, nullptr}})
        for (int generator : {6, 4, 1, 2})
            for (int refChannel : {0, 1}) {
                SCOPED_TRACE(testing::Message() << c.name << ", generator " << generator << ", reference channel "
                                                << refChannel);
                s.RefChannel = refChannel;
                g.GeneratorType = generator;
                g.toneCount = int(toneBins.size());
                std::copy(toneBins.begin(), toneBins.end(), g.toneBins);
                const std::vector<int>& excited = generator == 6 ? toneBins : everyBin;
                const std::vector<float> excitation = generator == 1   ? Noise(n, std::sqrt(3.0), 5)
                                                      : generator == 2 ? PinkNoise(n, 5)
                                                                       : Excitation(n, excited, 1, 7);
                const std::vector<float> referenceNoise = Noise(n, c.noise, 11), loudspeakerNoise = Noise(n, c.noise, 23);
                float* reference = refChannel ? dunx::GetRightCaptureBuffer() : dunx::GetLeftCaptureBuffer();
                float* loudspeaker = refChannel ? dunx::GetLeftCaptureBuffer() : dunx::GetRightCaptureBuffer();
                for (int i = 0; i < n; ++i) {
                    reference[i] = float(c.reference * excitation[size_t(i)] + referenceNoise[size_t(i)]);
                    loudspeaker[i] =
                        float(c.loudspeaker * excitation[size_t(i)] + loudspeakerNoise[size_t(i)]);
                }
                float* spectrum = GetCalibrationSpectrumBuffer();
                const double rightCalibrationDb = refChannel ? c.loudspeakerHighDb : -c.loudspeakerHighDb;
                for (int k = 0; k < n / 2; ++k) {
                    spectrum[2 * k] = float(std::pow(10, rightCalibrationDb / 20));
                    spectrum[2 * k + 1] = 0;
                }
                calibration = ChannelCalibration{spectrum, 1.0f, rate, c.loudspeakerHighDb != 0 ? n : 0};

                DunxDocData doc;
                doc.m_fftLength = n;
                RecordingMessages messages;
                DunxMeasurement measurement;
                for (int frame = 0; frame < 2; ++frame)
                    measurement.OnFftFrame(doc);
                std::vector<std::string> expected;
                if (c.text)
                    expected.push_back(c.text);
                EXPECT_EQ(messages.shown, expected);
            }
    std::fill_n(dunx::GetLeftCaptureBuffer(), n, 0.0f);
    std::fill_n(dunx::GetRightCaptureBuffer(), n, 0.0f);
    std::fill_n(GetCalibrationSpectrumBuffer(), n, 0.0f);
    s = keptSettings;
    g = keptGenerator;
    calibration = keptCalibration;
}

// Under an average, a frame whose own samples the device lost some of is not counted and
// does not reach the view's spectra: it is captured again. A loss told between two frames
// spoils neither. A second spoiled frame in a row ends the run with the word on lost samples.
TEST(DunxMeasurementStart, AFrameUnderWhichSamplesWereLostIsLeftOutOfTheAverage) {
    ASSERT_TRUE(dunx::AllocGlobalBuffers());
    ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    const ImpMeasurementSettings keptSettings = s;
    s.AvgType = 1;
    s.NumAverages = 10;
    s.FrAveraging = 0;  // the frame only lets the capture run on
    s.RefChannel = 0;
    const int n = 4096;
    for (int i = 0; i < n; ++i) {
        dunx::GetLeftCaptureBuffer()[i] = float(0.5 * std::sin(2 * kPi * 100 * i / n));
        dunx::GetRightCaptureBuffer()[i] = float(0.3 * std::sin(2 * kPi * 100 * i / n));
    }
    // The engine's capture fills its own buffers, frame by frame, from the device's buffers.
    ASSERT_TRUE(::AllocGlobalBuffers());
    std::vector<float> device(2 * n, 0.25f);
    SoundEngineState& engine = GetSoundEngineState();
    engine.targetWindow.store(nullptr);
    engine.blockLength = n;
    engine.writeIndex = 0;
    engine.alignFlag = 0;
    engine.alignPeriod = 0;
    engine.skipBlocks = 0;
    GetCaptureLossLedger().Restart();
    DunxDocData doc;
    doc.m_fftLength = n;
    RecordingMessages messages;
    DunxMeasurement measurement;
    const std::uint32_t stream = SoundBeginStreamGeneration();
    const int half = static_cast<int>(device.size() * sizeof(float)) / 2;
    struct Frame { bool lostWithin; bool lostAfter; bool goesOn; int counted; bool newSpectra; };
    const Frame frames[] = {{false, true, true, 1, true}, {true, false, true, 1, false}, {false, false, true, 2, true},
                            {true, false, true, 2, false}, {true, false, false, 2, false}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(testing::Message() << "frame " << (&f - frames));
        doc.m_newSpectra = 0;
        engine.captureRunning.store(1);
        CaptureCallback(device.data(), half, 2, 5);
        if (f.lostWithin)
            SoundNotifyDeviceOverrun(stream);
        CaptureCallback(reinterpret_cast<char*>(device.data()) + half, half, 2, 5);
        ASSERT_EQ(engine.captureRunning.load(), 0) << "the frame was not captured whole";
        // The capture waits for the frame to be handled: what the device loses now lies in
        // no frame.
        if (f.lostAfter) {
            SoundNotifyDeviceOverrun(stream);
            CaptureCallback(device.data(), half, 2, 5);
        }
        EXPECT_EQ(measurement.OnFftFrame(doc), f.goesOn);
        EXPECT_EQ(measurement.FrameCounter(), f.counted);
        EXPECT_EQ(doc.m_newSpectra != 0, f.newSpectra);
    }
    EXPECT_EQ(messages.shown, std::vector<std::string>{kSamplesLostText});
    std::fill_n(dunx::GetLeftCaptureBuffer(), n, 0.0f);
    std::fill_n(dunx::GetRightCaptureBuffer(), n, 0.0f);
    s = keptSettings;
}
