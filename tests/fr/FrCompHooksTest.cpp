// The compensation curves as the layers below reach them: the stored settings bring them
// back at the next start (or switch them off), and the speech noise loses the
// artificial-mouth curve from its bands.
#include "fr/FrCompHooks.h"

#include "core/CoreSettingsPersistence.h"
#include "dsp/Fft.h"
#include "dsp/Random.h"
#include "fr/FrCompData.h"
#include "platform/SettingsStore.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::string Fixture(const char* name) { return std::string(KELVO_FIXTURE_DIR) + "/" + name; }

// Each test starts and ends with both curves empty and off, and no hooks installed.
class FrCompHooks : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        // The hooks and the two curves outlive the fixture object, so without these calls a later
        // test in the same process would still run with the hooks installed here.
        SetCompensationCurveHooks({});
        SetSpeechLevelCompensation(nullptr);
    }
    static void Reset() {
        for (CFrCompData* curve : {&GetMicFrComp(), &GetMouthFrComp()}) {
            curve->Clear();
            curve->UseForResponses = 0;
            curve->UseForSpectra = 0;
        }
    }
    RecordingMessages messages;
};

}  // namespace

TEST_F(FrCompHooks, ARestartBringsBothCurvesBack) {
    InstallFrCompHooks();
    CFrCompData& mic = GetMicFrComp();
    CFrCompData& mouth = GetMouthFrComp();
    ASSERT_TRUE(mic.LoadText(Fixture("mic_curve.mic"), false));
    ASSERT_TRUE(mouth.LoadText(Fixture("mouth_curve.txt"), false));
    // The two curves get opposite flag pairs, since the mouth's spectrum flag is still 0 from
    // Reset. A flag stored under the other curve's key, or under the other flag's, would therefore
    // show after the reload.
    mic.UseForResponses = 0;
    mic.UseForSpectra = 1;
    mouth.UseForResponses = 1;
    // These must be copies: mic and mouth refer to the shared curves, which Reset empties before
    // the comparison.
    const CFrCompData micBefore = mic;
    const CFrCompData mouthBefore = mouth;

    TempFolder folder;
    int page = 0;
    {
        // The writing store lives only in this block, so the second store below can get its values
        // from nowhere but the saved file.
        SettingsStore store(folder / "Kelvo.reg");
        SaveCoreSettings(store, &page);
        ASSERT_TRUE(store.Save());
    }
    // Without this the checks below would pass even if LoadCoreSettings did nothing, because the
    // curves would still hold their points.
    Reset(); // the next process starts with empty curves
    SettingsStore store(folder / "Kelvo.reg");
    ASSERT_TRUE(store.Load());
    LoadCoreSettings(store, &page);

    EXPECT_EQ(mic.FileName, micBefore.FileName);
    EXPECT_EQ(mic.Freq, micBefore.Freq);
    EXPECT_EQ(mic.Mag, micBefore.Mag);
    EXPECT_EQ(mic.UseForResponses, 0);
    EXPECT_EQ(mic.UseForSpectra, 1);
    EXPECT_EQ(mouth.FileName, mouthBefore.FileName);
    EXPECT_EQ(mouth.Mag, mouthBefore.Mag);
    EXPECT_EQ(mouth.UseForResponses, 1);
    EXPECT_EQ(mouth.UseForSpectra, 0);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FrCompHooks, AStartWithAMissingOrNoFileLeavesTheCurveEmptyAndOff) {
    InstallFrCompHooks();
    TempFolder folder;
    // The file opens and parses, but two points are fewer than the five a curve needs, so it fails
    // at a later stage than the missing file does.
    WriteWholeFile(folder / "short.txt", "100 1\n200 2\n");
    struct Case { std::string path; };
    for (const Case& c : {Case{(folder / "gone.mic").string()}, Case{(folder / "short.txt").string()}, Case{""}}) {
        // Left over from before: a curve in use.
        ASSERT_TRUE(GetMicFrComp().LoadText(Fixture("mic_curve.mic"), false));
        GetMicFrComp().UseForResponses = GetMicFrComp().UseForSpectra = 1;
        // The settings ask for every use flag while the path gives no curve. The microphone shows
        // that a curve in use is emptied and switched off; the mouth, empty since SetUp, shows
        // that a stored 1 does not switch on an empty curve.
        SettingsStore store;
        store.WriteProfileInt("Devices", "UseMicComp", 1);
        store.WriteProfileInt("Devices", "UseMicSpectrumComp", 1);
        store.WriteProfileInt("Devices", "UseMouthFRComp", 1);
        store.WriteProfileString("Devices", "MicCompPath", c.path);
        store.WriteProfileString("Devices", "MouthCompPath", c.path);
        int page = 0;
        LoadCoreSettings(store, &page);
        for (CFrCompData* curve : {&GetMicFrComp(), &GetMouthFrComp()}) {
            EXPECT_FALSE(curve->HasPoints()) << c.path;
            EXPECT_EQ(curve->FileName, "") << c.path;
            EXPECT_EQ(curve->UseForResponses, 0) << c.path;
            EXPECT_EQ(curve->UseForSpectra, 0) << c.path;
        }
    }
    EXPECT_TRUE(messages.shown.empty()); // a start reports nothing
}

