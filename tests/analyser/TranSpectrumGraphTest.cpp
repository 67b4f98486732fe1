// The record spectrum's graph, steps, exports and overlay files: the cursor's clamp, click
// and key steps, the four step operations and the fit, the axis labels, the exports byte
// for byte at both decimal separators, and .ovs files between this window and the analyser.
#include "TranSpectrumTestSignals.h"

#include "analyser/RtaModel.h"
#include "analyser/TranSpectrumExport.h"
#include "analyser/TranSpectrumGraphModel.h"
#include "core/SettingsRecords.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr int kHanning = 1;

// A spectrum with one peak at `peak` standing on flat noise.
std::vector<float> PeakPower(int n, int peak) {
    // As power, the noise is -80 dB, the peak -20 dB and its two neighbours -40 dB. Bin 0 is set
    // to zero. The peak must lie between 1 and n/2 - 2, since both neighbours are written without
    // a check.
    std::vector<float> power(std::size_t(n / 2), 1e-8f);
    power[0] = 0;
    power[std::size_t(peak)] = 1e-2f;
    power[std::size_t(peak - 1)] = power[std::size_t(peak + 1)] = 1e-4f;
    return power;
}

class RecordGraph : public ::testing::Test {
protected:
    // Starts again from default settings with a new model and graph, so an overlay attached to the
    // previous model has to be attached again. The settings come first because the model is built
    // on their address, and the graph last because it is built on the model. The margins are
    // computed before a test converts between pixels and frequencies.
    void Open(int n, int axisType, float low = 20, float high = 20000) {
        settings = TranViewSettings{};
        settings.FrAxisType = axisType;
        settings.LowFr = low;
        settings.HighFr = high;
        model = std::make_unique<TranSpectrumModel>(&settings);
        graph = std::make_unique<TranSpectrumGraphModel>(model.get());
        power = PeakPower(n, kPeak);
        model->SetData(Source(n, kHanning), power.data());
        graph->ComputeMargins({0, 0, 900, 600}, 56, 14);
    }
    static constexpr int kPeak = 800;
    TranViewSettings settings;
    // A member and not a local, so that the array handed to SetData lives on after Open returns.
    // Members are destroyed from the last to the first: graph, model, power, settings.
    std::vector<float> power;
    std::unique_ptr<TranSpectrumModel> model;
    std::unique_ptr<TranSpectrumGraphModel> graph;
};

// With 65536 samples a bin is 0.73 Hz wide, while a pixel of the linear axis spans at least 23980
// / 900 = 26.6 Hz, some 36 bins. The pixel's own frequency therefore rarely names the peak's bin,
// and the cursor has to look for the highest level around it.
TEST_F(RecordGraph, AClickOnAPeaksFlankLandsOnThePeak) {
    for (int axis : {0, 1}) {
        Open(65536, axis, 20, 24000);
        const double df = model->Df();
        const int x = graph->FrequencyToX(kPeak * df);
        // The peak's own pixel; on the linear axis also the neighbour whose span of pixels
        // either side still reaches the peak's frequency.
        std::vector<int> clicks = {x};
        // Picks the neighbour on the peak's side: when pixel x reads at or below the peak's
        // frequency, the peak lies towards x + 1, otherwise towards x - 1.
        if (axis == 0)
            clicks.push_back(graph->XToFrequency(x) <= kPeak * df ? x + 1 : x - 1);
        for (int click : clicks) {
            graph->PlaceCursorAtPixel(click);
            EXPECT_EQ(model->CursorBin(), kPeak) << "axis " << axis << " pixel " << click - x;
        }
        // Three pixels away the peak is out of reach.
        graph->PlaceCursorAtPixel(x + 3);
        EXPECT_NE(model->CursorBin(), kPeak) << axis;
        // Far from the peak the cursor stays near the pixel's own frequency.
        graph->PlaceCursorAtPixel(graph->FrequencyToX(200 * df));
        // The linear tolerance of 90 bins is about two and a half pixels. On the logarithmic axis
        // a pixel near bin 200 covers just a few bins, hence 4.
        EXPECT_NEAR(model->CursorBin(), 200, axis == 0 ? 90 : 4) << axis;
    }
}

