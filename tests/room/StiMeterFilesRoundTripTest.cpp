// Round trips of the octave speech and noise meter's files at the extremes of what it
// measures: the calibrations the Audio devices dialog takes, its floor for a silent band,
// "signal includes noise" and imported noise at the level bound. Each file the meter's
// record gives (.osn, the octave export, the speech levels handed over and exported) goes
// back through the program's own reader.
#include "audio/LevelMeterEngine.h"
#include "dsp/MathConstants.h"
#include "room/SpeechLevelFiles.h"
#include "room/StiLevels.h"
#include "room/StiOctSplData.h"
#include "room/StiOctSplMeter.h"

#include "support/MeterCalibrations.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kMeasuredNoise = std::numeric_limits<double>::quiet_NaN();

struct Case {
    const char* name;
    MeterCalibration calibration;
    double signalPeak;  // of a 1 kHz tone, re full scale; 0 is silence
    double noisePeak;
    bool signalIncludesNoise;
    double importedNoiseDb = kMeasuredNoise;  // else the noise comes from a ten-octave file, this in every band
};

std::vector<Case> Cases() {
    return {
        {"a silent signal (the meter's floor) with noise in it", {}, 0, 0.01, true},
        {"microphone 0.001 mV/Pa, a full-scale tone", {1000, 1, 0.001f}, 1, 0.01, true},
        {"full scale 100,000 mV at 0.1 mV/Pa", {100000, 1, 0.1f}, 1, 0.1, false},
        {"full scale 1 mV, gain 1e7, 10,000 mV/Pa", {1, 1e7f, 10000}, 1.4e-5, 1e-4, true},
        {"the largest offset the dialog allows, a full-scale tone", ExtremeMeterCalibration(true), 1, 0.001, true},
        {"the largest offset, a float input far beyond full scale", ExtremeMeterCalibration(true), 1e30, 1e29, true},
        {"the smallest offset the dialog allows, an input 200 dB down", ExtremeMeterCalibration(false), 1e-10, 1e-9, true},
        {"noise imported at 200 dB a band", {}, 0.1, 0, true, 200},
        {"noise imported at 1000 dB a band, a silent signal", {}, 0, 0, true, 1000},
        {"noise imported at -1000 dB a band", {}, 0.1, 0, false, -1000},
    };
}

class StiMeterFiles : public ::testing::Test {
protected:
    void SetUp() override { ResetStiLevels(); }
    void TearDown() override { ResetStiLevels(); }

    // The meter's record after a case: the noise measured or imported, then the signal.
    void Measure(const Case& c) {
        meter = StiOctSplMeter();
        meter.intgTime = 1;
        meter.data.signalIncludesNoise = c.signalIncludesNoise ? 1 : 0;
        const float offset = MeterOffsetOf(c.calibration);
        if (std::isnan(c.importedNoiseDb)) {
            meter.generateSpeech = false;
            FeedTone(c.noisePeak, offset);
        } else {
            std::string text = "Noise\n";
            for (double f : kStiOctNominalFrequencies) text += CText(f) + " " + CText(c.importedNoiseDb) + "\n";
            WriteWholeFile(folder / "noise.txt", text);
            ASSERT_TRUE(meter.ImportNoise((folder / "noise.txt").string()));
        }
        meter.generateSpeech = true;
        FeedTone(c.signalPeak, offset);
    }

    // One second of a 1 kHz tone, block by block as the dialog stores them.
    void FeedTone(double peak, float offset) {
        meter.Start(48000);
        const int n = meter.engine.BlockSize();
        std::vector<float> block(static_cast<std::size_t>(n));
        long sample = 0;
        for (int b = 0; b < 10; ++b) {
            for (int i = 0; i < n; ++i, ++sample)
                block[std::size_t(i)] = float(peak * std::sin(2 * kPi * 1000 * double(sample) / meter.rate));
            meter.engine.ProcessBlock(0, block.data(), n);
            meter.StoreBlockLevels(offset);
        }
    }

    static std::string CText(double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.10g", value);
        return text;
    }

    StiOctSplMeter meter;
    TempFolder folder;
    RecordingMessages messages;
};

}  // namespace

TEST_F(StiMeterFiles, OsnSavedAtTheExtremesLoadsBack) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        Measure(c);
        const std::string path = (folder / "levels.osn").string();
        ASSERT_TRUE(meter.data.Save(path));
        CStiOctSplData loaded;
        EXPECT_TRUE(loaded.Load(path));
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
        for (int i = 0; i < kStiOctBands; ++i) {
            EXPECT_EQ(loaded.signalLevel[i], meter.data.signalLevel[i]) << i;
            EXPECT_EQ(loaded.noiseLevel[i], meter.data.noiseLevel[i]) << i;
        }
        EXPECT_EQ(loaded.signalLevelA, meter.data.signalLevelA);
        EXPECT_EQ(loaded.noiseLevelA, meter.data.noiseLevelA);
    }
}

TEST_F(StiMeterFiles, OctaveExportAtTheExtremesReadsBackAsTenOctaves) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        Measure(c);
        const std::string path = (folder / "oct-Ls-Ln.txt").string();
        ASSERT_TRUE(ExportStiOctSplText(meter.data, path));
        double read[kStiOctBands] = {};
        EXPECT_EQ(ReadTenOctaveLevels(path, kStiOctNominalFrequencies, read, kStiOctBands, 1), 1);
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
        // The reader takes the first level of a line: the speech level.
        for (int i = 0; i < kStiOctBands; ++i) {
            const double signal = meter.data.signalLevel[i];
            const double speech = c.signalIncludesNoise
                                      ? SpeechFromSpeechPlusNoiseExact(signal, meter.data.noiseLevel[i], nullptr)
                                      : signal;
            EXPECT_NEAR(read[i], speech, 0.005) << i;
        }
    }
}

TEST_F(StiMeterFiles, SpeechLevelsHandedOverAtTheExtremesReadBack) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        Measure(c);
        meter.HandOverToSti();
        const std::vector<float> speech(GetStiSpeechLevel(), GetStiSpeechLevel() + kStiBandCount);
        const std::vector<float> snr(GetStiSnr(), GetStiSnr() + kStiBandCount);
        const std::string path = (folder / "oct-Ls-snr.txt").string();
        ASSERT_TRUE(ExportSpeechLevelsTo(path));
        ResetStiLevels();
        EXPECT_TRUE(ImportSpeechLevelsFrom(path));
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
        for (int k = 0; k < kStiBandCount; ++k) {
            EXPECT_NEAR(GetStiSpeechLevel()[k], speech[std::size_t(k)], 0.005) << k;
            EXPECT_NEAR(GetStiSnr()[k], snr[std::size_t(k)], 0.005) << k;
        }
    }
}
