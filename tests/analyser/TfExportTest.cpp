// tests/analyser/TfExportTest.cpp — the dual-channel exports byte for byte against the
// reference script's files, per axis and chart mode, with both decimal separators.
#include "TfFixtures.h"
#include "analyser/TfExport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <vector>

namespace {

// Writes transfer-function exports from a model filled with known spectra and compares them with
// expected text. The first test runs ExportBench, which loads a stored response, sends the model's
// export through a temporary file and returns its bytes for comparison with the reference files.
// The second builds a flat response of its own and checks the exported lines directly against the
// model's band centres and values. In both, the acquisition, axis and chart mode are set before
// ComputeDisplayCurves, and the export comes last.
struct ExportBench {
    ExportBench() : h(kTfMaxFftLength), gab(kTfMaxFftLength), gaa(kTfMaxFftLength / 2), gbb(kTfMaxFftLength / 2),
        model(nullptr, {gab.data(), gaa.data(), gbb.data(), h.data(), nullptr}) {
        const std::vector<float> f = ReadFloats("export_h.bin");
        // The fixture opens with two header floats, the FFT length and the value passed on as the
        // second acquisition argument. The n packed spectrum floats start at index 2.
        n = int(f[0]);
        std::copy(f.begin() + 2, f.begin() + 2 + n, h.begin());
        model.SetAcquisition(n, f[1], 1, 0, 1);
        // No averaging: the coherence the estimate leaves is 1 (0 at DC).
        float* coh = const_cast<float*>(model.Coherence());
        coh[0] = 0;
        for (int j = 1; j < n / 2; ++j) coh[j] = 1;
    }
    std::string Export(bool csv) {
        const std::string path = testing::TempDir() + "/tf2_export";
        // A failed write is recorded without ending the run, so the file is still read and
        // removed. Removing it keeps one export's bytes from being taken for the next one's.
        EXPECT_TRUE(WriteTfExport(path, model, csv));
        const std::string bytes = ReadFileBytes(path);
        std::remove(path.c_str());
        return bytes;
    }
    int n = 0;
    std::vector<float> h, gab, gaa, gbb;
    // Declared after the vectors because members are constructed in declaration order and the
    // model receives their data pointers. Copying a bench would leave the copy's model pointing at
    // the source's buffers.
    CtfModel model;
};

}  // namespace

TEST(TfExport, PerBinFilesMatchTheScriptOnBothAxesAndSeparators) {
    // The separator is shared by the whole process, so it is put back at the end. The checks in
    // between are EXPECTs. A failing ASSERT would return before the restore and leave a comma for
    // later tests.
    const int saved = GetDecimalSeparatorChar();
    for (int axis : {kTfAxisLinear, kTfAxisLog})
        for (int mode = 0; mode < 4; ++mode) {
            ExportBench b;
            b.model.SetAxisType(axis);
            b.model.SetChartMode(mode);
            b.model.ComputeDisplayCurves();
            // The name holds the mode but not the axis, so the linear and the log axis must both
            // produce the same bytes.
            const std::string name = "export_mode" + std::to_string(mode);
            SetDecimalSeparatorChar('.');
            EXPECT_EQ(b.Export(false), ReadFileBytes(TfFixturePath(name + ".txt"))) << axis << " " << mode;
            EXPECT_EQ(b.Export(true), ReadFileBytes(TfFixturePath(name + "_point.csv"))) << axis << " " << mode;
            SetDecimalSeparatorChar(',');
            EXPECT_EQ(b.Export(true), ReadFileBytes(TfFixturePath(name + "_comma.csv"))) << axis << " " << mode;
            // The text export ignores the separator.
            EXPECT_EQ(b.Export(false), ReadFileBytes(TfFixturePath(name + ".txt"))) << axis << " " << mode;
        }
    SetDecimalSeparatorChar(saved);
}

TEST(TfExport, OctaveAxesWritePointsWithTheColumnsTheyHave) {
    // Header line, and the number of values per row, by axis and chart mode.
    struct Case { int axis; int mode; const char* textHeader; const char* csvHeader; int columns; };
    // Columns count the frequency too: mode 3 on the smoothing axis gives frequency, magnitude,
    // phase and coherence, so 4. The bands axis stays at 2 even in mode 3.
    for (Case c : {Case{kTfAxisSmoothing, 3, "Frequency(Hz)   Magnitude(dB), Phase(deg)  Coherence",
                        "Frequency(Hz), Magnitude(dB), Phase(deg)  Coherence", 4},
                   Case{kTfAxisSmoothing, 1, "Frequency(Hz)   Magnitude(dB), Phase(deg)",
                        "Frequency(Hz), Magnitude(dB), Phase(deg)", 3},
                   Case{kTfAxisSmoothing, 0, "Frequency(Hz)   Magnitude(dB)", "Frequency(Hz), Magnitude(dB)", 2},
                   Case{kTfAxisBands, 3, "Frequency(Hz)   Magnitude(dB)", "Frequency(Hz), Magnitude(dB)", 2}}) {
        std::vector<float> h(kTfMaxFftLength), gab(kTfMaxFftLength), gaa(kTfMaxFftLength / 2), gbb(kTfMaxFftLength / 2);
        // A constant 0.5 is about -6.02 dB, which is why the row pattern has to allow a minus
        // sign.
        for (int j = 1; j < 2048; ++j) h[std::size_t(2 * j)] = 0.5f;
        CtfModel m(nullptr, {gab.data(), gaa.data(), gbb.data(), h.data(), nullptr});
        m.SetAcquisition(4096, 48000, 1, 0, 1);
        m.SetChartMode(c.mode);
        m.SetAxisType(c.axis);
        m.SetSmoothing(3);
        m.ComputeDisplayCurves();
        const std::vector<std::string> text = TfTextExportLines(m);
        const std::vector<std::string> csv = TfCsvExportLines(m);
        const int count = m.Bands().Count();
        // Guards the row loop below, which would check nothing if there were no bands.
        ASSERT_GT(count, 4);
        ASSERT_EQ(text.size(), std::size_t(count + 4));
        ASSERT_EQ(csv.size(), std::size_t(count + 4));
        EXPECT_EQ(text[0], c.axis == kTfAxisBands ? "Octave Band Response" : "Smoothed Frequency Response Magnitude");
        EXPECT_EQ(csv[0], c.axis == kTfAxisBands ? "Octave Band, Response" : "Smoothed FR, Magnitude");
        EXPECT_EQ(text[1], "Resolution = 1/3 octave");
        EXPECT_EQ(csv[1], "Resolution, 1/3 octave");
        EXPECT_EQ(text[2], "Numpoints = " + std::to_string(count));
        EXPECT_EQ(text[3], c.textHeader);
        EXPECT_EQ(csv[3], c.csvHeader);
        std::string pattern = "-?\\d+\\.\\d{3}";
        // Frequency has three decimals and each further column four. With 4 columns the group is
        // added three times, and since regex_match takes the whole line, a missing or extra column
        // fails.
        for (int i = 1; i < c.columns; ++i) pattern += ", -?\\d+\\.\\d{4}";
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(std::regex_match(text[std::size_t(4 + i)], std::regex(pattern))) << text[std::size_t(4 + i)];
            char expected[64];
            std::snprintf(expected, sizeof expected, "%.3f, %.4f", double(m.Bands().Centre(i)), double(m.Bands().Value(i)));
            // Only the leading frequency and magnitude are compared by value. The prefix is cut to
            // their length so that rows with phase and coherence pass as well.
            ASSERT_EQ(text[std::size_t(4 + i)].substr(0, std::string(expected).size()), expected);
        }
    }
}