TEST_F(RecordGraph, CursorIsClampedIntoTheDrawnBins) {
    Open(8192, 0, 100, 1000);
    const double df = model->Df();  // 5.859375
    // 100 / 5.859375 = 17.07, so drawing starts at bin 17, 99.6 Hz, just below the limit. The
    // cursor starts one bin later, at 105.5 Hz, inside the limits.
    EXPECT_EQ(model->FirstDrawnBin(), 17);
    EXPECT_EQ(model->LastDrawnBin(), 169);  // floor(1000 / df) - 1
    model->ClampCursor();                   // bin 0, below the low limit
    EXPECT_EQ(model->CursorBin(), 18);      // floor(low / df) + 1
    EXPECT_GE(model->CursorBin() * df, 100);
    // With the step growing on each move, 40 moves are more than enough to run from bin 18 past
    // 169.
    for (int i = 0; i < 40; ++i)
        model->MoveCursor(1);
    model->ClampCursor();
    EXPECT_EQ(model->CursorBin(), 169);
    // The whole band up to fs/2: the last two bins are left out.
    Open(8192, 0, 100, 24000);
    // 24000 / df is 4096, but the bins end at 4095; bins 4094 and 4095 are not drawn.
    EXPECT_EQ(model->LastDrawnBin(), 4096 - 3);
}

TEST_F(RecordGraph, ArrowKeysAccelerateAndStopAtTheEnds) {
    Open(8192, 0);
    for (int i = 0; i < 10; ++i)
        model->MoveCursor(1);  // 1 + 2 + ... + 10
    EXPECT_EQ(model->CursorBin(), 55);
    // Letting the key go sets the step back to 1. Without it the next move would be 11 bins and
    // end at 66, not 56.
    model->KeyUp();
    model->MoveCursor(1);
    EXPECT_EQ(model->CursorBin(), 56);
    model->KeyUp();
    // The accelerating steps would add up to 5050 bins, far below zero from bin 56, so this proves
    // the stop at the low end. Bin 0 is not reached.
    for (int i = 0; i < 100; ++i)
        model->MoveCursor(-1);
    EXPECT_GE(model->CursorBin(), 1);
    EXPECT_LT(model->CursorBin(), 56);
    // Smoothing: one point at a time.
    Open(8192, 2);
    // The start is read from the model, since it depends on the smoothed axis. Two moves give +2,
    // where the accelerating DFT cursor would give 1 + 2 = 3.
    const int start = model->CursorBin();
    model->MoveCursor(1);
    model->MoveCursor(1);
    EXPECT_EQ(model->CursorBin(), start + 2);
    EXPECT_EQ(model->CursorText().rfind("Cursor: ", 0), 0u);
}

// The sign does not mean the same for each step: +1 raises the top by 20 dB but narrows the range
// from 140 to 120, and -1 raises both frequency limits. The result tells whether the step was
// taken. The record's settings and the model's own Settings() are checked apart, because on a
// linear axis a frequency step changes just the latter.
TEST_F(RecordGraph, StepOperations) {
    Open(8192, 1);
    EXPECT_TRUE(model->StepGraphTop(1));
    EXPECT_EQ(settings.Top, 20);
    EXPECT_TRUE(model->StepGraphTop(-1));
    EXPECT_TRUE(model->StepGraphTop(-1));
    EXPECT_EQ(settings.Top, -20);
    EXPECT_TRUE(model->StepGraphRange(1));
    EXPECT_EQ(settings.Range, 120);
    EXPECT_TRUE(model->StepGraphRange(-1));
    EXPECT_EQ(settings.Range, 140);
    // Logarithmic axes: the list values, stored.
    EXPECT_TRUE(model->StepLowFrequency(-1));
    EXPECT_EQ(settings.LowFr, 30);
    EXPECT_TRUE(model->StepHighFrequency(-1));
    EXPECT_EQ(settings.HighFr, 30000);

    // Linear axis: a tenth of the span, shown but not stored.
    Open(8192, 0, 19999.5f, 20000);
    // A tenth of the 0.5 Hz span would give 19999.55, so the step is refused and the limit stays
    // as it was.
    EXPECT_FALSE(model->StepLowFrequency(-1));  // within 1 Hz of the high limit
    EXPECT_EQ(model->Settings().LowFr, 19999.5f);
    Open(8192, 0, 20, 99000);
    // A tenth of the span is (99000 - 20) / 10 = 9898. Going up would give 108898 Hz and is
    // refused; going down gives 89102 Hz.
    EXPECT_FALSE(model->StepHighFrequency(-1));  // above 100 kHz
    EXPECT_EQ(model->Settings().HighFr, 99000);
    EXPECT_TRUE(model->StepHighFrequency(1));
    EXPECT_FLOAT_EQ(model->Settings().HighFr, 99000 - 9898);
    EXPECT_EQ(settings.HighFr, 99000);  // the record keeps its value
}

