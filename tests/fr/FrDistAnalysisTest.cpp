// The frequency response with distortion against a sweep played through a known polynomial
// (tests/fr/fixtures/make_fr_dist_reference.py): where the harmonic gates start, the 2nd and
// 3rd harmonic levels against their analytic values, the smoothing against a numpy
// reference, the grid's ends, the microphone curve read at k·f, and the exports.
#include "fr/FrDistAnalysis.h"
#include "fr/FrDistExport.h"

#include "core/PirHeader.h"
#include "core/ViewSettingsRecords.h"
#include "fr/FrCompData.h"
#include "ir/ExportTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Holds the reference text, split into named values and the rows of the smoothing table, together
// with the raw sweep response. The text has to be read first, because its "length" value sets how
// many floats are read from the raw file.
struct SweepFixture {
    std::map<std::string, double> values;
    std::vector<float> response;
    std::vector<float> grid, input, smoothed1, smoothed3;

    SweepFixture() {
        std::ifstream text(KELVO_FIXTURE_DIR "/fr_dist_reference.txt");
        std::string line;
        while (std::getline(text, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream in(line);
            // A leading digit marks a table row and anything else a named value, so no key may
            // start with a digit. The cast is needed because isdigit is undefined for negative
            // char values. The row's index is read only to get past it.
            if (std::isdigit(static_cast<unsigned char>(line[0]))) {
                int index;
                float g, x, s1, s3;
                in >> index >> g >> x >> s1 >> s3;
                grid.push_back(g);
                input.push_back(x);
                smoothed1.push_back(s1);
                smoothed3.push_back(s3);
            } else {
                std::string key;
                double value;
                in >> key >> value;
                values[key] = value;
            }
        }
        std::ifstream raw(KELVO_FIXTURE_DIR "/fr_dist_sweep_ir.f32", std::ios::binary);
        // A missing "length" key would give 0 here and an empty response, which the size check in
        // the first test would report. Each sample is a 4-byte float in the machine's own byte
        // order.
        response.resize(static_cast<size_t>(values["length"]));
        raw.read(reinterpret_cast<char*>(response.data()), static_cast<std::streamsize>(response.size() * 4));
    }

    PirHeader Header() const {
        PirHeader h{};
        h.SampleRate = static_cast<int>(values.at("rate"));
        h.SampleRateKHz = h.SampleRate / 1000.0f;
        h.NumSamples = static_cast<int>(response.size());
        h.InputDevice = 0;
        h.Sensitivity = 1;
        h.RecordKind = kRecordImpulseResponse;
        h.ExcitationType = 14;
        h.ExcitationVariant = 5;
        return h;
    }

    // What the impulse-response view fills before the window opens.
    FrDistParams Params(int requestedLength) const {
        FrDistParams p;
        p.SampleRate = static_cast<int>(values.at("rate"));
        p.Length = static_cast<int>(response.size());
        // Both lengths start as the requested one, but the call below may shorten WindowLength: a
        // request of 16384 ends as 2048, while 1024 stays.
        p.AnalysisLength = p.WindowLength = requestedLength;
        p.PeakIndex = static_cast<int>(values.at("peak"));
        p.StartFr = static_cast<float>(values.at("start"));
        p.EndFr = p.SampleRate / 2.0f;
        // This comes last because the harmonic positions are derived from the fields set above. A
        // test that wants another WindowLength has to set it after Params returns.
        p.ComputeHarmonicPositions();
        return p;
    }
};

const SweepFixture& Fixture() {
    // The files are read once, on first use, and shared by the tests; it is const so that no test
    // can change what the next one sees.
    static const SweepFixture fixture;
    return fixture;
}

}  // namespace

