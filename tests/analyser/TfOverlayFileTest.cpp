// tests/analyser/TfOverlayFileTest.cpp — .ovf files: round trips, the older version, the
// signature's free fourth byte, and every refusal leaving the overlay as it was.
#include "TfFixtures.h"
#include "analyser/TfOverlayFile.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace {

// Checks that spectrum overlays survive being written and read back, and that damaged input
// changes nothing. MadeOverlay builds an overlay with recognisable values, WriteOvf and ReadOvf
// carry it through memory streams, and Same decides whether two overlays agree. Stored fixtures go
// through ReadFixture, which covers both accepted and refused files. In the refusal tests the
// target already holds an overlay, so a partial load would show.
CSpectrumOverlay MadeOverlay(int n, float fs) {
    std::vector<float> h(std::size_t(n), 0.0f);
    for (int k = 1; k < n / 2; ++k) {
        h[std::size_t(2 * k)] = 1.0f / float(k);
        h[std::size_t(2 * k + 1)] = 0.5f;
    }
    CSpectrumOverlay o;
    o.SetFromSpectrum(h.data(), n, fs, nullptr);
    o.MicInUse = 1;
    o.MicSensitivity = 0.0125f;
    o.FullScale = 1.5f;
    o.Source = 2;
    o.Reserved = o.Df;
    return o;
}

bool Same(const CSpectrumOverlay& a, const CSpectrumOverlay& b) {
    // The lengths are compared first, and && stops there if they differ, so std::equal never runs
    // past the shorter power array. Reserved is not part of the comparison; the round-trip test
    // checks it separately.
    return a.N == b.N && a.Fs == b.Fs && a.Df == b.Df && a.MicInUse == b.MicInUse &&
           a.MicSensitivity == b.MicSensitivity && a.FullScale == b.FullScale && a.Source == b.Source &&
           std::equal(a.Power(), a.Power() + a.N / 2, b.Power());
}

bool ReadFixture(const std::string& name, CSpectrumOverlay& o) {
    std::istringstream in(ReadFileBytes(TfFixturePath(name)), std::ios::binary);
    return ReadOvf(o, in);
}

}  // namespace

TEST(TfOverlayFile, RoundTripsAtEveryLength) {
    for (int n : {4096, 16384, 131072}) {
        const CSpectrumOverlay o = MadeOverlay(n, 96000);
        std::ostringstream out(std::ios::binary);
        ASSERT_TRUE(WriteOvf(o, out));
        // A 40-byte header is followed by one 4-byte float per bin, so n = 4096 gives 40 + 4 *
        // 2048 = 8232 bytes.
        EXPECT_EQ(out.str().size(), std::size_t(40 + 4 * (n / 2)));
        // The length is given explicitly because a plain literal would end at the zero byte and
        // compare only three characters.
        EXPECT_EQ(out.str().substr(0, 4), std::string("OVF\0", 4));
        CSpectrumOverlay back;
        std::istringstream in(out.str(), std::ios::binary);
        ASSERT_TRUE(ReadOvf(back, in)) << n;
        EXPECT_TRUE(Same(o, back)) << n;
        EXPECT_EQ(back.Reserved, o.Df);
    }
    // No overlay: nothing to write.
    std::ostringstream out(std::ios::binary);
    EXPECT_FALSE(WriteOvf(CSpectrumOverlay{}, out));
}

TEST(TfOverlayFile, ScriptFilesLoad) {
    // One overlay takes all three files in turn. The length goes from 4096 to 8192 and back, so
    // each load has to replace the previous contents.
    CSpectrumOverlay o;
    ASSERT_TRUE(ReadFixture("ovf_v257_4096.ovf", o));
    EXPECT_EQ(o.N, 4096);
    EXPECT_EQ(o.Source, 2);
    EXPECT_FLOAT_EQ(o.FullScale, 1.5f);
    // The expected powers follow 1e-3 / (i + 1) at the indices checked, here i = 1.
    EXPECT_FLOAT_EQ(o.Power()[1], 1e-3f / 2);
    // Version 256: the values follow the source word, the reserved field reads back as df.
    ASSERT_TRUE(ReadFixture("ovf_v256_8192.ovf", o));
    EXPECT_EQ(o.N, 8192);
    EXPECT_EQ(o.Source, 1);
    EXPECT_FLOAT_EQ(o.Reserved, 44100.0f / 8192);
    // Index 4095 is the last of the 8192 / 2 values, so a wrong starting offset for the values
    // would show here.
    EXPECT_FLOAT_EQ(o.Power()[4095], 1e-3f / 4096);
    // Any fourth signature byte.
    ASSERT_TRUE(ReadFixture("ovf_sig_x.ovf", o));
    EXPECT_EQ(o.N, 4096);
}

TEST(TfOverlayFile, RefusalsKeepTheOverlayAndSayWhy) {
    struct Case { const char* file; const char* message; };
    const char* invalid = "This is not valid spectrum overlay file!";
    for (Case c : {Case{"bad_signature.ovf", invalid}, Case{"bad_newer.ovf", "Can't load newer version overlay file!"},
                   Case{"bad_n_zero.ovf", invalid}, Case{"bad_n_odd.ovf", invalid}, Case{"bad_n_negative.ovf", invalid},
                   Case{"bad_n_huge.ovf", invalid}, Case{"bad_n_short.ovf", invalid}, Case{"bad_fs_nan.ovf", invalid},
                   Case{"bad_fs_zero.ovf", invalid}, Case{"bad_sens_zero.ovf", invalid},
                   Case{"bad_factor_negative.ovf", invalid}, Case{"bad_factor_inf.ovf", invalid},
                   Case{"bad_power_nan.ovf", invalid}, Case{"bad_truncated_values.ovf", invalid},
                   Case{"bad_truncated_header.ovf", invalid}}) {
        // Created anew for each file, so the comparison below demands exactly one message per
        // refusal, with none carried over from the previous case.
        RecordingMessages messages;
        // Built with the same arguments as the target, it serves as the untouched copy to compare
        // with after the refusal.
        const CSpectrumOverlay before = MadeOverlay(8192, 48000);
        CSpectrumOverlay o = MadeOverlay(8192, 48000);
        EXPECT_FALSE(ReadFixture(c.file, o)) << c.file;
        EXPECT_TRUE(Same(o, before)) << c.file;
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.file;
    }
}

TEST(TfOverlayFile, EveryTruncationIsRefused) {
    const CSpectrumOverlay small = MadeOverlay(4096, 48000);
    std::ostringstream out(std::ios::binary);
    ASSERT_TRUE(WriteOvf(small, out));
    const std::string bytes = out.str();
    RecordingMessages messages;
    // Cuts run from an empty stream to one byte short of the full 8232, so they fall inside the
    // header, between values and within a single float. The complete file is left out because it
    // would load.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        // The target's length differs from the file's 4096, so N alone reveals whether a truncated
        // read got through.
        CSpectrumOverlay o = MadeOverlay(8192, 44100);
        std::istringstream in(bytes.substr(0, cut), std::ios::binary);
        ASSERT_FALSE(ReadOvf(o, in)) << cut;
        ASSERT_EQ(o.N, 8192) << cut;
    }
}
