// tests/analyser/SpectrumOverlayTest.cpp — spectrum overlays: what they store, how their
// levels follow the view's units, the difference read-out and the .ovs file.
#include "RtaTestSignals.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>

namespace {

std::string OvsBytes(const CSpectrumOverlay& overlay) {
    std::ostringstream out(std::ios::binary);
    EXPECT_TRUE(overlay.WriteOvs(out));
    return out.str();
}

CSpectrumOverlay SmallOverlay() {
    CSpectrumOverlay o;
    const float p[4] = {0, 0.5f, 0.25f, 1e-6f};
    o.SetFromPowerSpectrum(p, 8, 8000, 2.0f, nullptr);
    o.MicInUse = 1;
    o.MicSensitivity = 0.05f;
    o.FullScale = 2.5f;
    return o;
}

}  // namespace

TEST(SpectrumOverlay, StoresTheCorrectedAndCompensatedPower) {
    const float p[4] = {0, 1, 2, 3};
    const float compDb[4] = {0, 0, 10, -10};
    CSpectrumOverlay o;
    ASSERT_TRUE(o.SetFromPowerSpectrum(p, 8, 48000, 2.0f, compDb));
    EXPECT_EQ(o.N, 8);
    EXPECT_FLOAT_EQ(o.Df, 6000);
    EXPECT_FLOAT_EQ(o.Power()[1], 4);
    EXPECT_FLOAT_EQ(o.Power()[2], 0.8f);
    EXPECT_FLOAT_EQ(o.Power()[3], 120);
    EXPECT_TRUE(o.Matches(8, 48000));
    EXPECT_FALSE(o.Matches(16, 48000));
    EXPECT_FALSE(o.Matches(8, 44100));
    o.Free();
    EXPECT_FALSE(o.Exists());
    EXPECT_FALSE(o.Matches(8, 48000));

    // from a packed spectrum: Re^2 + Im^2 with a floor
    const float packed[8] = {9, 9, 3, 4, 0, 0, 1, 0};
    ASSERT_TRUE(o.SetFromSpectrum(packed, 8, 8000, nullptr));
    EXPECT_EQ(o.Power()[0], 0);
    EXPECT_FLOAT_EQ(o.Power()[1], 25);
    EXPECT_FLOAT_EQ(o.Power()[2], 1e-20f);
    EXPECT_FLOAT_EQ(o.Power()[3], 1);
}

// An overlay taken in dBFS at a 2 V full scale reads its own volts in dBV later, whatever
// the calibration in force when it is shown: amplitude 0.5 of 2 V is 0.7071 V RMS.
TEST(SpectrumOverlay, LevelsFollowTheStoredCalibration) {
    RtaBench b(1024, 48000, 1);
    CSpectrumOverlay overlay;
    b.model.SetOverlay(&overlay);
    b.doc.Params.InFullScaleL = 2;
    ASSERT_TRUE(b.Feed(Sines(1024, {{0.5, 20}})));
    ASSERT_TRUE(b.model.SetAsOverlay());
    EXPECT_NEAR(overlay.Levels()[20], 20 * std::log10(0.5), 0.03) << "dBFS as taken";

    b.doc.Params.InFullScaleL = 8;
    b.model.Settings().SpectrumMode = 1;
    ASSERT_TRUE(b.Feed(Sines(1024, {{0.5, 20}})));
    EXPECT_NEAR(overlay.Levels()[20], 20 * std::log10(1 / std::sqrt(2.0)), 0.03);
    EXPECT_NEAR(b.L[20], 20 * std::log10(4 / std::sqrt(2.0)), 0.03) << "the live spectrum at 8 V";
}

TEST(SpectrumOverlay, DifferenceOnlyWhileLengthAndRateMatch) {
    RtaBench b(2048, 48000, 0); // work arrays for both lengths used below
    b.analyzer.FftLength = 1024;
    CSpectrumOverlay overlay;
    b.model.SetOverlay(&overlay);
    b.model.SetShowDifference(true);
    b.model.Settings().FrAxisType = 0;
    ASSERT_TRUE(b.Feed(Sines(1024, {{0.5, 20}})));
    ASSERT_TRUE(b.model.SetAsOverlay());
    ASSERT_TRUE(b.Feed(Sines(1024, {{0.25, 20}})));
    b.model.SnapCursor(20 * 46.875f, 20 * 46.875f, 20 * 46.875f);
    EXPECT_TRUE(b.model.DifferenceShown());
    EXPECT_NEAR(b.model.Difference(20), -6.02, 0.01);
    EXPECT_EQ(b.model.CursorText(), "Cursor: 937.50 Hz, -12.06 dB,  Diff=-6.02 dB");
    b.model.Settings().FrAxisType = 1;
    b.model.SnapCursor(20 * 46.875f, 20 * 46.875f, 20 * 46.875f);
    EXPECT_EQ(b.model.CursorText(), "Cursor: 937.50 Hz, -12.06 dB,  Diff=-6.02");
    b.model.SetShowDifference(false);
    EXPECT_EQ(b.model.CursorText(), "Cursor: 937.50 Hz, -12.06 dB");
    b.model.SetShowDifference(true);

    // another FFT length: the overlay keeps its own bins, but no difference
    b.analyzer.FftLength = 2048;
    ASSERT_TRUE(b.Feed(Sines(2048, {{0.25, 40}})));
    EXPECT_FALSE(b.model.DifferenceShown());
    EXPECT_EQ(overlay.N, 1024);
    EXPECT_EQ(b.model.CursorText().find("Diff"), std::string::npos);
}

