// The smoothed response's exports byte for byte at both decimal separators, the
// third-octave table, and the overlays written one file each.
#include "fr/FrExport.h"

#include "fr/FrGraphModel.h"
#include "fr/SfoFile.h"
#include "ir/ExportTestSupport.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// Builds a real model through InitResponse, then overwrites its curves with three hand-picked
// points, so that the tests can spell out the exported text literally. The tests change plot kind
// and smoothing directly on the Response.
class FrExport : public ::testing::Test {
protected:
    void SetUp() override {
        settings = FrViewSettings{};
        FrUnwrapSetting(settings) = 0;
        graph = std::make_unique<FrGraphModel>(&settings);
        PirHeader header{};
        header.SampleRate = 48000;
        header.SampleRateKHz = 48;
        header.Sensitivity = 1;
        PirAnalysisSettings analysis;
        std::vector<float> spectrum(4096, 0.0f);
        // Only has to be a record that InitResponse accepts. The points computed from it are
        // overwritten below, so no expectation depends on this value.
        spectrum[0] = 1.0f / 4096;
        ASSERT_TRUE(graph->InitResponse(header, spectrum.data(), analysis));
        // Three points of known values.
        FrResponse& r = graph->Response();
        r.SetCount(3);
        const float f[] = {20, 1000.5f, 20000};
        const float m[] = {-1.5f, 0, 2.25f};
        const float p[] = {10, -20.5f, 179};
        const float g[] = {1.25f, 0.5f, -0.001f};
        for (int i = 0; i < 3; ++i) {
            r.Freq()[i] = f[i];
            r.Magnitude()[i] = m[i];
            r.WrappedPhase()[i] = p[i];
            // Kept one full turn below the wrapped phase, so an export reading the wrong array
            // shows at once: 10 becomes -350, -20.5 becomes -380.5 and 179 becomes -181.
            r.UnwrappedPhase()[i] = p[i] - 360;
            r.GroupDelayMs()[i] = g[i];
        }
        // Drops any pending recomputation, which would replace the values just written with ones
        // calculated from the record.
        r.NeedsRecompute = false;
        // The overlay array is reached through a free function, not through the graph, so its
        // contents outlive a test. Clearing here and in TearDown keeps the tests independent of
        // their order.
        GetFrOverlayArray(1)->clear();
    }
    void TearDown() override { GetFrOverlayArray(1)->clear(); }

    // Must stay declared before graph: the model holds a pointer to it, and members are destroyed
    // in reverse order.
    FrViewSettings settings;
    std::unique_ptr<FrGraphModel> graph;
};

// Ends each line with CR LF, the last one included, as in the expected texts. An empty list gives
// an empty string.
std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

}  // namespace

// Each expected text is checked twice, once as joined lines and once as written output. The same
// body is expected for '.' and ',', because the text format keeps the decimal point whatever the
// separator.
TEST_F(FrExport, TextByPlotKind) {
    const std::string head = "Smoothed Frequency Response\r\nResolution = 1/3 octave\r\nNumpoints = 3\r\nSamplingRate = 48000 Hz\r\n";
    struct Case { int kind; int phaseKind; bool unwrap; bool edited; std::string body; };
    // The edited curve changes only the title line. The unwrapped case is the one that reads the
    // second phase array, hence -350 for the first point. Frequencies are right-aligned in nine
    // characters, and group delay is in exponent form because its values can be very small.
    const Case cases[] = {
        {1, 0, false, false, head + "Frequency(Hz)   Magnitude(dB)\r\n   20.000\t -1.5000\r\n 1000.500\t 0.0000\r\n20000.000\t 2.2500\r\n"},
        {1, 0, false, true, "Level dBr\r\nResolution = 1/3 octave\r\nNumpoints = 3\r\nSamplingRate = 48000 Hz\r\nFrequency(Hz)   Magnitude(dB)\r\n   20.000\t -1.5000\r\n 1000.500\t 0.0000\r\n20000.000\t 2.2500\r\n"},
        {3, 1, false, false, head + "Minimum Phase\r\nFrequency(Hz)   Magnitude(dB)    Phase(deg)\r\n   20.000\t -1.5000\t 10.0000\r\n 1000.500\t 0.0000\t -20.5000\r\n20000.000\t 2.2500\t 179.0000\r\n"},
        {2, 0, true, false, head + "Unwraped Phase\r\nFrequency(Hz)     Phase(deg)\r\n   20.000\t -350.0000\r\n 1000.500\t -380.5000\r\n20000.000\t -181.0000\r\n"},
        {2, 2, false, false, head + "Minimum Phase\r\nFrequency(Hz)     Phase(deg)\r\n   20.000\t 10.0000\r\n 1000.500\t -20.5000\r\n20000.000\t 179.0000\r\n"},
        {4, 0, false, false, head + "Frequency(Hz)   Group delay(ms)\r\n   20.000\t 1.250000E+00\r\n 1000.500\t 5.000000E-01\r\n20000.000\t -1.000000E-03\r\n"},
    };
    for (const Case& c : cases) {
        FrResponse& r = graph->Response();
        // All four fields are set on every pass, so nothing carries over from the case before.
        r.PlotKind = c.kind;
        r.PhaseKind = c.phaseKind;
        r.Unwrap = c.unwrap;
        r.Edited = c.edited;
        EXPECT_EQ(Join(FrTextExportLines(*graph)), c.body) << c.kind;
        for (int separator : {'.', ','})
            EXPECT_EQ(WrittenExport(FrTextExportLines(*graph), false, separator), c.body) << c.kind;
    }
}

