// The impedance curve record: its grid, cursor, resonance search, Akima interpolation and the
// reduction of FFT-resolution spectra, against the committed scipy/numpy reference.
#include "impedance/DunxSettings.h"
#include "impedance/ImpCurve.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Exercises the curve record through its public arrays: a test grids or fills a curve, calls one
// operation and reads count, cursor, frequency, magnitude and phase back. The arrays hold more
// entries than are in use, and count alone says how many are valid, so several tests shorten or
// empty a curve by writing count. Reference lines are picked from one text file by their leading
// word and returned without it; a file that cannot be opened gives an empty list, which the
// callers assert against before looping. Hand-made curves use round 100 Hz steps so that the
// expected indices can be worked out by eye.
std::vector<std::string> ReferenceLines(const std::string& kind) {
    std::ifstream in(KELVO_FIXTURE_DIR "/curve_reference.txt");
    std::vector<std::string> lines;
    // The space after the kind is part of the match, so a kind that merely begins with the same
    // letters is not taken. "point 1 2 3" comes back as "1 2 3".
    for (std::string line; std::getline(in, line);)
        if (line.rfind(kind + " ", 0) == 0)
            lines.push_back(line.substr(kind.size() + 1));
    return lines;
}

// A curve of `n` points at 100, 200, ... Hz.
CImpCurve LinearCurve(int n) {
    CImpCurve curve;
    // Count is written directly, without SetGrid, so the rate and FFT size keep what the
    // constructor gave them.
    curve.count = n;
    for (int i = 0; i < n; ++i) {
        curve.frequency[i] = 100.0f * (i + 1);
        curve.magnitude[i] = 10.0f;
        curve.phase[i] = 0.0f;
    }
    return curve;
}

}  // namespace

TEST(ImpCurveGrid, PointCountsAndLimits) {
    struct Case { float rate; int fft; float low, high; int count; float first, last; };
    // The expected counts are 48 times the number of octaves rounded up: 5 to 20000 Hz is 11.97
    // octaves, so 12 * 48 = 576, and 20 to 20000 Hz is 9.97 octaves, so 480. Limits of 0 and 0
    // stand for the rate's own band: at 44100 Hz and 32768 points its lower edge is 2 * 44100 /
    // 32768 = 2.69165 Hz.
    for (Case c : {Case{48000, 65536, 5, 20000, 576, 5.0f, 20000.0f},
                   Case{48000, 65536, 20, 20000, 480, 20.0f, 20000.0f},
                   Case{44100, 32768, 0, 0, 624, 2.6916504f, 20000.0f},
                   Case{48000, 32768, 30000, 10, 48 * 13, 2.9296875f, 21768.707f},  // high <= low: the rate's limits
                   Case{96000, 131072, 0, 0, 720, 1.4648438f, 43537.414f},
                   Case{48000, 32768, 1000, 1500, 48, 1000.0f, 1500.0f}}) {  // less than an octave: 48 points
        CImpCurve curve;
        curve.SetGrid(c.rate, c.fft, c.low, c.high);
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.fft << ", " << c.low << ".." << c.high);
        EXPECT_EQ(curve.count, c.count);
        EXPECT_NEAR(curve.frequency[0], c.first, c.first * 1e-6);
        EXPECT_NEAR(curve.frequency[curve.count - 1], c.last, c.last * 1e-5);
        // This catches only equal neighbours; the sweep over all rates below checks that the
        // points rise.
        for (int i = 1; i < curve.count; ++i)
            ASSERT_NE(curve.frequency[i], curve.frequency[i - 1]) << i;
        EXPECT_EQ(curve.sampleRate, c.rate);
        EXPECT_EQ(curve.fftSize, c.fft);
    }
}

// A cut-off that meets the band's own end leaves one frequency: no band, as cut-offs past
// the end leave none. 0.90703 of Nyquist is exactly 5, 10, 20 and 40 kHz at these rates.
TEST(ImpCurveGrid, BandOfNoWidthIsNoBand) {
    struct Case { float rate; int fft; float low, high; bool noBand; };
    // The last case of each kind marks the boundary: 19999 Hz leaves about one hertz below the 20
    // kHz edge, and a stop at 1.5 Hz lies just above two bins, 2 * 48000 / 65536 = 1.46484375 Hz,
    // so both still count as bands.
    for (Case c : {Case{11025, 32768, 5000, 6000, true}, Case{22050, 65536, 10000, 12000, true},
                   Case{44100, 65536, 20000, 22000, true}, Case{88200, 131072, 40000, 50000, true},
                   Case{48000, 65536, 0.5f, 1.46484375f, true},   // the stop frequency on the two bins
                   Case{44100, 65536, 19999, 22000, false}, Case{48000, 65536, 0.5f, 1.5f, false}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.fft << ", " << c.low << ".." << c.high);
        const ImpGridBand band = GridBandOf(c.rate, c.fft, c.low, c.high);
        EXPECT_EQ(band.cutOffsLeaveNoBand, c.noBand);
        if (c.noBand) {  // the rate's own band, as for cut-offs that leave none
            EXPECT_NEAR(band.lower, 2.0 * c.rate / c.fft, 1e-9);
            EXPECT_NEAR(band.upper, c.rate / 2 * 0.9070294784580499, 1e-6);
        }
    }
}

