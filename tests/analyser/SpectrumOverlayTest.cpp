// tests/analyser/SpectrumOverlayTest.cpp — spectrum overlays: what they store, how their
// levels follow the view's units, the difference read-out and the .ovs file.
#include "RtaTestSignals.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>

namespace {

std::string OvsBytes(const CSpectrumOverlay& overlay) {
    std::ostringstream out(std::ios::binary);
    EXPECT_TRUE(overlay.WriteOvs(out));
    return out.str();
}

// The shortest overlay a file may hold: 1024 bins at 8 kHz.
CSpectrumOverlay SmallOverlay() {
    CSpectrumOverlay o;
    std::vector<float> p(512, 1e-6f);
    p[0] = 0;
    p[1] = 0.5f;
    p[2] = 0.25f;
    o.SetFromPowerSpectrum(p.data(), 1024, 8000, 2.0f, nullptr);
    o.MicInUse = 1;
    o.MicSensitivity = 0.05f;
    o.FullScale = 2.5f;
    return o;
}

// Offsets of the .ovs header words.
constexpr std::size_t kN = 8, kDf = 12, kFs = 16, kSensitivity = 24, kFullScale = 28, kPower = 36;

std::string WithWord(std::string bytes, std::size_t at, std::uint32_t word) {
    std::memcpy(bytes.data() + at, &word, 4);
    return bytes;
}

std::string WithFloat(std::string bytes, std::size_t at, float value) {
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
}

// A whole file of n bins at rate fs, its bin width fs/n as the writer stores it.
std::string OvsOfLength(std::int32_t n, float fs) {
    CSpectrumOverlay o;
    o.N = n;
    o.Fs = fs;
    o.Df = fs / float(n);
    o.Buffer.assign(std::size_t(n), 1.0f);
    return OvsBytes(o);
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
    ASSERT_EQ(bytes.size(), 36u + 4 * 512);
    EXPECT_EQ(bytes.substr(0, 4), std::string("OVS\0", 4));
    std::int32_t version = 0, n = 0;
    std::memcpy(&version, bytes.data() + 4, 4);
    std::memcpy(&n, bytes.data() + 8, 4);
    EXPECT_EQ(version, 256);
    EXPECT_EQ(n, 1024);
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
    oddLength[8] = 7; // 1031
    const std::string truncated = good.substr(0, good.size() - 2);
    for (const Case& c : {Case{"fourth byte", fourth, true, "", false},
                          Case{"signature", badSignature, false, "This is not valid spectrum overlay file!", true},
                          Case{"version 257", newer, false, "Can't load newer version overlay file!", true},
                          Case{"odd length", oddLength, false, "This is not valid spectrum overlay file!", true},
                          Case{"truncated", truncated, false, "This is not valid spectrum overlay file!", true}}) {
        RecordingMessages messages;
        CSpectrumOverlay current;
        const float p[8] = {0, 1, 1, 1, 1, 1, 1, 1};
        current.SetFromPowerSpectrum(p, 16, 44100, 1, nullptr);
        std::istringstream in(c.bytes, std::ios::binary);
        EXPECT_EQ(current.ReadOvs(in), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_TRUE(messages.shown.empty()) << c.name;
            EXPECT_EQ(current.N, 1024) << c.name;
        } else {
            ASSERT_EQ(messages.shown.size(), 1u) << c.name;
            EXPECT_EQ(messages.shown[0], c.message) << c.name;
            EXPECT_EQ(current.N, c.keepsOld ? 16 : 0) << c.name;
        }
    }
}

// Files that pass the signature and version but describe a spectrum no view can draw from:
// too few bins for the fractional-octave axes (12 bins once read past the power array), a
// rate that is not a usable number (0 Hz once overflowed the log axis), a calibration that
// divides by zero, a bin width that contradicts the rate, or power that is not a power.
// Each is refused as not valid and leaves the current overlay as it was.
TEST(OvsFile, RefusesOverlaysTheViewsCannotUse) {
    const std::string good = OvsBytes(SmallOverlay());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float denormal = std::numeric_limits<float>::denorm_min();
    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        {"4 bins", OvsOfLength(4, 8000)},
        {"12 bins", OvsOfLength(12, 48000)},
        {"512 bins", OvsOfLength(512, 48000)},
        {"1000 bins, not a power of two", OvsOfLength(1000, 48000)},
        {"1048576 bins", WithWord(good, kN, 1u << 20)},
        {"negative length", WithWord(good, kN, 0xfffffc00u)},
        {"rate 0", WithFloat(WithFloat(good, kFs, 0), kDf, 0)},
        {"rate NaN", WithFloat(good, kFs, nan)},
        {"rate infinite", WithFloat(WithFloat(good, kFs, inf), kDf, inf)},
        {"rate denormal", WithFloat(WithFloat(good, kFs, denormal), kDf, 0)},
        {"rate negative", WithFloat(WithFloat(good, kFs, -8000), kDf, -8000.0f / 1024)},
        {"rate 999 Hz", WithFloat(WithFloat(good, kFs, 999), kDf, 999.0f / 1024)},
        {"rate 1 MHz", WithFloat(WithFloat(good, kFs, 1e6f), kDf, 1e6f / 1024)},
        {"bin width of another length", WithFloat(good, kDf, 8000.0f / 2048)},
        {"bin width NaN", WithFloat(good, kDf, nan)},
        {"sensitivity 0", WithFloat(good, kSensitivity, 0)},
        {"sensitivity negative", WithFloat(good, kSensitivity, -0.05f)},
        {"sensitivity NaN", WithFloat(good, kSensitivity, nan)},
        {"full scale 0", WithFloat(good, kFullScale, 0)},
        {"full scale infinite", WithFloat(good, kFullScale, inf)},
        {"power NaN", WithFloat(good, kPower + 4 * 7, nan)},
        {"power infinite", WithFloat(good, kPower + 4 * 511, inf)},
        {"power negative", WithFloat(good, kPower + 4 * 3, -1)},
    };
    for (const Case& c : cases) {
        RecordingMessages messages;
        CSpectrumOverlay current;
        const float p[8] = {0, 1, 1, 1, 1, 1, 1, 1};
        current.SetFromPowerSpectrum(p, 16, 44100, 1, nullptr);
        std::istringstream in(c.bytes, std::ios::binary);
        EXPECT_FALSE(current.ReadOvs(in)) << c.name;
        ASSERT_EQ(messages.shown.size(), 1u) << c.name;
        EXPECT_EQ(messages.shown[0], "This is not valid spectrum overlay file!") << c.name;
        EXPECT_EQ(current.N, 16) << c.name;
        EXPECT_EQ(current.Fs, 44100) << c.name;
    }