TEST_F(RecordGraph, FitKeepsTheBottomAboveMinus200) {
    Open(8192, 1);
    // The peak at about -8 dBFS lies within the top division of 20 dB: the top stays.
    model->FitGraphTop();
    EXPECT_EQ(settings.Top, 0);
    settings = TranViewSettings{};
    settings.Range = 140;
    settings.Top = 0;
    TranSpectrumModel quiet(&settings);
    // The value is 10 to the power -15.6, the same in all bins above 0, so the maximum is known
    // without a search for a peak.
    std::vector<float> low(4096, 2.5118864e-16f);  // Uniform, dBFS: -156 + 6 dB
    low[0] = 0;
    quiet.SetData(Source(8192, 0), low.data());
    ASSERT_NEAR(quiet.MaxLevel(), -150, 0.1);
    // -140 is the next multiple of 20 above -150. Read before FitGraphTop, which changes the
    // settings.
    EXPECT_NEAR(quiet.FitTopLevel(), -140, 1e-4);  // the set-up's proposal is not clamped
    quiet.FitGraphTop();
    // With a range of 140 a top of -140 would put the bottom at -280. The bottom is held at -200,
    // so the top becomes -200 + 140 = -60.
    EXPECT_EQ(settings.Top, -60);
}

TEST_F(RecordGraph, LevelLabelsAndDecadeLabels) {
    Open(8192, 1);
    struct Case {
        float range;
        const char* label;
    };
    // With the top at 0 the lowest label is minus the range. A range of 1.5 is written with two
    // decimals and one of 2 with a single decimal. The models here are given no spectrum, as the
    // labels come from the settings and margins.
    for (Case c : {Case{1.5f, "-1.50"}, Case{2.0f, "-2.0"}}) {
        settings.Range = c.range;
        TranSpectrumModel m(&settings);
        TranSpectrumGraphModel g(&m);
        g.ComputeMargins({0, 0, 900, 600}, 56, 14);
        bool found = false;
        // Labels can carry blanks on the left, so these are cut off before comparing. Ticks
        // without a label are passed over.
        for (const AxisTick& t : g.YAxisTicks())
            found = found || (!t.label.empty() && t.label.substr(t.label.find_first_not_of(' ')) == c.label);
        EXPECT_TRUE(found) << c.range;
    }
    // Resets the shared settings on each call, so one case cannot leak into the next, and returns
    // the labels that are not empty.
    auto labels = [&](float low, float high, int width) {
        settings = TranViewSettings{};
        settings.LowFr = low;
        settings.HighFr = high;
        TranSpectrumModel m(&settings);
        TranSpectrumGraphModel g(&m);
        g.ComputeMargins({0, 0, width, 600}, 56, 14);
        std::vector<std::string> out;
        for (const AxisTick& t : g.XAxisTicks())
            if (!t.label.empty())
                out.push_back(t.label);
        return out;
    };
    const std::vector<std::string> wide = labels(20, 20000, 900);
    for (const char* text : {"50", "200", "500", "2k", "5k"})
        EXPECT_NE(std::find(wide.begin(), wide.end(), text), wide.end()) << text;
    // The labels between the decades go when space is short: five decades on 900 pixels, 3.6
    // decades on 900, and three decades on 250. The same three decades on 900 pixels had them.
    for (auto [low, high, width] : {std::tuple{1.0f, 100000.0f, 900}, std::tuple{0.5f, 2000.0f, 900},
                                    std::tuple{20.0f, 20000.0f, 250}}) {
        const std::vector<std::string> only = labels(low, high, width);
        EXPECT_EQ(std::find(only.begin(), only.end(), "50"), only.end()) << low << " " << high << " " << width;
        EXPECT_EQ(std::find(only.begin(), only.end(), "200"), only.end()) << low << " " << high << " " << width;
    }
}

