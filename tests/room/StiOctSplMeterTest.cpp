// Tests of the speech and noise octave-level meter without its window: where a block's levels
// go, the integration over the chosen time, the hand-over to the STI corrections with and
// without "speech + noise", and the imported noise.
#include "room/StiOctSplMeter.h"
#include "dsp/MathConstants.h"

#include "dsp/FrequencyWeighting.h"
#include "room/StiLevels.h"

#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {


// The fixture gives every test its own meter, but the STI levels a hand-over writes are shared by
// the whole process, so they are reset on both sides of a test. Without that, one test's hand-over
// would show up in the next.
class StiMeter : public ::testing::Test {
protected:
    void SetUp() override { ResetStiLevels(); }
    void TearDown() override { ResetStiLevels(); }

    // Feeds `blocks` blocks of a 1 kHz tone of `amplitude` and stores their levels.
    void FeedTone(double amplitude, int blocks, float offset) {
        // The block size and the rate come from the meter, so Start() has to run before this. At
        // 48000 Hz a block is 4800 samples, a tenth of a second, and ten blocks make one second.
        const int n = meter.engine.BlockSize();
        std::vector<float> block(static_cast<std::size_t>(n));
        for (int b = 0; b < blocks; ++b) {
            // sample_ runs on across blocks and calls, which keeps the sine continuous; restarting
            // it could put a phase jump, and so energy outside the 1 kHz band, into the
            // measurement.
            for (int i = 0; i < n; ++i, ++sample_)
                block[std::size_t(i)] = float(amplitude * std::sin(2 * kPi * 1000 * sample_ / meter.rate));
            meter.engine.ProcessBlock(0, block.data(), n);
            // Stores the levels of the block just processed, so it must follow ProcessBlock(). The
            // offset turns dB re full scale into dB SPL.
            meter.StoreBlockLevels(offset);
        }
    }

    StiOctSplMeter meter;
    long sample_ = 0;
};

}  // namespace

TEST_F(StiMeter, EngineIsConfiguredAsTheMeterAsks) {
    // Set before Start(), which passes it on to both the engine's configuration and the record.
    meter.intgTime = 7;
    for (int index : {0, 1}) {
        meter.Start(StiOctSplMeter::RateOfIndex(index));
        const LevelMeterConfig& c = meter.engine.Config();
        EXPECT_EQ(c.sampleRate, index == 0 ? 44100 : 48000);
        EXPECT_EQ(meter.engine.BlockSize(), index == 0 ? 4410 : 4800);
        EXPECT_EQ(c.channels, 1);
        EXPECT_TRUE(c.dcBlocker);
        EXPECT_EQ(c.weighting, 'A');
        EXPECT_EQ(c.bandCentres, std::vector<double>(kStiOctNominalFrequencies, kStiOctNominalFrequencies + 10));
        EXPECT_EQ(c.decimationStages, 0);
        EXPECT_EQ(c.integrationTime, 7);
        EXPECT_EQ(meter.data.intgTime, 7);
    }
}

TEST_F(StiMeter, BlocksGoToTheSignalOrToTheNoiseAndIntegrateOverTheTime) {
    meter.intgTime = 1;
    meter.Start(48000);
    FeedTone(0.1, 10, 140);  // one second: the linear mean of its samples
    // A sine of peak 0.1 has a mean square of 0.1 * 0.1 / 2 = 0.005, or -23.01 dB, which gives
    // 116.99 dB with the offset. A-weighting is 0 dB at 1 kHz, so the A-weighted level is the
    // same.
    const double level = 10 * std::log10(0.005) + 140;
    EXPECT_EQ(meter.data.signalValid, 1);
    EXPECT_EQ(meter.data.noiseValid, 0);
    EXPECT_NEAR(meter.data.signalLevel[5], level, 0.1);
    EXPECT_NEAR(meter.data.signalLevelA, level, 0.1);
    EXPECT_EQ(meter.data.noiseLevel[5], 0);  // the noise arrays keep their values

    // From here blocks go to the noise arrays. A tenth of the amplitude must read 20 dB lower,
    // while the signal measured before stays in place.
    meter.generateSpeech = false;
    meter.Start(48000);
    EXPECT_NEAR(meter.data.signalLevel[5], level, 0.1);  // kept until overwritten
    FeedTone(0.01, 20, 140);
    EXPECT_EQ(meter.data.noiseValid, 1);
    EXPECT_NEAR(meter.data.noiseLevel[5], level - 20, 0.1);
    EXPECT_NEAR(meter.data.signalLevel[5], level, 0.1);
    EXPECT_TRUE(meter.BothRecorded());
    EXPECT_EQ(StiOctSplMeter::LevelText(meter.data.noiseLevelA).substr(0, 4), "97.0");
    EXPECT_EQ(StiOctSplMeter::LevelText(-200), "-200.00 dBA");
}