    // the edges that stay: the shortest and longest lengths, the lowest and highest rates
    for (const std::string& bytes : {OvsOfLength(1024, 1000), OvsOfLength(524288, 500000), OvsOfLength(2048, 44100)}) {
        RecordingMessages messages;
        CSpectrumOverlay back;
        std::istringstream in(bytes, std::ios::binary);
        EXPECT_TRUE(back.ReadOvs(in));
        EXPECT_TRUE(messages.shown.empty());
    }
}

// A loaded overlay is drawn on every axis; the smoothed ones read the overlay's own bins
// only (run under AddressSanitizer, a read past its power array stops the test).
TEST(SpectrumOverlay, LoadedOverlayIsDrawnOnEveryAxis) {
    RtaBench b(4096, 48000, 1);
    CSpectrumOverlay overlay;
    b.model.SetOverlay(&overlay);
    ASSERT_TRUE(b.Feed(Sines(4096, {{0.5, 85.3}})));
    std::istringstream in(OvsOfLength(1024, 48000), std::ios::binary);
    ASSERT_TRUE(overlay.ReadOvs(in));
    for (int axis : {0, 1, 2, 3})
        for (int filtered : {0, 1})
            for (int b24 : {1, 24}) {
                b.model.Settings().FrAxisType = axis;
                b.model.Settings().FilteredSmoothing = filtered;
                b.model.Settings().Smoothing = b24;
                ASSERT_TRUE(b.Feed(Sines(4096, {{0.5, 85.3}})));
                if (axis < 2)
                    continue;
                const CLogFreqAxis& o = b.model.OverlayAxis();
                for (int i = 0; i < o.Count(); ++i)
                    ASSERT_TRUE(std::isfinite(o.Value(i))) << axis << " " << filtered << " " << b24 << " point " << i;
            }
}