// The overlay is taken at 8192 samples, where bin 800 is 4687.5 Hz, and shown over 32768, where
// bin 800 is 1171.9 Hz. Drawing it with the spectrum's bin width would put both peaks in one
// column.
TEST_F(RecordGraph, AnOverlayOfAnotherLengthIsDrawnOverItsOwnBins) {
    CSpectrumOverlay overlay;
    Open(8192, 0, 0.1f, 24000);
    model->SetOverlay(&overlay);
    ASSERT_TRUE(model->SetAsOverlay());
    Open(32768, 0, 0.1f, 24000);
    model->SetOverlay(&overlay);
    // Open has already passed the data before the overlay is attached, so the curve is updated
    // explicitly before the strokes are read.
    model->UpdateCurve();
    const std::vector<GraphStroke> strokes = graph->Strokes();
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].pen.kind, GraphPenRef::Overlay);
    // The overlay's peak column lies where its own bin 800 is, a quarter of the way of the
    // spectrum's bin 800.
    auto highestAt = [&](const GraphStroke& s) {
        // Screen y grows downwards, so the smallest y is the highest point. Both ends of each
        // segment are looked at, and on a tie the first one found stays.
        int best = 1 << 30, x = -1;
        for (const IntSegment& l : s.lines)
            for (auto [px, py] : {std::pair{l.x0, l.y0}, std::pair{l.x1, l.y1}})
                if (py < best) {
                    best = py;
                    x = px;
                }
        return x;
    };
    EXPECT_NEAR(highestAt(strokes[0]), graph->FrequencyToX(kPeak * overlay.Df), 1);
    EXPECT_NEAR(highestAt(strokes[1]), graph->FrequencyToX(kPeak * model->Df()), 1);

    // Saved while the longer record is shown, it holds the 4096 values it was taken with.
    std::stringstream file;
    ASSERT_TRUE(overlay.WriteOvs(file));
    CSpectrumOverlay loaded;
    ASSERT_TRUE(loaded.ReadOvs(file));
    EXPECT_EQ(loaded.N, 8192);
    // Compared for exact equality: the file brings back the same floats, not rounded ones. N / 2 =
    // 4096 of them are compared.
    EXPECT_TRUE(std::equal(overlay.Power(), overlay.Power() + 4096, loaded.Power()));
}

// ---- exports ----