// Over every offered rate and FFT length, with cut-offs from the spin table, pairs a fraction
// of a hertz apart across the range, and cut-offs at, just inside and just past both ends of
// the band: the points rise strictly from the band's lower edge to its upper one.
TEST(ImpCurveGrid, PointsRiseStrictlyForEveryRateLengthAndCutOffs) {
    std::vector<std::pair<float, float>> cutOffs;
    const float table[] = {2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 15000, 20000, 40000, 50000};
    // The full product also yields pairs with low equal to or above high, which must still give a
    // usable grid.
    for (float low : table)
        for (float high : table)
            cutOffs.push_back({low, high});
    // Floats near 43000 lie 1/256 Hz apart, so adding 0.001 there rounds back to the same value
    // and the pair has no width at all.
    for (float f : {1.0f, 3.0f, 47.0f, 999.9f, 3000.0f, 9999.0f, 17000.0f, 21000.0f, 39000.0f, 43000.0f})
        for (float width : {0.001f, 0.01f, 0.1f, 0.5f, 0.999f})
            cutOffs.push_back({f, f + width});
    int grids = 0, narrowed = 0;
    for (int rateIndex = 0; rateIndex < 9; ++rateIndex)
        for (int sizeIndex = 0; sizeIndex < 3; ++sizeIndex) {
            const float rate = float(dunx::IndexToSampleRate(rateIndex));
            const int fft = dunx::IndexToFftSize(sizeIndex);
            const float top = float(rate / 2.0 * 0.9070294784580499), bottom = float(2.0 * rate / fft);
            std::vector<std::pair<float, float>> cases = cutOffs;
            for (float end : {top, bottom})
                for (float step : {-1.0f, 0.0f, 1.0f}) {
                    // One representable float below or above the edge. The edge itself is taken
                    // apart, because a target of 0 * 1e9 would make nextafter step downwards.
                    const float at = step == 0 ? end : std::nextafter(end, step * 1e9f);
                    cases.push_back({at, at + 0.25f});
                    cases.push_back({at - 0.25f, at});
                    cases.push_back({at, 1e6f});
                    cases.push_back({0.0f, at});
                }
            for (auto [low, high] : cases) {
                CImpCurve curve;
                curve.SetGrid(rate, fft, low, high);
                ++grids;
                const ImpGridBand band = GridBandOf(rate, fft, low, high);
                SCOPED_TRACE(testing::Message() << rate << " Hz, " << fft << ", " << low << ".." << high);
                ASSERT_GE(curve.count, 2);
                ASSERT_LE(curve.count, kImpCurveMaxPoints);
                // Adds one for a grid with fewer than 48 points, the least a band gets when enough
                // distinct floats fit in it.
                narrowed += curve.count < 48;
                // The edges are doubles and the points floats, so the edge is narrowed first;
                // otherwise an exact comparison would fail on rounding.
                EXPECT_EQ(curve.frequency[0], float(band.lower));
                EXPECT_LE(curve.frequency[curve.count - 1], float(band.upper));
                for (int i = 1; i < curve.count; ++i)
                    ASSERT_GT(curve.frequency[i], curve.frequency[i - 1]) << "point " << i << " of " << curve.count;
            }
        }
    // Each rate and length runs 256 table pairs, 50 narrow pairs and 24 edge pairs: 9 * 3 * 330 =
    // 8910 grids. The bound guards against a loop that silently runs short.
    EXPECT_GT(grids, 7000);
    EXPECT_GT(narrowed, 0);  // the sweep reaches bands that hold fewer floats than 48 points
}