// With a decimal comma the fields are divided by semicolons, otherwise "20,000, -1,500000" could
// not be split into columns. FrCsvExportLines is not told the separator; only WrittenExport
// receives it.
TEST_F(FrExport, CsvAtBothDecimalSeparators) {
    struct Case { int kind; std::string point; std::string comma; };
    const Case cases[] = {
        {1, "Frequency(Hz),   Magnitude(dB)\r\n   20.000, -1.500000\r\n 1000.500, 0.000000\r\n20000.000, 2.250000\r\n",
         "Frequency(Hz);   Magnitude(dB)\r\n   20,000; -1,500000\r\n 1000,500; 0,000000\r\n20000,000; 2,250000\r\n"},
        {3, "Frequency(Hz), Magnitude(dB),  Phase(deg)\r\n   20.000, -1.500000, 10.000000\r\n 1000.500, 0.000000, -20.500000\r\n20000.000, 2.250000, 179.000000\r\n",
         "Frequency(Hz); Magnitude(dB);  Phase(deg)\r\n   20,000; -1,500000; 10,000000\r\n 1000,500; 0,000000; -20,500000\r\n20000,000; 2,250000; 179,000000\r\n"},
        {2, "Frequency(Hz),   Phase(deg)\r\n   20.000, 10.000000\r\n 1000.500, -20.500000\r\n20000.000, 179.000000\r\n",
         "Frequency(Hz);   Phase(deg)\r\n   20,000; 10,000000\r\n 1000,500; -20,500000\r\n20000,000; 179,000000\r\n"},
        {4, "Frequency(Hz), Group delay(ms)\r\n   20.000,  1.250000E+00\r\n 1000.500,  5.000000E-01\r\n20000.000,  -1.000000E-03\r\n",
         "Frequency(Hz); Group delay(ms)\r\n   20,000;  1,250000E+00\r\n 1000,500;  5,000000E-01\r\n20000,000;  -1,000000E-03\r\n"},
    };
    for (const Case& c : cases) {
        graph->Response().PlotKind = c.kind;
        EXPECT_EQ(WrittenExport(FrCsvExportLines(*graph), true, '.'), c.point) << c.kind;
        EXPECT_EQ(WrittenExport(FrCsvExportLines(*graph), true, ','), c.comma) << c.kind;
    }
}

TEST_F(FrExport, FrdAndThirdOctave) {
    graph->Response().PlotKind = kFrMagnitudePhase;
    EXPECT_EQ(Join(FrFrdExportLines(*graph)),
              "   20.000\t -1.5000\t 10.0000\r\n 1000.500\t 0.0000\t -20.5000\r\n20000.000\t 2.2500\t 179.0000\r\n");
    std::vector<std::string> lines;
    ASSERT_TRUE(FrThirdOctaveExportLines(*graph, &lines));
    // Each nominal takes the first point strictly above it: 20 -> 1000.5 Hz, 25 .. 1000 too,
    // 1250 .. 16000 -> 20000 Hz, and 20000 has none.
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines[0], "     20.0\t 0.00");
    // 1000.5 Hz lies just above the nominal 1000, so this is the last row to take its 0 dB. From
    // 1250 on, the next point is 20000 Hz with 2.25 dB.
    EXPECT_EQ(lines[17], "   1000.0\t 0.00");
    EXPECT_EQ(lines[18], "   1250.0\t 2.25");
    EXPECT_EQ(lines[29], "  16000.0\t 2.25");
    // Without a magnitude curve the call still succeeds but must empty the list, which holds 30
    // rows from the call above.
    graph->Response().PlotKind = kFrGroupDelay;
    ASSERT_TRUE(FrThirdOctaveExportLines(*graph, &lines));
    EXPECT_TRUE(lines.empty());
    // The plot kind is still group delay, which succeeded a moment ago, so the false result comes
    // from the smoothing alone: the table needs 1/3 octave.
    graph->Response().Smoothing = 6;
    EXPECT_FALSE(FrThirdOctaveExportLines(*graph, &lines));
}

TEST_F(FrExport, VisibleOverlaysOneFileEachInArrayOrder) {
    TempFolder folder;
    RecordingMessages messages;
    EXPECT_FALSE(ExportOverlaysText(*graph, folder.Path().string()));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"At least one overlay should be visible!"});
    graph->Response().PlotKind = kFrMagnitude;
    // The overlay takes its name from the document title. The slash in the last one must not reach
    // the file system as a path, so it turns into an underscore.
    for (const char* name : {"first", "hidden", "../third"}) {
        graph->DocumentTitle = name;
        ASSERT_TRUE(graph->AddOverlayWhole());
    }
    (*GetFrOverlayArray(1))[1]->Visible = 0;
    ASSERT_TRUE(ExportOverlaysText(*graph, folder.Path().string()));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        files.push_back(entry.path().filename().string());
    // directory_iterator gives no guaranteed order, so the names are sorted before comparing.
    std::sort(files.begin(), files.end());
    // The number counts the files written, not the position in the array: the third overlay
    // becomes Ovr2 because the hidden second one is skipped.
    EXPECT_EQ(files, (std::vector<std::string>{"Ovr1-first.txt", "Ovr2-.._third.txt"}));
    EXPECT_EQ(ReadWholeFile(folder / "Ovr1-first.txt"),
              "F[Hz]    Mag [dB]\r\n20.000  -1.500\r\n1000.500  0.000\r\n20000.000  2.250\r\n");
}
