// tests/analyser/RtaExportTest.cpp — layout of the analyser's text and CSV exports.
#include "RtaTestSignals.h"
#include "analyser/RtaExport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// N = 8 at 8 kHz: bins of 1 kHz; bin 1 at -10 dBFS, bin 2 at -30 dBFS, bin 3 empty
// (the 1e-24 floor: -240 + 6 dB).
void FeedSmallSpectrum(RtaBench& b) {
    // The record is a packed real FFT with bin k at s[2k] and s[2k + 1], so the real part alone
    // sets each bin's power. Full scale adds 6 dB with the uniform window: 10^-1.6 is -16 dB and
    // reads -10, 10^-3.6 is -36 dB and reads -30.
    std::vector<float> s(8, 0.0f);
    s[2] = float(std::sqrt(std::pow(10.0, -1.6)));
    s[4] = float(std::sqrt(std::pow(10.0, -3.6)));
    b.SetRecord(0, s);
    b.doc.NewBlockFlag = 1;
    // A fatal assertion leaves only this helper, which must return void for it; the calling test
    // runs on.
    ASSERT_TRUE(b.model.TakeBlock(b.doc, b.analyzer));
}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps the \r\n pairs that the callers look for; text mode on Windows would turn
    // them into \n.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(RtaExport, DftTextAndCsv) {
    RtaBench b(8, 8000);
    FeedSmallSpectrum(b);
    // Numpoints is N/2 = 4, yet three rows follow, because bin 0 (DC) is not listed.
    EXPECT_EQ(RtaTextExportLines(b.model),
              (std::vector<std::string>{"DFT Spectrum Magnitude Level", "Numpoints = 4", "SamplingRate = 8000 Hz",
                                        "DFTresolution = 1000.000000 Hz", "Frequency(Hz)   Magnitude(dB)",
                                        " 1000.000\t-10.000000", " 2000.000\t-30.000000", " 3000.000\t-234.000000"}));
    EXPECT_EQ(RtaCsvExportLines(b.model),
              (std::vector<std::string>{"DFT Spectrum,  -", "Numpoints, 4", "SamplingRate(Hz), 8000.000000",
                                        "DFTresolution(Hz), 1000.000000", "Frequency(Hz), Magnitude(dB)",
                                        " 1000.000, -10.000000", " 2000.000, -30.000000", " 3000.000, -234.000000"}));
}

// Smoothing and band exports write one line per point of the axis after four header lines.
TEST(RtaExport, PointExports) {
    struct Case { int axis; bool csv; const char* first; const char* resolution; };
    for (Case c : {Case{2, false, "Sweeped Octave Level", "Resolution = 1/6 octave"},
                   Case{3, false, "Octave Band Level", "Resolution = 1/6 octave"},
                   Case{2, true, "Sweeped Octave, -", "Resolution, 1/6 octave"},
                   Case{3, true, "Octave Bands, -", "Resolution, 1/6 octave"}}) {
        RtaBench b(4096, 48000);
        // Set before the block is fed, since the levels are computed for the axis type in force; a
        // later change leaves them stale until ComputeLevels runs.
        b.model.Settings().FrAxisType = c.axis;
        b.model.Settings().Smoothing = 6;
        // Bin 85.3 of 11.71875 Hz each is about 999.6 Hz, a tone between two bins.
        ASSERT_TRUE(b.Feed(Sines(4096, {{0.5, 85.3}})));
        const CLogFreqAxis& axis = b.model.Axis();
        const std::vector<std::string> lines = c.csv ? RtaCsvExportLines(b.model) : RtaTextExportLines(b.model);
        // Fatal, because the checks below index into lines.
        ASSERT_EQ(int(lines.size()), 4 + axis.Count()) << c.first;
        EXPECT_EQ(lines[0], c.first);
        EXPECT_EQ(lines[1], c.resolution);
        EXPECT_EQ(lines[2], (c.csv ? "Numpoints, " : "Numpoints = ") + std::to_string(axis.Count()));
        EXPECT_EQ(lines[3], c.csv ? "Frequency(Hz), Magnitude(dB)" : "Frequency(Hz)   Magnitude(dB)");
        for (int i : {0, axis.Count() / 2, axis.Count() - 1}) {
            float f = 0, level = 0;
            // A result of 2 means both numbers were read. The \t in a scanf format matches any
            // white space, so the exact tab is pinned only by the DFT test above.
            ASSERT_EQ(std::sscanf(lines[4 + i].c_str(), c.csv ? "%f, %f" : "%f\t%f", &f, &level), 2) << lines[4 + i];
            EXPECT_NEAR(f, axis.Frequency(i), 0.001);
            EXPECT_NEAR(level, axis.Value(i), 1e-5);
        }
    }
}

TEST(RtaExport, FilesAndDecimalComma) {
    RtaBench b(8, 8000);
    FeedSmallSpectrum(b);
    const std::string path = std::string(KELVO_BINARY_DIR) + "/rta-export-test.csv";
    const int saved = GetDecimalSeparatorChar();
    // With a decimal comma the CSV fields are parted by a semicolon, which keeps "2000,000;
    // -30,000000" two fields.
    SetDecimalSeparatorChar(',');
    ASSERT_TRUE(WriteRtaExport(path, b.model, true));
    SetDecimalSeparatorChar(saved);
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find("DFTresolution(Hz); 1000,000000\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" 2000,000; -30,000000\r\n"), std::string::npos) << text;
    std::remove(path.c_str());

    // The last argument picks the layout, not the file extension: false writes text to the same
    // .csv path.
    ASSERT_TRUE(WriteRtaExport(path, b.model, false));
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(ReadFile(path).rfind("DFT Spectrum Magnitude Level\r\nNumpoints = 4\r\n", 0), 0u);
    std::remove(path.c_str());
    EXPECT_FALSE(WriteRtaExport(std::string(KELVO_BINARY_DIR) + "/no-such-dir/spectrum.txt", b.model, false));
}