TEST(ImpCurveGrid, NewCurveIsTheDefaultGridAtZero) {
    CImpCurve curve;
    EXPECT_EQ(curve.count, 576);
    EXPECT_FLOAT_EQ(curve.frequency[0], 5.0f);
    // 576 points make 575 intervals, so 48 steps cover 48/575 of 11.97 octaves, a ratio of about
    // 1.9985 rather than exactly 2.
    EXPECT_NEAR(curve.frequency[575], 20000.0f, 0.05f);
    EXPECT_EQ(curve.cursor, 0);
    EXPECT_EQ(curve.MaxMagnitude(), 0.0f);
    // 48 points per octave: each point lies a 48th of an octave above the one before.
    EXPECT_NEAR(curve.frequency[48] / curve.frequency[0], std::pow(20000.0 / 5.0, 48.0 / 575), 1e-5);
}

TEST(ImpCurveAppend, The999thPointIsTheLast) {
    CImpCurve curve;
    curve.count = 0;
    for (int i = 0; i < 999; ++i)
        ASSERT_EQ(curve.Append(float(i + 1), 1.0f, 0.0f), 1) << i;
    // Append reports 1 for a stored point and 0 for a refused one; a refusal must leave count and
    // the last point as they were.
    EXPECT_EQ(curve.Append(2000.0f, 1.0f, 0.0f), 0);
    EXPECT_EQ(curve.count, 999);
    EXPECT_EQ(curve.frequency[998], 999.0f);
}

TEST(ImpCurveCopy, CopiesAllButPointsPerOctave) {
    CImpCurve a = LinearCurve(5), b;
    a.cursor = 3;
    a.fftSize = 131072;
    a.sampleRate = 96000;
    // Source and target differ here on purpose: if the copy took this field over, the target would
    // end at 24 instead of its own 48.
    a.pointsPerOctave = 24;
    a.magnitude[2] = 7.5f;
    b.pointsPerOctave = 48;
    b.CopyFrom(a);
    EXPECT_EQ(b.count, 5);
    EXPECT_EQ(b.cursor, 3);
    EXPECT_EQ(b.fftSize, 131072);
    EXPECT_EQ(b.sampleRate, 96000.0f);
    EXPECT_EQ(b.magnitude[2], 7.5f);
    EXPECT_EQ(b.pointsPerOctave, 48);
}

TEST(ImpCurveMagnitudes, LargestAndSmallestOfThePointsInUse) {
    CImpCurve curve = LinearCurve(4);
    curve.magnitude[1] = 30.0f;
    curve.magnitude[3] = 3.0f;
    curve.magnitude[4] = 1000.0f;  // beyond the count
    EXPECT_EQ(curve.MaxMagnitude(), 30.0f);
    EXPECT_EQ(curve.MinMagnitude(), 3.0f);
    // The old values are still in the arrays, so a result of 0 shows that the search goes by count
    // and has a defined answer for no points.
    curve.count = 0;
    EXPECT_EQ(curve.MaxMagnitude(), 0.0f);
    EXPECT_EQ(curve.MinMagnitude(), 0.0f);
}

TEST(ImpCurveCursor, StepsStayInsideTheCurve) {
    struct Case { int start; int left; int right; int expected; };
    // Left is applied before right. 2 - 5 stops at 0, and 8 + 5 stops at 9, the last index of ten
    // points.
    for (Case c : {Case{5, 3, 0, 2}, Case{2, 5, 0, 0}, Case{2, 0, 3, 5}, Case{8, 0, 5, 9}, Case{4, -2, -2, 4}}) {
        CImpCurve curve = LinearCurve(10);
        curve.cursor = c.start;
        curve.CursorLeft(c.left);
        curve.CursorRight(c.right);
        EXPECT_EQ(curve.cursor, c.expected) << c.start << " -" << c.left << " +" << c.right;
    }
}

TEST(ImpCurveCursor, AtFrequencyTakesTheNearerPoint) {
    struct Case { float f; int expected; };
    // Points at 100, 200, ..., 500 Hz.
    for (Case c : {Case{50, 0}, Case{100, 0}, Case{140, 0}, Case{150, 1}, Case{160, 1}, Case{349.9f, 2},
                   Case{350, 3}, Case{460, 4}, Case{500, 4}, Case{9000, 4}}) {
        CImpCurve curve = LinearCurve(5);
        EXPECT_EQ(curve.SetCursorAtFrequency(c.f), c.expected) << c.f;
        EXPECT_EQ(curve.cursor, c.expected) << c.f;
    }
    CImpCurve empty = LinearCurve(5);
    empty.cursor = 3;
    empty.count = 0;
    // With no point to choose, -1 is returned and the old cursor is kept.
    EXPECT_EQ(empty.SetCursorAtFrequency(100), -1);
    EXPECT_EQ(empty.cursor, 3);
}