TEST(FrDistAnalysis, GatesStartAheadOfEachHarmonicsResponse) {
    const SweepFixture& f = Fixture();
    ASSERT_EQ(f.response.size(), 65536u);
    const FrDistParams p = f.Params(16384);
    const double rate = f.values.at("rate");
    // This is ln(f2/f1) of the sweep, with f2 at half the sample rate, the same end that Params
    // gives as EndFr.
    const double ratio = std::log(rate / 2 / f.values.at("start"));
    EXPECT_EQ(p.FundamentalWindowStart, f.values.at("peak") - 100);
    struct Case { int k; const char* onset; };
    for (const Case c : {Case{2, "onset2"}, Case{3, "onset3"}}) {
        // The harmonic's response begins T·ln k / ln(f2/f1) samples before the peak, and its
        // gate 100 samples before that.
        const double lead = f.response.size() * std::log(double(c.k)) / ratio;
        // Index 0 of HarmonicWindowStart is the 2nd harmonic, hence k - 2. Adding 100 turns the
        // gate start back into the onset, which is held to the formula within one sample and to
        // the fixture's own onset within two. The leads are about 5360 samples for k = 2 and 8490
        // for k = 3.
        EXPECT_NEAR(p.HarmonicWindowStart[c.k - 2] + 100, f.values.at("peak") - lead, 1.0) << c.k;
        EXPECT_NEAR(p.HarmonicWindowStart[c.k - 2] + 100, f.values.at(c.onset), 2.0) << c.k;
    }
    // 3rd to 4th harmonic is 2224 samples; 2124 rounds up to 4096, half of it is the gate.
    EXPECT_EQ(p.WindowLength, 2048);
    // The limit set by the harmonics' spacing only shortens a gate: 1024 is already below 2048 and
    // is kept.
    EXPECT_EQ(f.Params(1024).WindowLength, 1024);
}

TEST(FrDistAnalysis, HarmonicLevelsOfAPolynomialMatchTheAnalyticOnes) {
    const SweepFixture& f = Fixture();
    FrDistAnalysis analysis;
    ASSERT_TRUE(analysis.SetData(f.Header(), f.response.data(), int(f.response.size()), f.Params(16384), 3));
    analysis.ComputeCurves(nullptr);
    ASSERT_FALSE(analysis.NeedsRecompute());
    const std::vector<float>& g = analysis.Grid();
    const float top = g.back();
    struct Case { int k; double expected; };
    const Case cases[] = {{2, f.values.at("d2_db")}, {3, f.values.at("d3_db")}};
    int checked = 0;
    for (int i = 0; i < analysis.GridCount(); ++i) {
        const float magnitude = analysis.Curve(1)[i];
        // The fundamental is expected to be flat, so one value serves for the whole range from 100
        // Hz to 10 kHz.
        if (g[i] >= 100 && g[i] <= 10000) {
            EXPECT_NEAR(magnitude, f.values.at("fundamental_db"), 0.5) << g[i];
        }
        // The upper limit applies to the harmonic's own frequency. With the grid ending near 22650
        // Hz, k·f may reach about 17420 Hz, so the 2nd harmonic is checked up to about 8710 Hz and
        // the 3rd up to about 5810 Hz.
        for (const Case& c : cases) {
            // In band: above the gates' resolution, below the low-pass of the harmonic.
            if (g[i] < 100 || c.k * g[i] > top / 1.3f || i >= analysis.HarmonicCount(c.k))
                continue;
            EXPECT_NEAR(HarmonicRelativeDb(analysis.Curve(c.k)[i], magnitude), c.expected, 0.5)
                << "H" << c.k << " at " << g[i];
            ++checked;
        }
    }
    // Without this count the test would also pass if the conditions above skipped every point.
    EXPECT_GT(checked, 700);
    // The polynomial has no 4th-order term: its curve lies far below the 3rd.
    const int mid = CountGridPointsBelow(g, 1000);
    EXPECT_LT(analysis.Curve(4)[mid], analysis.Curve(3)[mid] - 20);
}

TEST(FrDistAnalysis, MicrophoneCurveIsTakenAtTheHarmonicsOwnFrequency) {
    const SweepFixture& f = Fixture();
    FrDistAnalysis plain;
    ASSERT_TRUE(plain.SetData(f.Header(), f.response.data(), int(f.response.size()), f.Params(16384), 3));
    plain.ComputeCurves(nullptr);
    // A microphone rising 10 dB a decade from 10 Hz to 24 kHz.
    CFrCompData mic;
    // The steps of 1.5 end near 22170 Hz, a little below the top of the grid. That does no harm,
    // since the expected values come from the same GetValueAt, whatever it returns beyond the last
    // point.
    for (float fr = 10; fr <= 24000; fr *= 1.5f) {
        mic.Freq.push_back(fr);
        mic.Mag.push_back(10 * std::log10(fr / 10));
    }
    FrDistAnalysis compensated;
    ASSERT_TRUE(compensated.SetData(f.Header(), f.response.data(), int(f.response.size()), f.Params(16384), 3));
    compensated.ComputeCurves(&mic);
    const std::vector<float>& g = plain.Grid();
    // The last valid point of each harmonic is included because there k·f comes closest to the top
    // of the grid.
    for (int k = 1; k <= 4; ++k)
        for (int i : {100, 300, plain.HarmonicCount(k) - 1}) {
            const float removed = plain.Curve(k)[i] - compensated.Curve(k)[i];
            // Reading the curve at f instead of k·f would miss by 10·log10(k), that is 3.0, 4.8
            // and 6.0 dB for the 2nd, 3rd and 4th harmonic, far beyond this tolerance.
            EXPECT_NEAR(removed, mic.GetValueAt(k * g[i]), 1e-3) << "H" << k << " at " << g[i];
        }
    // The relative 2nd harmonic drops by the microphone's rise over that octave, 3 dB.
    const int i = CountGridPointsBelow(g, 1000);
    const float before = plain.Curve(2)[i] - plain.Curve(1)[i];
    const float after = compensated.Curve(2)[i] - compensated.Curve(1)[i];
    EXPECT_NEAR(before - after, 10 * std::log10(2.0), 0.02);
}