class RecordExport : public ::testing::Test {
protected:
    // The decimal separator belongs to the whole process; it is kept here and put back in
    // TearDown, as the tests change it.
    void SetUp() override { separator = GetDecimalSeparatorChar(); }
    void TearDown() override { SetDecimalSeparatorChar(separator); }
    // Exports to a real file and reads it back in binary mode, so that line ends are not
    // translated and the \r\n pairs can be checked. Calls with the same csv flag use the same
    // path, and the later one replaces the file.
    std::string Written(const TranSpectrumModel& m, bool csv) {
        const std::string path = (folder.Path() / (csv ? "spectrum.csv" : "spectrum.txt")).string();
        EXPECT_TRUE(WriteTranSpectrumExport(path, m, csv));
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    int separator = '.';
    TempFolder folder;
};

TEST_F(RecordExport, DftExportsByteForByteAtBothSeparators) {
    TranViewSettings settings;
    settings.FrAxisType = 0;
    TranSpectrumModel m(&settings);
    std::vector<float> power(8);
    for (int k = 1; k < 8; ++k)
        power[std::size_t(k)] = float(std::pow(10.0, -k));
    // 16000 / 16 gives bins of exactly 1000 Hz, and k = 1 gives -10 + 6 = -4 dB. Bin 0 is not
    // exported, so seven lines follow a head that says 8 points.
    m.SetData(Source(16, 0, 16000), power.data());  // Uniform, dBFS: 6 - 10 k dB
    std::string body;
    for (int k = 1; k < 8; ++k) {
        char line[64];
        std::snprintf(line, sizeof line, "%9.3f\t%f\r\n", k * 1000.0, 6.0 - 10 * k);
        body += line;
    }
    SetDecimalSeparatorChar('.');
    EXPECT_EQ(Written(m, false), "DFT Spectrum Magnitude Level\r\nNumpoints = 8\r\nSamplingRate = 16000 Hz\r\n"
                                 "DFTresolution = 1000.000000 Hz\r\nFrequency(Hz)   Magnitude(dB)\r\n" + body);
    EXPECT_EQ(Written(m, true), "DFT Spectrum,  -\r\nNumpoints, 8\r\nSamplingRate(Hz), 16000.000000\r\n"
                                "DFTresolution(Hz), 1000.000000\r\nFrequency(Hz), Magnitude(dB)\r\n"
                                " 1000.000, -4.000000\r\n 2000.000, -14.000000\r\n 3000.000, -24.000000\r\n"
                                " 4000.000, -34.000000\r\n 5000.000, -44.000000\r\n 6000.000, -54.000000\r\n"
                                " 7000.000, -64.000000\r\n");
    SetDecimalSeparatorChar(',');
    EXPECT_EQ(Written(m, false).substr(0, 29), "DFT Spectrum Magnitude Level\r");  // text keeps its points
    EXPECT_NE(Written(m, false).find(" 1000.000\t-4.000000\r\n"), std::string::npos);
    // With a decimal comma the csv fields are parted by semicolons, so a comma inside a number
    // cannot be taken for the end of a field.
    EXPECT_EQ(Written(m, true), "DFT Spectrum;  -\r\nNumpoints; 8\r\nSamplingRate(Hz); 16000,000000\r\n"
                                "DFTresolution(Hz); 1000,000000\r\nFrequency(Hz); Magnitude(dB)\r\n"
                                " 1000,000; -4,000000\r\n 2000,000; -14,000000\r\n 3000,000; -24,000000\r\n"
                                " 4000,000; -34,000000\r\n 5000,000; -44,000000\r\n 6000,000; -54,000000\r\n"
                                " 7000,000; -64,000000\r\n");
}

TEST_F(RecordExport, EveryAxisHasItsHeadAndLines) {
    SetDecimalSeparatorChar('.');
    const std::vector<float> power = RecordPower(LcgNoise(8192, 3), 8192, kHanning);
    struct Case {
        int axis;
        bool csv;
        std::vector<std::string> head;
    };
    const Case cases[] = {
        {1, false, {"DFT Spectrum Magnitude Level", "Numpoints = 4096", "SamplingRate = 48000 Hz",
                    "DFTresolution = 5.859375 Hz", "Frequency(Hz)   Magnitude(dB)"}},
        {2, false, {"Sweeped Octave Level", "Resolution = 1/3 octave"}},
        {3, false, {"Octave Band Level", "Resolution = 1/3 octave"}},
        {2, true, {"Sweeped Octave, -", "Resolution, 1/3 octave"}},
        {3, true, {"Octave Bands, -", "Resolution, 1/3 octave"}},
    };
    for (const Case& c : cases) {
        TranViewSettings settings;
        settings.FrAxisType = c.axis;
        TranSpectrumModel m(&settings);
        m.SetData(Source(8192, kHanning), power.data());
        const std::vector<std::string> lines = TranSpectrumExportLines(m, c.csv);
        // A fatal check, because the comparison below would read past the end of a shorter list.
        ASSERT_GE(lines.size(), c.head.size());
        EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), lines.begin())) << c.axis << c.csv;
        if (c.axis <= 1) {
            EXPECT_EQ(lines.size(), 5u + 4095u);  // Numpoints says N/2, N/2 - 1 lines follow
            EXPECT_EQ(lines[5].substr(0, 9), "    5.859");
        } else {
            const int points = m.Axis().Count();
            // The number of points depends on the axis, so it is taken from the model and not from
            // the table. The total is four head lines and one line for each point.
            EXPECT_EQ(lines[2], (c.csv ? "Numpoints, " : "Numpoints = ") + std::to_string(points));
            EXPECT_EQ(lines.size(), std::size_t(4 + points));
        }
    }
}