TEST(ImpCurveResonance, LargestRealPartBelowTwentyDegrees) {
    CImpCurve curve = LinearCurve(8);
    //                    0     1     2     3     4     5     6     7
    const float mag[] = {6.0f, 9.0f, 40.0f, 30.0f, 30.0f, 8.0f, 12.0f, 99.0f};
    const float ph[] = {0.0f, 30.0f, 25.0f, 0.0f, 0.0f, -5.0f, 60.0f, 0.0f};
    for (int i = 0; i < 8; ++i) {
        curve.magnitude[i] = mag[i];
        curve.phase[i] = ph[i];
    }
    // The indices start at -1, so an output the search never wrote cannot pass for a result.
    int index = -1, minimumIndex = -1;
    float magnitude = 0, minimum = 0;
    curve.FindResonanceAndMinimum(index, magnitude, minimumIndex, minimum);
    // Point 2 is larger but its phase is 25 degrees; of the equal points 3 and 4 the first
    // counts; the last point never does.
    EXPECT_EQ(index, 3);
    EXPECT_EQ(magnitude, 30.0f);
    // Point 0 is smaller still at 6.0 but lies before the resonance; the minimum expected is the
    // one that follows it.
    EXPECT_EQ(minimumIndex, 5);
    EXPECT_EQ(minimum, 8.0f);
}

TEST(AkimaInterpolate, MatchesScipy) {
    const auto lines = ReferenceLines("akima");
    // Without this a missing or empty fixture would skip the loop and the test would pass having
    // checked nothing.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        std::istringstream in(line);
        // A line holds the sample count, that many samples, the first abscissa, the spacing, the
        // position asked for and the expected value.
        int n;
        in >> n;
        std::vector<float> values(n);
        for (float& v : values)
            in >> v;
        double x0, dx, x, expected;
        in >> x0 >> dx >> x >> expected;
        EXPECT_NEAR(AkimaInterpolate(n, x0, dx, values.data(), x), expected, 2e-6 + 1e-6 * std::fabs(expected)) << line;
    }
}

TEST(ImpCurveReduceToGrid, MatchesTheNumpyReference) {
    const auto header = ReferenceLines("grid");
    const auto points = ReferenceLines("point");
    ASSERT_EQ(header.size(), 1u);
    std::istringstream head(header[0]);
    double rate;
    int fft, count;
    head >> rate >> fft >> count;

    std::vector<float> mag(fft / 2), phase(fft / 2);
    for (int b = 0; b < fft / 2; ++b) {
        const double f = b * rate / fft;
        // A peak of 30 on a base of 6, centred on 60 Hz: at 72 Hz the term under it is 1 + 1, so
        // the peak halves to 15 and the magnitude is about 21.04. The fixture's numbers hold only
        // for this same formula.
        mag[b] = static_cast<float>(6.0 + 30.0 / (1 + std::pow((f - 60.0) / 12.0, 2)) + 0.0005 * f);
        phase[b] = static_cast<float>(80.0 * std::sin(f / 300.0) * std::exp(-f / 8000.0));
    }
    CImpCurve curve;
    // SetGrid has to come first: ReduceToGrid receives bare pointers, so the bin spacing and the
    // points to fill can come only from the curve.
    curve.SetGrid(static_cast<float>(rate), fft, 0, 0);
    curve.ReduceToGrid(mag.data(), phase.data());
    ASSERT_EQ(curve.count, count);
    // Both sizes are asserted before the loop, which indexes the reference lines by curve point.
    ASSERT_EQ(points.size(), static_cast<std::size_t>(count));
    int averaged = 0;
    for (int e = 0; e < count; ++e) {
        std::istringstream in(points[e]);
        double f, m, p;
        in >> f >> m >> p;
        ASSERT_FLOAT_EQ(curve.frequency[e], static_cast<float>(f)) << e;
        // The tolerance is relative above 1 and absolute below it, so small magnitudes are not
        // held to an impossible precision.
        EXPECT_NEAR(curve.magnitude[e], m, 1e-4 * std::max(1.0, m)) << "point " << e << " at " << f << " Hz";
        EXPECT_NEAR(curve.phase[e], p, 1e-3) << "point " << e << " at " << f << " Hz";
        averaged += curve.frequency[e] > 1000;
    }
    EXPECT_GT(averaged, 100);  // the band-mean road was taken as well as the interpolation
}
