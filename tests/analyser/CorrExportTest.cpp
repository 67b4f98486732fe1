// tests/analyser/CorrExportTest.cpp — the single-channel exports: the per-bin files byte for
// byte against the reference script's, with both decimal separators, and the layouts of
// the octave axes.
#include "TfFixtures.h"
#include "analyser/CorrExport.h"
#include "core/SettingsRecords.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

// Checks the export text against fixture files and against lines rebuilt from the model's own
// bands. ExportBench loads a stored spectrum into a CorrModel, and each test then picks an axis
// and computes the display curves before it exports. The decimal separator is shared program
// state, so the test that changes it puts the old one back.
std::string CorrFixturePath(const std::string& name) { return std::string(KELVO_FIXTURE_DIR) + "/corr/" + name; }

// The model over a known H, as the script wrote it: N, fs, q, then the packed H.
struct ExportBench {
    // The model receives pointers into the four vectors, so they get their full size here and must
    // not be resized afterwards.
    ExportBench() : x(kTfMaxFftLength), s(kTfMaxFftLength), h(kTfMaxFftLength), m(kTfMaxFftLength / 2 + 1),
        model(nullptr, x.data(), s.data(), h.data(), m.data()) {
        const std::string bytes = ReadFileBytes(CorrFixturePath("export_h.bin"));
        std::vector<float> f(bytes.size() / sizeof(float));
        std::copy(bytes.data(), bytes.data() + f.size() * sizeof(float), reinterpret_cast<char*>(f.data()));
        n = int(f[0]);
        // Skips the three header values; the file must hold at least n more after them.
        std::copy(f.begin() + 3, f.begin() + 3 + n, h.begin());
        model.SetAcquisition(n, f[1], f[2], 0, 1);
    }
    // Goes through a real file and reads it back as raw bytes, so line ends are compared too. The
    // file is removed before the next export.
    std::string Export(bool csv) {
        const std::string path = testing::TempDir() + "/tf1_export";
        EXPECT_TRUE(WriteCorrExport(path, model, csv));
        const std::string bytes = ReadFileBytes(path);
        std::remove(path.c_str());
        return bytes;
    }
    // Members are initialised in the order of declaration, so the buffers must stay above the
    // model that takes their addresses.
    int n = 0;
    std::vector<float> x, s, h, m;
    CorrModel model;
};

}  // namespace

TEST(CorrExport, PerBinFilesMatchTheScriptOnBothAxesAndSeparators) {
    const int saved = GetDecimalSeparatorChar();
    // Both axes are compared with the same files: the choice between linear and log must not alter
    // a per-bin export.
    for (int axis : {kTfAxisLinear, kTfAxisLog}) {
        ExportBench b;
        b.model.SetAxisType(axis);
        b.model.ComputeDisplayCurves();
        SetDecimalSeparatorChar('.');
        EXPECT_EQ(b.Export(false), ReadFileBytes(CorrFixturePath("export_lin.txt"))) << axis;
        EXPECT_EQ(b.Export(true), ReadFileBytes(CorrFixturePath("export_lin_point.csv"))) << axis;
        SetDecimalSeparatorChar(',');
        EXPECT_EQ(b.Export(true), ReadFileBytes(CorrFixturePath("export_lin_comma.csv"))) << axis;
        // The text export must keep its decimal point while the separator is a comma; only the CSV
        // follows the setting.
        EXPECT_EQ(b.Export(false), ReadFileBytes(CorrFixturePath("export_lin.txt"))) << axis;
    }
    SetDecimalSeparatorChar(saved);
}

TEST(CorrExport, TheTextCountSaysTheRowsItHoldsAndTheCsvStartsAtDc) {
    ExportBench b;
    b.model.SetAxisType(kTfAxisLinear);
    b.model.ComputeDisplayCurves();
    const std::vector<std::string> text = CorrTextExportLines(b.model);
    const std::vector<std::string> csv = CorrCsvExportLines(b.model);
    // Four header lines precede the data, so the announced count must equal the total less 4.
    EXPECT_EQ(text[1], "Numpoints = " + std::to_string(int(text.size()) - 4));
    EXPECT_EQ(csv[1], "Numpoints, " + std::to_string(int(csv.size()) - 4));
    // One row for each bin from 0 up to n / 2 - 1.
    EXPECT_EQ(int(csv.size()) - 4, b.n / 2);
    EXPECT_EQ(csv[4], "0.000, 0.0000");
}

