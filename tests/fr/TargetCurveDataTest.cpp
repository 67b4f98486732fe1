// Filter targets against scipy.signal.freqs of butter, bessel(norm='phase'), squared
// Butterworth and the variable-Q second-order sections (fixtures/make_fr_reference.py; the
// table's coefficients are rounded, so 0.02 dB and 0.2 degrees), and the grid, resonance and
// band cases worked by hand.
#include "fr/TargetCurveData.h"

#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Subtracts the nearest whole number of turns, so the result lies within -180 to 180 degrees and
// two angles either side of the wrap compare as close. For 179 and -179 the raw difference is 358,
// which rounds to one turn and leaves -2.
double PhaseDifference(double a, double b) {
    double d = a - b;
    return d - 360 * std::round(d / 360);
}

}  // namespace

// Reads the table as blocks: a header line starting with the word target, carrying the filter
// settings and a point count, then that many lines of frequency, magnitude and phase.
TEST(TargetFilters, MatchScipyPrototypes) {
    std::ifstream in(KELVO_FIXTURE_DIR "/target_reference.txt");
    ASSERT_TRUE(in);
    std::string line;
    int blocks = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        // A blank line leaves the word empty, so it is skipped here along with lines that start
        // with another word.
        if (word != "target")
            continue;
        CTargetCurveData target;
        int count = 0;
        words >> target.FilterKind >> target.BandType >> target.LowerCrossover >> target.UpperCrossover >> target.Q >>
            count;
        // The reference level is added to the magnitudes, so zero leaves the filter's own gain in
        // dB, which is what the table holds.
        target.ReferenceLevel = 0;
        std::vector<float> freq;
        std::vector<double> magnitude, phase;
        // Takes the points from the same stream as the outer loop, which therefore resumes at the
        // line after the block.
        for (int i = 0; i < count && std::getline(in, line); ++i) {
            std::istringstream point(line);
            double f, m, p;
            point >> f >> m >> p;
            freq.push_back(static_cast<float>(f));
            magnitude.push_back(m);
            phase.push_back(p);
        }
        target.GenerateFilterResponseAt(freq.data(), count);
        static const char* const bandNames[] = {" low-pass", " high-pass", " band-pass", " resonance"};
        const std::string name = FilterKindText(target.FilterKind) + std::string(bandNames[target.BandType]);
        for (int i = 0; i < count; ++i) {
            if (magnitude[i] < -150)
                continue;  // far in the stop band only the table's rounding speaks
            ASSERT_NEAR(target.Magnitude[i], magnitude[i], 0.02) << name << " at " << freq[i];
            ASSERT_NEAR(PhaseDifference(target.Phase[i], phase[i]), 0, 0.2) << name << " at " << freq[i];
        }
        ++blocks;
    }
    // Without this count an empty or shortened table would pass, as no comparison would have run.
    EXPECT_EQ(blocks, 32);
}

TEST(TargetFilters, WorkedCases) {
    struct Case {
        const char* name;
        int kind, band;
        float lower, upper, q, at;
        double magnitude, phase;
    };
    // The centre of a band is the geometric mean of its crossovers: the root of 100 times 1000 is
    // about 316.23 Hz.
    const double centre = std::sqrt(100.0 * 1000.0);
    const Case cases[] = {
        {"Linkwitz II low-pass at its corner", 4, 0, 500, 1000, 1, 1000, -6.0206, -90},
        {"Butterworth II low-pass at its corner", 2, 0, 500, 1000, 1, 1000, -3.0103, -90},
        {"Butterworth I high-pass at its corner", 0, 1, 100, 1000, 1, 100, -3.0103, 45},
        {"variable Q resonance, High+Low, Q 0.5", 1, 3, 100, 1000, 0.5f, static_cast<float>(centre), 0, 0},
        {"variable Q band-pass at the centre", 1, 2, 100, 1000, 1, static_cast<float>(centre), 0, 0},
        {"Butterworth II band-pass at the centre", 2, 2, 100, 1000, 1, static_cast<float>(centre), 0, 0},
        {"nothing chosen: flat", -1, 0, 500, 1000, 1, 1000, 0, 0},
    };
    for (const Case& c : cases) {
        CTargetCurveData target;
        target.FilterKind = c.kind;
        target.BandType = c.band;
        target.LowerCrossover = c.lower;
        target.UpperCrossover = c.upper;
        target.Q = c.q;
        target.ReferenceLevel = 80;
        target.GenerateFilterResponseAt(&c.at, 1);
        // Half power is -3.0103 dB and half amplitude -6.0206 dB, so the Linkwitz corner is
        // expected at 80 - 6.0206 = 73.9794.
        EXPECT_NEAR(target.Magnitude[0], 80 + c.magnitude, 0.001) << c.name;
        EXPECT_NEAR(target.Phase[0], c.phase, 0.01) << c.name;
    }
    EXPECT_NEAR(centre, 316.2, 0.05);
}

TEST(TargetFilters, LogarithmicGrid) {
    struct Case { float f1, f2; int points; };
    // The first two ranges differ by one hertz at the top, yet the step from 999 to 1000 doubles
    // the grid from 90 to 180 points.
    for (const Case c : {Case{100, 999, 90}, Case{100, 1000, 180}, Case{10, 9999, 360}, Case{1, 50000, 720}}) {
        CTargetCurveData target;
        target.GenerateFilterResponse(c.f1, c.f2);
        ASSERT_EQ(static_cast<int>(target.Freq.size()), c.points) << c.f1 << ".." << c.f2;
        EXPECT_EQ(target.Freq[0], c.f1);
        // The start must be exact, while the end may be off by one part in ten thousand, or 5 Hz
        // at 50000.
        EXPECT_NEAR(target.Freq.back(), c.f2, c.f2 * 1e-4);
    }
}

TEST(TargetFilters, BadBandTypeShowsItsMessage) {
    RecordingMessages messages;
    CTargetCurveData target;
    // Valid band types run from 0 to 3, so 4 is the first one outside. The call still has to fill
    // its output, with the bare reference level.
    target.BandType = 4;
    target.ReferenceLevel = 5;
    const float f = 100;
    target.GenerateFilterResponseAt(&f, 1);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Error: Bad filter selection"});
    EXPECT_EQ(target.Magnitude[0], 5.0f);
}

// Covers the four quadrants, both axes and the origin. The angle keeps the signs of both parts, so
// (-1, -1) gives -135 and not 45, a zero real part gives plus or minus 90, and (0, 0) gives 0.
TEST(TargetFilters, PhaseAngleQuadrants) {
    struct Case { float re, im, degrees; };
    for (const Case c : {Case{1, 1, 45}, Case{-1, 1, 135}, Case{-1, -1, -135}, Case{1, -1, -45}, Case{0, 2, 90},
                         Case{0, -2, -90}, Case{0, 0, 0}, Case{3, 0, 0}, Case{-3, 0, 180}})
        EXPECT_NEAR(PhaseAngleDeg(c.re, c.im), c.degrees, 1e-3) << c.re << ", " << c.im;
}
