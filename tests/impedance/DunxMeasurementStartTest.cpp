// Starting Dunx's FFT measurement without a sound server: pink pseudo-noise refuses cut-offs
// that leave its grid no band, before anything plays or the document changes; the first frame
// checks the reference channel's level as the stepped sine's first step does; a frame under
// which the device lost samples is left out of the average.
#include "audio/SamplesLostText.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessages.h"
#include "dsp/MathConstants.h"
#include "impedance/DunxBuffers.h"
#include "impedance/DunxDocData.h"
#include "impedance/DunxMeasurement.h"
#include "impedance/DunxSettings.h"
#include "impedance/ReferenceLevelCheck.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

// A silent reference lead beside a live loudspeaker channel would read a clean short: the first
// frame warns, once a measurement, with either reference channel. A reference above the
// loudspeaker channel, as the divider makes it, says nothing; two silent channels warn, as the
// stepped sine's first step does.
TEST(DunxMeasurementStart, FirstFrameWarnsOfAReferenceNotLouder) {
    ASSERT_TRUE(AllocGlobalBuffers());
    ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    const ImpMeasurementSettings keptSettings = s;
    s.AvgType = 0;  // the frame only lets the capture run on
    s.FrAveraging = 0;
    const int n = 4096;
    auto fill = [&](float* channel, double amplitude) {
        for (int i = 0; i < n; ++i)
            channel[i] = float(amplitude * std::sin(2 * kPi * 100 * i / n));
    };
    struct Case { const char* name; double reference, loudspeaker; bool warns; };
    for (Case c : {Case{"silent reference", 0, 0.3, true}, Case{"both live", 0.5, 0.3, false},
                   Case{"both silent", 0, 0, true}})
        for (int refChannel : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", reference channel " << refChannel);
            s.RefChannel = refChannel;
            fill(refChannel ? GetRightCaptureBuffer() : GetLeftCaptureBuffer(), c.reference);
            fill(refChannel ? GetLeftCaptureBuffer() : GetRightCaptureBuffer(), c.loudspeaker);
            DunxDocData doc;
            doc.m_fftLength = n;
            RecordingMessages messages;
            DunxMeasurement measurement;
            for (int frame = 0; frame < 2; ++frame)
                measurement.OnFftFrame(doc);
            EXPECT_EQ(std::count(messages.shown.begin(), messages.shown.end(), kExchangeInputChannelsText),
                      c.warns ? 1 : 0);
        }
    std::fill_n(GetLeftCaptureBuffer(), n, 0.0f);
    std::fill_n(GetRightCaptureBuffer(), n, 0.0f);
    s = keptSettings;
}

// Under an average, a frame under which the device lost samples is not counted and does not
// reach the view's spectra: it is captured again. A second spoiled frame in a row ends the
// run with the word on lost samples.
TEST(DunxMeasurementStart, AFrameUnderWhichSamplesWereLostIsLeftOutOfTheAverage) {
    ASSERT_TRUE(AllocGlobalBuffers());
    ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    const ImpMeasurementSettings keptSettings = s;
    s.AvgType = 1;
    s.NumAverages = 10;
    s.FrAveraging = 0;  // the frame only lets the capture run on
    s.RefChannel = 0;
    const int n = 4096;
    for (int i = 0; i < n; ++i) {
        GetLeftCaptureBuffer()[i] = float(0.5 * std::sin(2 * kPi * 100 * i / n));
        GetRightCaptureBuffer()[i] = float(0.3 * std::sin(2 * kPi * 100 * i / n));
    }
    DunxDocData doc;
    doc.m_fftLength = n;
    RecordingMessages messages;
    DunxMeasurement measurement;
    const std::uint32_t stream = SoundBeginStreamGeneration();
    struct Frame { bool lost; bool goesOn; int counted; bool newSpectra; };
    const Frame frames[] = {{false, true, 1, true}, {true, true, 1, false}, {false, true, 2, true},
                            {true, true, 2, false}, {true, false, 2, false}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(testing::Message() << "frame " << (&f - frames));
        doc.m_newSpectra = 0;
        if (f.lost)
            SoundNotifyDeviceOverrun(stream);
        EXPECT_EQ(measurement.OnFftFrame(doc), f.goesOn);
        EXPECT_EQ(measurement.FrameCounter(), f.counted);
        EXPECT_EQ(doc.m_newSpectra != 0, f.newSpectra);
    }
    EXPECT_EQ(messages.shown, std::vector<std::string>{kSamplesLostText});
    std::fill_n(GetLeftCaptureBuffer(), n, 0.0f);
    std::fill_n(GetRightCaptureBuffer(), n, 0.0f);
    s = keptSettings;
}
