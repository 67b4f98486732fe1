// tests/directivity/SeriesFrExportTest.cpp — the frequency response of a series step: the
// gate from the cursor and marker, a unit impulse flat at the level the scaling predicts, the
// FRD lines and the overlay.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "core/SettingsRecords.h"
#include "directivity/SeriesFrExport.h"
#include "support/TempFolder.h"

TEST(SeriesFrExport, GateFromCursorAndMarker) {
    struct Case {
        int count, cursor, marker;
        bool ok;
        int start, length;
    } cases[] = {
        {8192, 100, 1100, true, 100, 1000},   // cursor to marker
        {8192, 1100, 100, true, 100, 1000},   // either way round
        {8192, 100, 200, true, 100, 256},     // at least 256
        {8192, 0, 8000, true, 0, 4096},       // at most N
        {8192, 4096, -1, true, 4096, 4096},   // no marker: N from the cursor
        {8192, 4097, -1, false, 0, 0},        // fewer than N after the cursor
    };
    for (const Case& c : cases) {
        int start = 0;
        int length = 0;
        EXPECT_EQ(SeriesGate(c.count, c.cursor, c.marker, 4096, &start, &length), c.ok) << c.cursor << " " << c.marker;
        if (c.ok) {
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(length, c.length);
        }
    }
}

TEST(SeriesFrExport, UnitImpulseIsFlatAndItsFileAndOverlayCarryTheGrid) {
    PirHeader header = NewDocumentHeader(48000, false, 10);
    header.NumSamples = 8192;
    std::vector<float> x(8192, 0.0f);
    x[300] = 0.5f;
    PirAnalysisSettings analysis;
    analysis.FftLength = 4096;
    analysis.PreDelay = 300 / 48.0f; // the impulse's delay: the phase is 0
    FrResponse response;
    int gate = 0;
    ASSERT_TRUE(SeriesFrequencyResponse(header, x.data(), 0, -1, analysis, 3, 0, &response, &gate));
    EXPECT_EQ(gate, 4096);
    ASSERT_EQ(response.Count(), 720);
    for (int i = 0; i < response.Count(); ++i) {
        ASSERT_NEAR(response.Magnitude()[i], 20 * std::log10(0.5), 0.01) << response.Freq()[i];
        ASSERT_NEAR(response.WrappedPhase()[i], 0, 0.5) << response.Freq()[i];
    }
    EXPECT_FALSE(SeriesFrequencyResponse(header, x.data(), 5000, -1, analysis, 3, 0, &response, &gate));

    TempFolder folder;
    ASSERT_TRUE(WriteSeriesFrd((folder / "s_deg0.FRD").string(), response));
    std::ifstream in(folder / "s_deg0.FRD");
    std::string first;
    std::getline(in, first);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%9.3f\t %.4f\t %.4f", response.Freq()[0], response.Magnitude()[0],
                  response.WrappedPhase()[0]);
    EXPECT_EQ(first, expected);
    int lines = 1;
    for (std::string line; std::getline(in, line);)
        ++lines;
    EXPECT_EQ(lines, 720);

    const auto overlay = SeriesOverlay(response, "s_deg0", 17, 2048);
    EXPECT_EQ(overlay->PlotKind, 3);
    EXPECT_EQ(overlay->Count, 720);
    EXPECT_EQ(overlay->ColorSlot, 2);
    EXPECT_FLOAT_EQ(overlay->TimeBandwidth, 48000.0f / 2048);
    EXPECT_EQ(overlay->Name, "s_deg0");
    EXPECT_FLOAT_EQ(overlay->Values[100], response.Magnitude()[100]);
}