TEST(FrDistAnalysis, SmoothBandsMatchesTheNumpyReference) {
    const SweepFixture& f = Fixture();
    ASSERT_EQ(f.grid.size(), size_t(kFrDistGridCount));
    // The grid the analysis lays for the same resolution.
    const std::vector<float> grid = MakeFrDistGrid(48000.0f / 2048, 48000, 3);
    for (int i : {0, 1, 359, 719})
        EXPECT_FLOAT_EQ(grid[i], f.grid[i]) << i;
    const int count3 = int(f.values.at("count3"));
    // A 3rd harmonic exists only where 3·f is still inside the grid, so its curve ends at a third
    // of the last grid frequency, near 7550 Hz.
    EXPECT_EQ(CountGridPointsBelow(grid, grid.back() / 3), count3);
    struct Case { int order; int count; const std::vector<float>* expected; };
    for (const Case c : {Case{1, kFrDistGridCount, &f.smoothed1}, Case{3, count3, &f.smoothed3}}) {
        // SmoothBands overwrites the curve it is given, so each case starts from a fresh copy of
        // the input. It runs on the fixture's grid, which keeps rounding differences between the
        // two grids out of the comparison.
        std::vector<float> curve = f.input;
        SmoothBands(f.grid, c.count, curve.data(), c.order, 3);
        for (int i = 0; i < c.count; ++i)
            ASSERT_NEAR(curve[i], (*c.expected)[i], 2e-5 * (*c.expected)[i]) << "order " << c.order << " at " << i;
        // Points beyond the count are left as they were.
        for (int i = c.count; i < kFrDistGridCount; ++i)
            ASSERT_EQ(curve[i], f.input[i]);
    }
}

TEST(FrDistAnalysis, GridEndsFollowResolutionAndOpeningSmoothing) {
    struct Case { float df; int ns; float low; };
    // The grid starts a factor of 2^(1/(4·ns)) above the resolution, but not below 0.5 Hz, and
    // ends the same factor below half the sample rate. For ns = 3 the factor is 1.0595: 0.732 Hz
    // becomes 0.776 Hz, while 0.366 Hz would give 0.388 Hz and is raised to 0.5 Hz. The top is
    // 22653 Hz for ns = 3 and 23827 Hz for ns = 24.
    const Case cases[] = {
        {48000.0f / 65536, 3, 48000.0f / 65536 * std::pow(2.0f, 1.0f / 12)},  // above 0.5 Hz
        {48000.0f / 131072, 3, 0.5f},                                       // below: 0.5 Hz
        {48000.0f / 2048, 24, 48000.0f / 2048 * std::pow(2.0f, 1.0f / 96)},
    };
    for (const Case& c : cases) {
        const std::vector<float> grid = MakeFrDistGrid(c.df, 48000, c.ns);
        EXPECT_FLOAT_EQ(grid.front(), c.low) << c.df;
        EXPECT_NEAR(grid.back(), 24000 * std::pow(2.0, -1.0 / (4 * c.ns)), 0.05) << c.df;
    }
    // Smoothing changed after opening: the same grid, a narrower smoothing.
    const SweepFixture& f = Fixture();
    FrDistAnalysis analysis;
    ASSERT_TRUE(analysis.SetData(f.Header(), f.response.data(), int(f.response.size()), f.Params(16384), 3));
    // A copy, so that the comparison below is with the grid as it was before SetSmoothing. A grid
    // laid again for 24 would end at 23827 Hz instead of 22653 Hz.
    const std::vector<float> opened = analysis.Grid();
    analysis.SetSmoothing(24);
    ASSERT_TRUE(analysis.NeedsRecompute());
    analysis.ComputeCurves(nullptr);
    EXPECT_EQ(analysis.Grid(), opened);
    EXPECT_FLOAT_EQ(opened.back(), 24000 * std::pow(2.0f, -1.0f / 12));
}