// Band frequencies that fall on bins of a 16384-point period at 40960 Hz (2.5 Hz a bin).
TEST_F(FrCompHooks, SpeechNoiseBandsLoseTheMouthCurveWhileItIsOn) {
    InstallFrCompHooks();
    CFrCompData& mouth = GetMouthFrComp();
    ASSERT_TRUE(mouth.LoadText(Fixture("mouth_curve.txt"), false));
    const int n = 16384, fs = 40960;
    std::vector<float> work(n), off(n), on(n), flagOff(n);
    SetGenAmplitude(0.05f, 0);
    // The three signals differ only in the mouth's use flag. The last one is made after the
    // compensated one, to show that switching the flag off leaves nothing of the curve behind.
    GenerateSpeechPn(n, off.data(), fs, 2, work.data());
    mouth.UseForResponses = 1;
    GenerateSpeechPn(n, on.data(), fs, 2, work.data());
    mouth.UseForResponses = 0;
    GenerateSpeechPn(n, flagOff.data(), fs, 2, work.data());
    SetGenAmplitude(0.25f, 0);

    // RealFft works in place, so the signal is copied first; the bin's real and imaginary parts
    // are then at 2·bin and 2·bin + 1. The level is not normalised, which is harmless because only
    // differences of levels are used.
    auto levelDb = [n](const std::vector<float>& x, int bin) {
        std::vector<float> s = x;
        RealFft(s.data(), n);
        return 20 * std::log10(std::hypot(double(s[2 * bin]), double(s[2 * bin + 1])));
    };
    const double df = double(fs) / n;
    const int reference = int(1000 / df);
    // Compensation may also shift the overall level, so every change is taken relative to the
    // change at 1 kHz, bin 400. That band is missing from the list below because its result would
    // be zero by construction.
    const double onAtReference = levelDb(on, reference) - levelDb(off, reference);
    const double offAtReference = levelDb(flagOff, reference) - levelDb(off, reference);
    for (float band : {100.f, 125.f, 160.f, 200.f, 250.f, 315.f, 400.f, 500.f, 630.f, 800.f, 1250.f, 1600.f,
                       2000.f, 2500.f, 3150.f, 4000.f, 5000.f, 6300.f, 8000.f}) {
        const int bin = int(band / df);
        const double change = levelDb(on, bin) - levelDb(off, bin) - onAtReference;
        // The sign is negative because the curve is taken out: where the mouth is 3 dB louder than
        // at 1 kHz, the noise must be 3 dB lower.
        const double want = -(mouth.GetValueAt(band) - mouth.GetValueAt(1000));
        EXPECT_NEAR(change, want, 0.01) << band << " Hz";
        // With the flag off again the bands are the table's.
        EXPECT_NEAR(levelDb(flagOff, bin) - levelDb(off, bin) - offAtReference, 0.0, 0.01) << band << " Hz";
    }
}
