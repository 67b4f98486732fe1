// Starting Dunx's FFT measurement without a sound server: pink pseudo-noise refuses cut-offs
// that leave its grid no band, before anything plays or the document changes.
#include "impedance/DunxDocData.h"
#include "impedance/DunxMeasurement.h"
#include "impedance/DunxSettings.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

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