TEST(FrDistAnalysis, MappingNeverReadsBinZeroNorPastTheLastBin) {
    const int n = 2048;
    const float df = 48000.0f / n;
    // A flat spectrum with poison in bin 0 and at n/2.
    std::vector<float> power(n / 2 + 1, 4.0f);
    // A NaN spreads through any mean or interpolation that reads it, and a comparison with NaN
    // fails, so a single read of either bin is caught.
    power[0] = NAN;
    power[n / 2] = NAN;
    const std::vector<float> grid = MakeFrDistGrid(df, 48000, 3);
    for (bool inDb : {true, false}) {
        std::vector<float> curve(grid.size());
        MapToFrequencyGrid(power.data(), n, df, grid, curve.data(), inDb);
        for (size_t i = 0; i < grid.size(); ++i)
            ASSERT_NEAR(curve[i], 4.0f, 1e-4f) << i << (inDb ? " dB" : "");
    }
    // A ramp (power = bin index): a band point is the mean of its bins. A grid ending just
    // below fs/2 gives the last point a band reaching past bin n/2 - 1, where it stops.
    for (int k = 0; k <= n / 2; ++k)
        power[k] = float(k);
    // The ramp has just overwritten both poisoned bins, so they are poisoned again.
    power[0] = NAN;
    power[n / 2] = NAN;
    std::vector<float> nearNyquist = grid;
    nearNyquist.back() = 23990;
    std::vector<float> curve(grid.size());
    MapToFrequencyGrid(power.data(), n, df, nearNyquist, curve.data(), true);
    const int last = int(grid.size()) - 1;
    // A band's edge is the geometric mean of two neighbouring grid points, cut down to a bin. On
    // the ramp the mean of bins a to b, both included, is (a + b) / 2, so an edge wrong by one bin
    // shifts the result by 0.5. For a = 989 the last band, stopping at bin 1023, would give 1006.
    const int a = int(std::sqrt(nearNyquist[last - 1] * nearNyquist[last]) / df);
    EXPECT_FLOAT_EQ(curve[last], (a + n / 2 - 1) / 2.0f);
    const int mid = 600;
    const int a600 = int(std::sqrt(grid[mid - 1] * grid[mid]) / df);
    const int b600 = int(std::sqrt(grid[mid] * grid[mid + 1]) / df);
    EXPECT_FLOAT_EQ(curve[mid], (a600 + b600) / 2.0f);
    // The lowest points interpolate a straight ramp exactly (in power).
    std::vector<float> linear(grid.size());
    MapToFrequencyGrid(power.data(), n, df, grid, linear.data(), false);
    // The first grid point lies at 2^(1/12) = 1.06 bins, between bins 1 and 2, so the
    // interpolation has no need of the poisoned bin 0.
    EXPECT_NEAR(linear[0], grid[0] / df, 1e-3);
}

TEST(FrDistAnalysis, ReferenceLevelByUnitAndPercentages) {
    // The window length itself counts as a level: 2048 samples give 66.2 dB.
    const float base = 20 * std::log10(2048.0f);
    struct Case { bool calibrated; int unit; float sensitivity; float expected; };
    // The uncalibrated result does not depend on the sensitivity. With calibration, 0.01 V/Pa and
    // 20 uPa multiply to 2e-7, which adds 134.0 dB to the base, while the sensitivity alone adds
    // 40 dB. The last argument of the call, 1.5 dB, is simply added on top.
    const Case cases[] = {
        {false, 1, 0.01f, base},                                   // uncalibrated: dB V/V
        {true, 0, 0.01f, base - 20 * std::log10(0.01f * 2e-5f)},   // re 20 uPa/V
        {true, 1, 0.01f, base - 20 * std::log10(0.01f * 2e-5f) + 9.0357f},
        {true, 2, 0.01f, base + 40},                               // re 1 Pa/V
    };
    for (const Case& c : cases)
        EXPECT_NEAR(FrDistReferenceLevel(2048, c.calibrated, c.sensitivity, c.unit, 1.5f), c.expected + 1.5f, 1e-3)
            << c.unit;
    // The percentage is 100·10^(d/20), where d is the first level minus the second: -40 dB gives 1
    // %, and 10 - 70 = -60 dB gives 0.1 %.
    EXPECT_NEAR(HarmonicPercent(-40, 0), 1.0f, 1e-5);
    EXPECT_NEAR(HarmonicPercent(10, 70), 0.1f, 1e-6);
}