TEST(CorrExport, OctaveAxesWriteTheirPointsUnderTheirOwnHeaders) {
    // The header entries are printf formats that receive the band count; those without %d ignore
    // it.
    struct Case { int axis; std::vector<std::string> textHead; std::vector<std::string> csvHead; const char* textRow;
                  const char* csvRow; };
    for (const Case& c : {Case{kTfAxisSmoothing,
                               {"Smoothed Frequency Response Magnitude", "Resolution = 1/6 octave", ", Numpoints = %d",
                                "Frequency(Hz)   Magnitude(dB)"},
                               {"Smoothed Frequency Response, Magnitude", "Resolution, 1/6 octave", "Numpoints, %d",
                                "Frequency(Hz), Magnitude(dB)"},
                               "%9.2f\t %f", "%.3f\t, %.4f"},
                          Case{kTfAxisBands,
                               {"Octave Band Response", "Resolution = 1/6 octave", "Numpoints = %d",
                                "Frequency(Hz)   Magnitude(dB)"},
                               {"Octave Band, Magnitude", "Resolution, 1/6 octave", "Numpoints, %d",
                                "Frequency(Hz), Magnitude(dB)"},
                               "%9.2f\t %f", "%.3f, %.4f"}}) {
        std::vector<float> x(kTfMaxFftLength), s(kTfMaxFftLength), h(kTfMaxFftLength), m(kTfMaxFftLength / 2 + 1);
        // H is packed as real and imaginary pairs, so this sets the real part of bins 1 to 2047 to
        // 0.5 and leaves the rest zero. The last index, 4094, is still inside the 4096 values of
        // the transform.
        for (int j = 1; j < 2048; ++j) h[std::size_t(2 * j)] = 0.5f;
        CorrModel model(nullptr, x.data(), s.data(), h.data(), m.data());
        model.SetAcquisition(4096, 48000, 1, 0, 1);
        model.SetAxisType(c.axis);
        model.SetSmoothing(6);
        model.ComputeDisplayCurves();
        const int count = model.Bands().Count();
        // Stops the test here if there are hardly any bands, since the loops below would then
        // check next to nothing.
        ASSERT_GT(count, 4);
        const std::vector<std::string> text = CorrTextExportLines(model);
        const std::vector<std::string> csv = CorrCsvExportLines(model);
        ASSERT_EQ(text.size(), std::size_t(count + 4));
        ASSERT_EQ(csv.size(), std::size_t(count + 4));
        char line[128];
        for (int i = 0; i < 4; ++i) {
            std::snprintf(line, sizeof line, c.textHead[std::size_t(i)].c_str(), count);
            EXPECT_EQ(text[std::size_t(i)], line) << c.axis;
            std::snprintf(line, sizeof line, c.csvHead[std::size_t(i)].c_str(), count);
            EXPECT_EQ(csv[std::size_t(i)], line) << c.axis;
        }
        for (int i = 0; i < count; ++i) {
            const double f = model.Bands().Centre(i), level = model.Bands().Value(i);
            // The spectrum is flat, so each band must read 20 * log10(0.5), about -6.0206 dB,
            // whatever its width.
            EXPECT_NEAR(level, -6.0206, 1e-3) << c.axis << " " << i;
            // Frequency and level come from the model itself, so the row comparison tests the
            // formatting, and the check above tests the value.
            std::snprintf(line, sizeof line, c.textRow, f, level);
            EXPECT_EQ(text[std::size_t(4 + i)], line);
            std::snprintf(line, sizeof line, c.csvRow, f, level);
            EXPECT_EQ(csv[std::size_t(4 + i)], line);
        }
    }
}
