// The view, meter and colour records live in core/; their tests sit with the graphs that read them.
#include "core/GraphColors.h"
#include "core/MeterSettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

// The records are shared by the whole process and other tests change them, so the three graph
// views are set back to their start values before they are read.
TEST(ViewSettingsRecords, StartValuesOfWindowAndViews) {
    InitFrViewSettings();
    InitFour2ViewSettings();
    InitFour1ViewSettings();
    EXPECT_EQ(GetFrViewSettings()->MagnRange, 50);
    EXPECT_EQ(GetFrViewSettings()->GroupDelayTop, 100);
    // The float suffix matters: 0.0001 as a double differs from the nearest float and would not
    // compare equal.
    EXPECT_EQ(GetFrViewSettings()->LowestDist, 0.0001f);
    EXPECT_EQ(GetFrViewSettings()->DistMagnRange, 80);
    EXPECT_EQ(GetFour2ViewSettings()->MagnRange, 100);
    EXPECT_EQ(GetFour2ViewSettings()->GroupDelayTop, 50);
    EXPECT_EQ(GetFour1ViewSettings()->MagnRange, 100);
    EXPECT_EQ(GetFour1ViewSettings()->PhaseDisplay[0], 1);
    EXPECT_EQ(GetFour1ViewSettings()->ShowH2, 0);
    EXPECT_EQ(GetFour1ViewSettings()->DistViewValue, 0);
    EXPECT_EQ(GetDefaultFour2ViewSettings()->MagnRange, 100);
    EXPECT_EQ(GetDefaultFrViewSettings()->MagnRange, 50);

    EXPECT_EQ(GetRtaViewSettings()->Range, 140);
    EXPECT_EQ(GetTranViewSettings()->ShowRms, 1);
    EXPECT_EQ(GetCsdSettings()->FftLength, 256);
    EXPECT_EQ(GetCsdSettings()->RiseTime, 0.2f);
    EXPECT_EQ(GetBurstDecaySettings()->SliceCount, 90);
    EXPECT_EQ(GetDefaultBurstDecaySettings()->SliceCount, 90);
    EXPECT_EQ(GetDirectivitySettings()->Spare[1], 2048);
    EXPECT_EQ(GetDirectivitySettings()->PlotFr, 1000);
    // A freshly constructed record already carries its start values, with no Init call.
    const FilterResponseSettings filter;
    EXPECT_EQ(filter.LowerCrossover, 500);
    EXPECT_EQ(filter.Q, 1);
    const BoxDiffractionSettings box;
    EXPECT_EQ(box.BaffleHeight, 50);
}

// In a logarithmic sweep each harmonic peaks ahead of the fundamental, by Length x ln(n) /
// ln(EndFr / StartFr) samples for harmonic n. The windows start 100 samples before those peaks and
// must not run into one another.
TEST(ViewSettingsRecords, HarmonicPositionsOfASweep) {
    FrDistParams p;
    p.SampleRate = 48000;
    p.Length = 65536;
    p.AnalysisLength = 4096;
    p.PeakIndex = 60000;
    p.StartFr = 20;
    p.EndFr = 24000;
    p.WindowLength = 4096;
    p.ComputeHarmonicPositions();
    // The sweep runs from 20 to 24000 Hz, a ratio of 1200 whose logarithm is about 7.09.
    const double a = std::log(1200.0);
    EXPECT_EQ(p.FundamentalPos, 60000);
    EXPECT_EQ(p.FundamentalWindowStart, 59900);
    // The second harmonic lies about 6407 samples before the peak at 60000. The cast truncates the
    // distance before it is subtracted, and the expected value has to round in the same way.
    const int h2 = 60000 - static_cast<int>(65536 * std::log(2.0) / a);
    const int h3 = 60000 - static_cast<int>(65536 * std::log(3.0) / a);
    const int h4 = 60000 - static_cast<int>(65536 * std::log(4.0) / a);
    EXPECT_EQ(p.HarmonicWindowStart[0], h2 - 100);
    EXPECT_EQ(p.HarmonicWindowStart[1], h3 - 100);
    EXPECT_EQ(p.HarmonicWindowStart[2], h4 - 100);
    // ln(4/3) / ln(1200) of 65536 samples is 2658 samples; less the 100 gives 2559, whose
    // power of two at or above is 4096: the window is 2048 samples, a transform length.
    EXPECT_EQ(h3 - h4 - 100, 2559);
    EXPECT_EQ(p.HalfDistance, 2048);
    // The 4096 set before the call is overwritten, so WindowLength is an input and a result at
    // once.
    EXPECT_EQ(p.WindowLength, 2048);
}