TEST(FrDistAnalysis, SetDataRefusesALengthThatIsNotAPowerOfTwo) {
    const SweepFixture& f = Fixture();
    FrDistParams p = f.Params(16384);
    // Set after Params, which has already worked out a valid length; 3000 lies between 2048 and
    // 4096.
    p.WindowLength = 3000;
    FrDistAnalysis analysis;
    EXPECT_FALSE(analysis.SetData(f.Header(), f.response.data(), int(f.response.size()), p, 3));
    EXPECT_FALSE(analysis.HasData());
}

namespace {

// Four points: the 2nd harmonic exists on three, the 3rd on two, the 4th on one.
FrDistCurves ExportCurves() {
    FrDistCurves c;
    c.grid = {20.0f, 1000.5f, 5000.0f, 19999.25f};
    c.level[0] = {-1.5f, 0.0f, 10.0f, 2.25f};
    c.level[1] = {-41.5f, -20.0f, -50.0f, 0.0f};
    c.level[2] = {-61.5f, -40.25f, 0.0f, 0.0f};
    c.level[3] = {-81.5f, 0.0f, 0.0f, 0.0f};
    // The counts decide what is written, and the zeros beyond them in the levels are only padding.
    // Were they used, the third row would show a 3rd harmonic of 0 - 10 = -10 dB, or 31.6 %,
    // instead of ending after the 2nd.
    c.count[0] = 4;
    c.count[1] = 3;
    c.count[2] = 2;
    c.count[3] = 1;
    return c;
}

}  // namespace

TEST(FrDistAnalysis, ExportsByteForByteAtBothSeparators) {
    struct Case { bool csv; bool percent; int separator; std::string body; };
    // Harmonics are written relative to the fundamental of their row: -41.5 dB against -1.5 dB is
    // -40 dB, or 1 %. Only the CSV form follows the decimal separator, and with a decimal comma
    // its fields are divided by semicolons; the plain text keeps the point even when a comma is
    // asked for.
    const Case cases[] = {
        {false, true, '.',
         "Frequency(Hz)   Magn(dB)\t    D2(%)\t    D3(%)\t    D4(%)\r\n"
         "   20.000\t   -1.50\t1.000000\t0.100000\t0.010000\r\n"
         " 1000.500\t    0.00\t10.000000\t0.971628\r\n"
         " 5000.000\t   10.00\t0.100000\r\n"
         "19999.250\t    2.25\r\n"},
        {false, false, ',',
         "Frequency(Hz)   Magn(dB)\t    D2(dB)\t    D3(dB)\t    D4(dB)\r\n"
         "   20.000\t   -1.50\t  -40.00\t  -60.00\t  -80.00\r\n"
         " 1000.500\t    0.00\t  -20.00\t  -40.25\r\n"
         " 5000.000\t   10.00\t  -60.00\r\n"
         "19999.250\t    2.25\r\n"},
        {true, true, '.',
         "Frequency(Hz), Magn(dB), D2(%), D3(%), D4(%)\r\n"
         "   20.000,    -1.50, 1.000000, 0.100000, 0.010000\r\n"
         " 1000.500,     0.00, 10.000000, 0.971628\r\n"
         " 5000.000,    10.00, 0.100000\r\n"
         "19999.250,     2.25\r\n"},
        {true, true, ',',
         "Frequency(Hz); Magn(dB); D2(%); D3(%); D4(%)\r\n"
         "   20,000;    -1,50; 1,000000; 0,100000; 0,010000\r\n"
         " 1000,500;     0,00; 10,000000; 0,971628\r\n"
         " 5000,000;    10,00; 0,100000\r\n"
         "19999,250;     2,25\r\n"},
        {true, false, ',',
         "Frequency(Hz); Magn(dB); D2(dB); D3(dB); D4(dB)\r\n"
         "   20,000;    -1,50;   -40,00;   -60,00;   -80,00\r\n"
         " 1000,500;     0,00;   -20,00;   -40,25\r\n"
         " 5000,000;    10,00;   -60,00\r\n"
         "19999,250;     2,25\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrittenExport(FrDistExportLines(ExportCurves(), c.csv, c.percent), c.csv, c.separator), c.body)
            << c.csv << c.percent << char(c.separator);
}