// ---- .ovs files between this window and the analyser ----

TEST(RecordOverlayFile, RecordOverlayLoadsInTheAnalyserWithItsCalibration) {
    constexpr int kN = 8192;
    const std::vector<float> power = RecordPower(LcgNoise(kN, 9), kN, kHanning);
    for (int mode : {1, 2}) {
        TranViewSettings tran;
        tran.SpectrumMode = mode;
        TranSpectrumModel record(&tran);
        CSpectrumOverlay mine;
        record.SetOverlay(&mine);
        // A microphone with a sensitivity of 0.05 is given here but not to the analyser, so the
        // levels can agree only if the file carries the calibration.
        record.SetData(Source(kN, kHanning, 48000, 1, 0.05f), power.data());
        ASSERT_TRUE(record.SetAsOverlay());
        std::stringstream file;
        ASSERT_TRUE(mine.WriteOvs(file));

        CSpectrumOverlay theirs;
        ASSERT_TRUE(theirs.ReadOvs(file));
        RtaViewSettings rta;
        rta.SpectrumMode = mode;
        rta.FrAxisType = 1;
        // These arrays stay at zero: the analyser has no spectrum of its own here, and the
        // overlay's levels are computed by an explicit call.
        std::vector<float> p(kN / 2), pc(kN / 2), l(kN / 2);
        RtaModel analyser(rta, AnalyzerSettings{}, p.data(), pc.data(), l.data());
        // Passes window 0 where the overlay was taken with Hanning, so the analyser's present
        // window must not decide the overlay's levels.
        analyser.SetAcquisition(kN, 48000, 0, 0);
        analyser.SetOverlay(&theirs);
        analyser.ComputeOverlayLevels();
        for (int k : {1, 100, 2000, 4000})
            EXPECT_NEAR(theirs.Levels()[k], record.Levels()[k], 1e-3) << mode << " " << k;
    }
}

TEST(RecordOverlayFile, AnalyserOverlayLoadsInTheRecordWindow) {
    constexpr int kN = 4096;
    const std::vector<float> power = RecordPower(LcgNoise(kN, 11), kN, kHanning);
    RtaViewSettings rta;
    rta.SpectrumMode = 1;
    rta.FrAxisType = 2;
    // p starts as a copy of the power spectrum, so the analyser has a live curve to turn into an
    // overlay.
    std::vector<float> p(power), pc(kN / 2), l(kN / 2);
    RtaModel analyser(rta, AnalyzerSettings{}, p.data(), pc.data(), l.data());
    analyser.SetAcquisition(kN, 44100, kHanning, 0);
    CSpectrumOverlay theirs;
    analyser.SetOverlay(&theirs);
    ASSERT_TRUE(analyser.SetAsOverlay());
    std::stringstream file;
    ASSERT_TRUE(theirs.WriteOvs(file));

    CSpectrumOverlay mine;
    ASSERT_TRUE(mine.ReadOvs(file));
    TranViewSettings tran;
    tran.SpectrumMode = 1;
    tran.FrAxisType = 2;
    TranSpectrumModel record(&tran);
    // Attached before SetData, so the overlay's axis is there to read without a separate update.
    record.SetOverlay(&mine);
    // Shown over a record of another length and rate: the overlay keeps its own axis.
    const std::vector<float> other = RecordPower(LcgNoise(16384, 12), 16384, kHanning);
    record.SetData(Source(16384, kHanning), other.data());
    const CLogFreqAxis& shownByAnalyser = analyser.Axis();
    const CLogFreqAxis& shownHere = record.OverlayAxis();
    // Equal counts are required before the loop, which uses one index for both axes and looks at
    // one point in 23.
    ASSERT_EQ(shownHere.Count(), shownByAnalyser.Count());
    for (int i = 0; i < shownHere.Count(); i += 23) {
        EXPECT_EQ(shownHere.Frequency(i), shownByAnalyser.Frequency(i));
        EXPECT_NEAR(shownHere.Value(i), shownByAnalyser.Value(i), 1e-3) << i;
    }
}

}  // namespace