TEST(ViewSettingsRecords, SingleChannelThickLinesAndThickGridEachSurviveARestart) {
    struct Case { int lines, grid; };
    // The two unequal pairs are the ones that show a key shared by lines and grid; equal values
    // would pass even then.
    for (Case c : {Case{0, 1}, Case{1, 0}, Case{1, 1}, Case{0, 0}}) {
        InitFour1ViewSettings();
        GetFour1ViewSettings()->ThickLines = c.lines;
        GetFour1ViewSettings()->ThickGrid = c.grid;
        SettingsStore store;
        SaveViewSettings(store);
        InitFour1ViewSettings();
        // No case uses 7, so a value the load fails to restore cannot pass for a restored one.
        GetFour1ViewSettings()->ThickLines = GetFour1ViewSettings()->ThickGrid = 7;
        LoadViewSettings(store);
        EXPECT_EQ(GetFour1ViewSettings()->ThickLines, c.lines) << c.lines << c.grid;
        EXPECT_EQ(GetFour1ViewSettings()->ThickGrid, c.grid) << c.lines << c.grid;
    }
    // A file from before the grid had its own key kept the grid under the lines' key.
    SettingsStore old;
    // Only the lines' key is written, so the grid's value can come from nowhere but the fallback
    // to that key.
    old.WriteProfileInt("Settings", "Four1ViewThickLines", 1);
    InitFour1ViewSettings();
    LoadViewSettings(old);
    EXPECT_EQ(GetFour1ViewSettings()->ThickGrid, 1);
    // Puts the shared record back to its start values for the tests that follow.
    InitFour1ViewSettings();
}

TEST(ViewSettingsRecords, BindingsRoundTripWithTheirKinds) {
    SettingsStore store;
    GetCsdSettings()->RiseTime = 0.5f;
    GetDirectivitySettings()->GateLength = 20;
    GetRtaViewSettings()->ThdnLowFr = 30;
    SaveViewSettings(store);
    // The rise time is stored as binary data, while the gate length below reads back through the
    // float getter; a binding has to use the same kind for saving and loading.
    EXPECT_TRUE(std::holds_alternative<SettingsStore::Binary>(*store.Find("Settings", "CSDriseTime")));
    EXPECT_EQ(store.GetProfileFloat("Settings", "DirGateLength", 0), 20);
    *GetCsdSettings() = CsdSettings{};
    *GetDirectivitySettings() = DirectivitySettings{};
    *GetRtaViewSettings() = RtaViewSettings{};
    // The three records were just set back to their start values, so 0.5, 20 and 30 can only come
    // from the store.
    LoadViewSettings(store);
    EXPECT_EQ(GetCsdSettings()->RiseTime, 0.5f);
    EXPECT_EQ(GetDirectivitySettings()->GateLength, 20);
    EXPECT_EQ(GetRtaViewSettings()->ThdnLowFr, 30);
    *GetCsdSettings() = CsdSettings{};
    *GetDirectivitySettings() = DirectivitySettings{};
    *GetRtaViewSettings() = RtaViewSettings{};

    // Every value under a name of its own; 102 values in eight groups.
    std::set<std::string> names;
    // The set drops repeated names, so its size falls below the number of bindings as soon as two
    // share one. Such a pair would overwrite each other's value when saved.
    const auto bindings = ViewSettingBindings();
    for (const SettingBinding& b : bindings)
        names.insert(b.name);
    EXPECT_EQ(bindings.size(), 16u + 14u + 10u + 18u + 8u + 8u + 12u + 16u);
    EXPECT_EQ(names.size(), bindings.size());
}