TEST(SpectrumOverlay, SmoothedOverlayIsNotCompensatedTwice) {
    RtaBench b(4096, 48000, 1);
    CSpectrumOverlay overlay;
    b.model.SetOverlay(&overlay);
    std::vector<float> db(2048, 3.0f), power(2048, float(std::pow(10.0, 0.3)));
    b.model.SetCompensation(1, db.data(), power.data());
    b.model.Settings().FrAxisType = 3;
    ASSERT_TRUE(b.Feed(Sines(4096, {{0.5, 85.3}})));
    ASSERT_TRUE(b.model.SetAsOverlay());
    // the stored power is compensated once (3 dB below the raw spectrum's band levels)
    const CLogFreqAxis& live = b.model.Axis();
    const CLogFreqAxis& over = b.model.OverlayAxis();
    ASSERT_EQ(live.Count(), over.Count());
    for (int i : {live.Count() / 3, live.Count() / 2})
        EXPECT_NEAR(over.Value(i), live.Value(i) - 3, 0.01) << i;
}

TEST(OvsFile, RoundTripAndLayout) {
    const CSpectrumOverlay o = SmallOverlay();
    const std::string bytes = OvsBytes(o);
    ASSERT_EQ(bytes.size(), 36u + 4 * 4);
    EXPECT_EQ(bytes.substr(0, 4), std::string("OVS\0", 4));
    std::int32_t version = 0, n = 0;
    std::memcpy(&version, bytes.data() + 4, 4);
    std::memcpy(&n, bytes.data() + 8, 4);
    EXPECT_EQ(version, 256);
    EXPECT_EQ(n, 8);
    float power1 = 0;
    std::memcpy(&power1, bytes.data() + 36 + 4, 4);
    EXPECT_FLOAT_EQ(power1, 2.0f); // 0.5 times the correction squared

    CSpectrumOverlay back;
    std::istringstream in(bytes, std::ios::binary);
    ASSERT_TRUE(back.ReadOvs(in));
    EXPECT_EQ(OvsBytes(back), bytes);
}

TEST(OvsFile, Refusals) {
    const std::string good = OvsBytes(SmallOverlay());
    struct Case { const char* name; std::string bytes; bool accepted; const char* message; bool keepsOld; };
    std::string fourth = good;
    fourth[3] = 'X';
    std::string badSignature = good;
    badSignature[1] = 'W';
    std::string newer = good;
    newer[4] = 1;
    newer[5] = 1; // 257
    std::string oddLength = good;
    oddLength[8] = 7;
    const std::string truncated = good.substr(0, good.size() - 2);
    for (const Case& c : {Case{"fourth byte", fourth, true, "", false},
                          Case{"signature", badSignature, false, "This is not valid spectrum overlay file!", true},
                          Case{"version 257", newer, false, "Can't load newer version overlay file!", true},
                          Case{"odd length", oddLength, false, "This is not valid spectrum overlay file!", true},
                          Case{"truncated", truncated, false, "This is not valid spectrum overlay file!", false}}) {
        RecordingMessages messages;
        CSpectrumOverlay current;
        const float p[8] = {0, 1, 1, 1, 1, 1, 1, 1};
        current.SetFromPowerSpectrum(p, 16, 44100, 1, nullptr);
        std::istringstream in(c.bytes, std::ios::binary);
        EXPECT_EQ(current.ReadOvs(in), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_TRUE(messages.shown.empty()) << c.name;
            EXPECT_EQ(current.N, 8) << c.name;
        } else {
            ASSERT_EQ(messages.shown.size(), 1u) << c.name;
            EXPECT_EQ(messages.shown[0], c.message) << c.name;
            EXPECT_EQ(current.N, c.keepsOld ? 16 : 0) << c.name;
        }
    }
}