TEST_F(StiMeter, HandOverWithAndWithoutSpeechPlusNoise) {
    // Sloping levels differ in each band, so a hand-over from the wrong band would fail. STI band
    // 0 is octave band 2, as the meter's bands start two octaves lower, at 31.5 Hz.
    for (int i = 0; i < kStiOctBands; ++i) {
        meter.data.signalLevel[i] = 70 - i;
        meter.data.noiseLevel[i] = 60 - 2 * i;
    }
    meter.data.signalIncludesNoise = 1;
    meter.HandOverToSti();
    // Band 125 Hz: Ls+n 68, Ln 56.
    EXPECT_NEAR(GetStiSpeechLevel()[0], SpeechFromSpeechPlusNoise(68, 56), 1e-6);
    // The noise is subtracted as energy: 10 * log10(10^6.8 - 10^5.6) = 67.72, and 67.72 - 56 gives
    // the ratio of 11.72.
    EXPECT_NEAR(GetStiSpeechLevel()[0], 67.72, 0.005);
    EXPECT_NEAR(GetStiSnr()[0], 11.72, 0.005);
    EXPECT_EQ(GetStiNoiseLevel()[0], 56.0f);
    EXPECT_NEAR(GetStiSpeechLevel()[6], SpeechFromSpeechPlusNoise(62, 44), 1e-6);  // 8 kHz
    EXPECT_NEAR(GetRastiSnr()[0], SpeechFromSpeechPlusNoise(66, 52) - 52, 1e-5);  // 500 Hz
    EXPECT_NEAR(GetRastiSnr()[1], SpeechFromSpeechPlusNoise(64, 48) - 48, 1e-5);  // 2 kHz

    // The 70 / 60 dB case of a band.
    meter.data.signalLevel[2] = 70;
    meter.data.noiseLevel[2] = 60;
    meter.HandOverToSti();
    // 10^7 - 10^6 = 9 * 10^6, which is 69.54 dB.
    EXPECT_NEAR(GetStiSpeechLevel()[0], 69.54, 0.005);
    EXPECT_NEAR(GetStiSnr()[0], 9.54, 0.005);

    // Without noise in the signal the levels pass unchanged, so whole numbers compare exactly.
    // RASTI takes 66 - 52 = 14 at 500 Hz and 64 - 48 = 16 at 2 kHz.
    meter.data.signalIncludesNoise = 0;
    meter.HandOverToSti();
    EXPECT_EQ(GetStiSpeechLevel()[0], 70.0f);
    EXPECT_EQ(GetStiSnr()[0], 10.0f);
    EXPECT_EQ(GetStiNoiseLevel()[3], 50.0f);
    EXPECT_EQ(GetRastiSnr()[0], 14.0f);
    EXPECT_EQ(GetRastiSnr()[1], 16.0f);
}

TEST_F(StiMeter, OnlyRecordedLevelsCount) {
    EXPECT_FALSE(meter.BothRecorded());
    // Only levels are set here, not the valid flags: a first band still at 0 counts as not
    // recorded.
    meter.data.signalLevel[0] = 50;
    EXPECT_FALSE(meter.BothRecorded());
    meter.data.noiseLevel[0] = -200;  // a silent first band is a measured one
    EXPECT_TRUE(meter.BothRecorded());
}

TEST_F(StiMeter, ImportedNoiseSetsTheNoiseAndItsAWeightedSum) {
    TempFolder folder;
    RecordingMessages messages;
    std::string text = "Noise levels\n";
    const double levels[10] = {50, 48, 46, 44, 42, 40, 38, 36, 34, 32};
    // 31.5 is written out because the int conversion would cut it to 31.
    for (int i = 0; i < 10; ++i)
        text += (i == 0 ? std::string("31.5") : std::to_string(int(kStiOctNominalFrequencies[i]))) + " " +
                std::to_string(int(levels[i])) + "\n";
    WriteWholeFile(folder / "noise.txt", text);
    meter.generateSpeech = false;
    ASSERT_TRUE(meter.ImportNoise((folder / "noise.txt").string()));
    double energy = 0;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(meter.data.noiseLevel[i], levels[i]);
        const double a = WeightingGainA(float(kStiOctNominalFrequencies[i]));
        // The weighting is an amplitude gain, hence squared before it scales the band's energy.
        energy += std::pow(10.0, levels[i] / 10) * a * a;
    }
    EXPECT_NEAR(meter.data.noiseLevelA, 10 * std::log10(energy), 1e-9);
    EXPECT_EQ(meter.data.noiseValid, 1);
    EXPECT_TRUE(meter.generateSpeech);  // the next measurement records the signal

    // A failed import changes nothing.
    meter.generateSpeech = false;
    // Two lines instead of ten make the import fail; the noise and the signal/noise choice must
    // both survive it.
    WriteWholeFile(folder / "short.txt", "31.5 1\n63 2\n");
    EXPECT_FALSE(meter.ImportNoise((folder / "short.txt").string()));
    EXPECT_EQ(messages.shown.back(), "Ten frequencies must be defined!");
    EXPECT_EQ(meter.data.noiseLevel[0], 50);
    EXPECT_FALSE(meter.generateSpeech);
}

TEST_F(StiMeter, TitleAndCaptionFollowTheRecord) {
    EXPECT_EQ(meter.Title(), "Octave SPL (Untitled.osn)");
    // The title shows the file name without its folder.
    meter.data.fileName = "/tmp/x/hall.osn";
    EXPECT_EQ(meter.Title(), "Octave SPL (hall.osn)");
    EXPECT_STREQ(meter.SignalGroupCaption(), "Speech A-weighted SPL");
    meter.data.signalIncludesNoise = 1;
    EXPECT_STREQ(meter.SignalGroupCaption(), "Speech+noise A-weighted SPL");
}