TEST(MeterSettingsRecords, StartValuesAndAxisRanges) {
    EXPECT_EQ(GetSplMeterSettings()->GraphSpan, 60);
    EXPECT_EQ(GetSplMeterSettings()->IntegrationTime, 'F');
    EXPECT_EQ(GetOctSplSettings()->NoiseRatingType, 1);
    EXPECT_EQ(GetStiOctSplSettings()->IntegrationTime, 15);
    EXPECT_EQ(GetOct3SplSettings()->SoneRange, 2);
    EXPECT_EQ(GetTrOct3SplSettings()->SampleRate, 48000);
    EXPECT_EQ(GetTrOct3SplSettings()->NumStepsIdx, 1);
    EXPECT_EQ(Get2Ch3OctSettings()->MagnTop, 10);
    EXPECT_EQ(GetEnvironmentSettings()->SoundSpeed, 343.85);
    EXPECT_EQ(GetSpatialRecordingSettings()->FileBaseName, "untitled_hor");
    EXPECT_EQ(GetTurntableSettings()->Port, 6665);
    const SpatialMeasureSettings spatial;
    EXPECT_EQ(spatial.SequenceLength, 65536);
    EXPECT_EQ(spatial.UnusedDoubles[0], 0.08);
    EXPECT_EQ(spatial.PinkCutoff, 50.0f);
    const AcEstSettings est;
    EXPECT_EQ(est.UpperValue, 50);

    // Neither result is -1 for the first axis asked, so the starting values show that both outputs
    // are written.
    double range = -1;
    double minimum = -1;
    // Axis 2 answers with this stored range of 3, whereas axis 6 runs from 0 to 100.
    GetAcParGraphSettings()->RangeSec = 3;
    GetAcParAxisRange(6, &range, &minimum);
    EXPECT_EQ(range, 100);
    EXPECT_EQ(minimum, 0);
    GetAcParAxisRange(2, &range, &minimum);
    EXPECT_EQ(range, 3);
    GetAcParAxisRange(5, &range, &minimum);
    EXPECT_EQ(range, 50);
    GetAcParAxisRange(7, &range, &minimum);
    EXPECT_EQ(range, 100);
    GetAcParAxisRange(9, &range, &minimum); // unknown: unchanged
    EXPECT_EQ(range, 100);
    // Setting axes 6 and 8 must leave the stored ranges alone, so a copy taken beforehand is
    // compared with the record afterwards.
    const AcParGraphSettings before = *GetAcParGraphSettings();
    SetAcParAxisRange(6, 1, 1);
    SetAcParAxisRange(8, 1, 1);
    EXPECT_EQ(GetAcParGraphSettings()->RangeSec, before.RangeSec);
    EXPECT_EQ(GetAcParGraphSettings()->RangeDb, before.RangeDb);
    EXPECT_EQ(GetAcParGraphSettings()->RangeMs, before.RangeMs);
    // Axis 4 takes both values into the record, the range into RangeDb and the minimum into MinDb.
    SetAcParAxisRange(4, 60, -10);
    EXPECT_EQ(GetAcParGraphSettings()->RangeDb, 60);
    EXPECT_EQ(GetAcParGraphSettings()->MinDb, -10);
    *GetAcParGraphSettings() = AcParGraphSettings{};
}

// With no keys present, the addresses and the pause time still get definite values from the load.
// The second half saves changed values, spoils them in memory and loads them again.
TEST(MeterSettingsRecords, EmptyStoreGivesTheFixedLoadDefaults) {
    SettingsStore store;
    LoadMeterSettings(store);
    EXPECT_EQ(GetTurntableSettings()->TurntableAddress, "0.0.0.0");
    EXPECT_EQ(GetTurntableSettings()->ComputerAddress, "0.0.0.0");
    EXPECT_EQ(GetSpatialRecordingSettings()->PauseTime, 3);
    EXPECT_EQ(GetSplMeterSettings()->MagnTop, 120); // others keep their start values

    GetTurntableSettings()->TurntableAddress = "10.0.0.7";
    GetOct3SplSettings()->MagnTop = 90;
    SaveMeterSettings(store);
    EXPECT_EQ(store.GetProfileDouble("Settings", "Oct3SplMagnTop", 0), 90);
    EXPECT_EQ(store.GetProfileString("Settings", "TurntableIPaddress"), "10.0.0.7");
    // Clearing the address here and changing the axis top next makes the second load prove itself.
    GetTurntableSettings()->TurntableAddress.clear();
    GetOct3SplSettings()->MagnTop = 100;
    LoadMeterSettings(store);
    EXPECT_EQ(GetTurntableSettings()->TurntableAddress, "10.0.0.7");
    EXPECT_EQ(GetOct3SplSettings()->MagnTop, 90);
    GetOct3SplSettings()->MagnTop = 100;
}

TEST(GraphColors, DefaultsOfBothSets) {
    // The first colour becomes the margin background and the second the label text.
    InitGraphColors(Rgb(212, 208, 200), Rgb(0, 0, 0));
    const GraphColors& n = *GetGraphColors();
    const GraphColors& bw = *GetBwGraphColors();
    EXPECT_EQ(n.plot1, Rgb(0, 255, 0));
    EXPECT_EQ(n.graphBkg, Rgb(0, 0, 0));
    EXPECT_EQ(n.marginBkg, Rgb(212, 208, 200));
    EXPECT_EQ(n.accentText, Rgb(192, 0, 0)); // black button text: dark red
    EXPECT_EQ(n.overlay[14], Rgb(128, 0, 192));
    EXPECT_EQ(n.Entry(8), n.graphBkg);
    EXPECT_EQ(n.Entry(14), n.target);
    // The overlays follow the 15 named colours: entry 15 is overlay[0], which puts overlay[14] at
    // 29. Entry 30 lies past it and answers 1.
    EXPECT_EQ(n.Entry(15), n.overlay[0]);
    EXPECT_EQ(n.Entry(30), 1u);
    EXPECT_EQ(bw.graphBkg, Rgb(255, 255, 255));
    EXPECT_EQ(bw.grid, Rgb(128, 128, 128));
    EXPECT_EQ(bw.overlay[0], Rgb(0, 128, 128));
    // With light text the accent colour is the text colour itself instead of dark red.
    InitGraphColors(Rgb(60, 60, 60), Rgb(230, 230, 230));
    EXPECT_EQ(GetGraphColors()->accentText, Rgb(230, 230, 230));
    EXPECT_EQ(GetDefaultGraphColors()->labelText, Rgb(230, 230, 230));
    EXPECT_EQ(RedOf(Rgb(1, 2, 3)), 1);
    // Red sits in the lowest byte and blue in the third, so the hexadecimal digits read in reverse
    // order of the arguments.
    EXPECT_EQ(Rgb(1, 2, 3), 0x030201u);
}

TEST(GraphColors, OptionsRoundTripThroughTheStore) {
    InitGraphColors();
    SettingsStore store;
    GetBwGraphColors()->overlay[2] = Rgb(1, 2, 3);
    SetGridStyle(kGridStyleDot);
    SetIsBWBkgColor(1);
    SetPirViewThickPen(1);
    SaveGraphSettings(store);
    // Key numbers count from one, so overlay[2] is saved as BWOverlayColor3.
    EXPECT_EQ(store.GetProfileInt("Options", "BWOverlayColor3", 0), static_cast<int>(Rgb(1, 2, 3)));
    EXPECT_EQ(store.GetProfileInt("Options", "GridStyle", 0), 2);
    EXPECT_EQ(store.GetProfileInt("Settings", "PirViewThickPen", 0), 1);
    EXPECT_TRUE(store.Contains("Options", "PirViewThickGrid"));
    EXPECT_EQ(GraphColorBindings().size(), 50u);

    // Everything set above is undone first, so the values checked after the load must have come
    // from the store.
    InitGraphColors();
    SetGridStyle(0);
    SetIsBWBkgColor(0);
    SetPirViewThickPen(0);
    LoadGraphSettings(store);
    EXPECT_EQ(GetBwGraphColors()->overlay[2], Rgb(1, 2, 3));
    EXPECT_EQ(GetGridStyle(), kGridStyleDot);
    EXPECT_EQ(GetIsBWBkgColor(), 1);
    EXPECT_EQ(GetPirViewThickPen(), 1);
    // These options are shared too, and are cleared again for later tests.
    SetGridStyle(0);
    SetIsBWBkgColor(0);
    SetPirViewThickPen(0);
    InitGraphColors();
}
