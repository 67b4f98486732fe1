// The energy-time curve: the envelope against analytic results (a unit impulse, a decaying
// tone), its floors, transform lengths, the overlay, the exports and the graph's numbers.
#include "ir/EtcCurve.h"
#include "dsp/MathConstants.h"

#include "core/SampleBuffers.h"

#include "ExportTestSupport.h"
#include "GraphModelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {


std::vector<float> Envelope(const std::vector<float>& x, int type, int rate = 48000) {
    std::vector<float> e(x.size(), 99.0f);
    ComputeEtc(x.data(), e.data(), static_cast<int>(x.size()), type, rate);
    return e;
}

std::vector<float> Impulse(int count, int at) {
    std::vector<float> x(static_cast<std::size_t>(count), 0.0f);
    x[static_cast<std::size_t>(at)] = 1.0f;
    return x;
}

}  // namespace

// The analytic signal of a unit impulse at sample p over N samples, with the DC and
// half-rate bins removed: real part 1 - 2/N at p, -2/N at even distances, 0 at odd ones;
// Hilbert part (2/N) cot(pi m / N) at odd distances m, 0 at even ones.
TEST(EtcCurve, UniformEnvelopeOfAnImpulseIsTheDiscreteAnalyticSignal) {
    const int n = 4096;
    const std::vector<float> e = Envelope(Impulse(n, 100), kEtcUniform);
    const double top = 20 * std::log10(1.0 - 2.0 / n);
    for (int m : {-99, -7, -3, -2, -1, 0, 1, 2, 3, 6, 7, 1001, 3995}) {
        double expected = 0;
        if (m != 0)
            expected = (m % 2 != 0 ? 20 * std::log10(std::fabs(2.0 / n / std::tan(kPi * m / n))) : 20 * std::log10(2.0 / n)) - top;
        EXPECT_NEAR(e[static_cast<std::size_t>(100 + m)], expected, 0.02) << "distance " << m;
    }
}

TEST(EtcCurve, ImpulseEnvelopePeaksAtTheImpulseForEveryWindow) {
    struct Case { int type; int halfWidth; }; // samples over which it must fall away on both sides
    for (Case c : {Case{kEtcUniform, 1}, Case{kEtcHalfHann, 3}, Case{kEtcSpeech, 3}, Case{kEtcCausal, 1}}) {
        const std::vector<float> e = Envelope(Impulse(4096, 100), c.type);
        ASSERT_EQ(e.size(), 4096u);
        EXPECT_EQ(e[100], 0.0f) << c.type;
        for (std::size_t i = 0; i < e.size(); ++i) {
            if (i != 100) {
                ASSERT_LT(e[i], 0.0f) << "type " << c.type << " sample " << i;
            }
        }
        for (int k = 1; k <= c.halfWidth; ++k) {
            EXPECT_LT(e[static_cast<std::size_t>(100 + k)], e[static_cast<std::size_t>(100 + k - 1)]) << c.type << " +" << k;
            EXPECT_LT(e[static_cast<std::size_t>(100 - k)], e[static_cast<std::size_t>(100 - k + 1)]) << c.type << " -" << k;
        }
        // Real part even and Hilbert part odd about the impulse: the envelope is symmetric.
        if (c.type != kEtcCausal) {
            for (int k = 1; k < 60; ++k)
                EXPECT_NEAR(e[static_cast<std::size_t>(100 + k)], e[static_cast<std::size_t>(100 - k)], 0.05) << c.type << " " << k;
        }
    }
}

// The 61-tap transformer's taps are (2 / (pi k)) (0.54 + 0.46 cos(pi k / 30)) at odd k:
// next to the impulse only the Hilbert part is left; at even distances nothing, down to
// the -240 dB floor.
TEST(EtcCurve, CausalEnvelopeOfAnImpulseIsTheTransformerTaps) {
    const std::vector<float> e = Envelope(Impulse(4096, 100), kEtcCausal);
    auto tap = [](int k) { return 2.0 / (kPi * k) * (0.54 + 0.46 * std::cos(kPi * k / 30)); };
    for (int k : {1, 3, 29}) {
        EXPECT_NEAR(e[static_cast<std::size_t>(100 + k)], 20 * std::log10(tap(k)), 0.01) << k;
        EXPECT_NEAR(e[static_cast<std::size_t>(100 - k)], 20 * std::log10(tap(k)), 0.01) << -k;
    }
    EXPECT_FLOAT_EQ(e[102], -240.0f);
    EXPECT_FLOAT_EQ(e[100 + 31], -240.0f); // beyond the 30 taps on each side
}

// The envelope of exp(-i / tau) sin(w i) is exp(-i / tau): a straight line in dB falling
// 20 log10(e) / tau dB per sample.
TEST(EtcCurve, DecayingToneGivesAStraightLineWithTheAnalyticSlope) {
    const int n = 3000; // padded to 4096 for the transform
    const double tau = 600;
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = static_cast<float>(std::exp(-i / tau) * std::sin(2 * kPi * 6000.0 * i / 48000.0));
    const double slope = -20 * std::log10(std::exp(1.0)) / tau;
    for (int type : {kEtcUniform, kEtcHalfHann, kEtcCausal}) {
        const std::vector<float> e = Envelope(x, type);
        ASSERT_EQ(e.size(), static_cast<std::size_t>(n));
        // Least-squares line over the middle of the record, away from both ends.
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        const int from = 200, to = 2400;
        for (int i = from; i < to; ++i) {
            sx += i;
            sy += e[static_cast<std::size_t>(i)];
            sxx += static_cast<double>(i) * i;
            sxy += i * static_cast<double>(e[static_cast<std::size_t>(i)]);
        }
        const double count = to - from;
        const double fitted = (count * sxy - sx * sy) / (count * sxx - sx * sx);
        const double intercept = (sy - fitted * sx) / count;
        EXPECT_NEAR(fitted, slope, std::fabs(slope) * 0.01) << "type " << type;
        double worst = 0;
        for (int i = from; i < to; ++i)
            worst = std::max(worst, std::fabs(e[static_cast<std::size_t>(i)] - (intercept + fitted * i)));
        EXPECT_LT(worst, 0.2) << "type " << type;
    }
}

// Two whole-bin tones k1 and k2 give an analytic signal a1 e^(j w1 i) + a2 e^(j w2 i) with
// a1, a2 the window's weights of their bins: its envelope swings from a1 + a2 (0 dB, at
// sample 0) down to |a2 - a1| where the phases oppose, at N / (2 (k2 - k1)) = 8 here. The
// half-Hann weight is 0.5 + 0.5 cos(pi k / (N/2 - 1)); the speech window fades the bins
// below 300 Hz (bin 25 at 48 kHz and N = 4096) in with 0.5 - 0.5 cos(pi k / 25).
TEST(EtcCurve, WindowWeightsOfTwoTones) {
    const int n = 4096, k1 = 5, k2 = 261;
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(2 * kPi * k1 * i / n) + std::sin(2 * kPi * k2 * i / n));
    auto halfHann = [](int k) { return 0.5 + 0.5 * std::cos(kPi * k / 2047); };
    struct Case { int type; double a1, a2; };
    for (Case c : {Case{kEtcHalfHann, halfHann(k1), halfHann(k2)},
                   Case{kEtcSpeech, halfHann(k1) * (0.5 - 0.5 * std::cos(kPi * k1 / 25)), halfHann(k2)}}) {
        const std::vector<float> e = Envelope(x, c.type);
        EXPECT_NEAR(e[0], 0.0, 0.01) << c.type;
        EXPECT_NEAR(e[8], 20 * std::log10(std::fabs(c.a2 - c.a1) / (c.a2 + c.a1)), 0.05) << c.type;
    }
}

TEST(EtcCurve, SilenceIsZeroDecibelsEverywhere) {
    for (int type : {kEtcUniform, kEtcHalfHann, kEtcSpeech, kEtcCausal}) {
        const std::vector<float> e = Envelope(std::vector<float>(1000, 0.0f), type);
        for (float v : e)
            ASSERT_EQ(v, 0.0f) << type;
    }
}

TEST(EtcCurve, TransformLengthAndSpeechCutoff) {
    struct Length { int n, transform; };
    for (Length c : {Length{3000, 4096}, Length{4096, 4096}, Length{4097, 8192}, Length{524288, 524288},
                     Length{600000, 524288}, Length{1, 2}})
        EXPECT_EQ(EtcTransformLength(c.n), c.transform) << c.n;
    // 300 Hz lies in bin 300 / (44100 / 65536) = 445.8.
    EXPECT_EQ(EtcSpeechCutoffBin(44100, 65536), 445);
    EXPECT_EQ(EtcSpeechCutoffBin(48000, 4096), 25);
}

// The work buffers are the capture buffers when they exist, whatever they held before; the
// result is the same as with buffers of its own.
TEST(EtcCurve, CaptureBuffersGiveTheSameEnvelope) {
    std::vector<float> x(5000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(std::exp(-static_cast<double>(i) / 300.0) * std::cos(0.3 * static_cast<double>(i)));
    const bool had = GlobalBuffersAllocated();
    if (had)
        FreeGlobalBuffers();
    const std::vector<float> own = Envelope(x, kEtcSpeech);
    ASSERT_TRUE(AllocGlobalBuffers());
    std::fill(GetLeftCaptureBuffer(), GetLeftCaptureBuffer() + 2 * kRecordHalfSamples, 7.0f);
    std::fill(GetRightCaptureBuffer(), GetRightCaptureBuffer() + 2 * kRecordHalfSamples, -7.0f);
    const std::vector<float> shared = Envelope(x, kEtcSpeech);
    EXPECT_EQ(own, shared);
    if (!had)
        FreeGlobalBuffers();
}

TEST(EtcCurve, ExportTextLayout) {
    const float e[] = {0.0f, -3.5f, -120.25f};
    const std::vector<std::string> expected = {
        "NumSamples = 3",          "SamplingRate = 48000 Hz", "Time(s)         Envelope(dB)",
        "0.000000E+00\t    0.00", "2.083333E-05\t   -3.50", "4.166667E-05\t -120.25",
    };
    EXPECT_EQ(EtcExportLines(e, 3, 48000, false), expected);
}

TEST(EtcCurve, CsvExportFollowsTheDecimalSeparator) {
    const float e[] = {0.0f, -3.5f};
    struct Case { int separator; const char* file; };
    for (Case c : {Case{'.', "NumSamples, 2\r\nSamplingRate(Hz), 48000\r\nTime(s), Envelope(dB)\r\n"
                             "0.000000E+00,     0.00\r\n2.083333E-05,    -3.50\r\n"},
                   Case{',', "NumSamples; 2\r\nSamplingRate(Hz); 48000\r\nTime(s); Envelope(dB)\r\n"
                             "0,000000E+00;     0,00\r\n2,083333E-05;    -3,50\r\n"}}) {
        EXPECT_EQ(WrittenExport(EtcExportLines(e, 2, 48000, true), true, c.separator), c.file) << static_cast<char>(c.separator);
    }
}

TEST(EtcCurve, ExportHasALineForEverySampleOfAnUnpaddedRecord) {
    std::vector<float> x(3000, 0.0f);
    x[10] = 1;
    EtcGraphModel m;
    m.SetRecord(x.data(), 3000, 44100, 1, kEtcHalfHann, 16, 1);
    ASSERT_EQ(m.Envelope().size(), 3000u);
    EXPECT_EQ(EtcExportLines(m.Envelope().data(), 3000, 44100, false).size(), 3003u);
    EXPECT_EQ(EtcExportLines(m.Envelope().data(), 3000, 44100, true).size(), 3003u);
}

TEST(EtcOverlay, DrawnOnlyOverARecordOfItsSamplingRate) {
    const std::vector<float> x = Impulse(4096, 100);
    EtcGraphModel at48;
    at48.SetRecord(x.data(), 4096, 48000, 1, kEtcUniform, 1, 1);
    EtcOverlay::Assign(at48.Envelope().data(), 4096, 48000);
    ASSERT_EQ(EtcOverlay::Count(), 4096);

    EtcGraphModel at44;
    at44.SetRecord(x.data(), 4096, 44100, 1, kEtcUniform, 1, 1);
    LayOut(at44, 500, 300);
    at44.FitView();
    std::vector<IntPoint> points;
    EXPECT_FALSE(at44.OverlayDrawable());
    at44.BuildOverlayCurve(points);
    EXPECT_TRUE(points.empty());

    EtcGraphModel next48; // a later window over another record of the overlay's rate
    const std::vector<float> other = Impulse(2048, 30);
    next48.SetRecord(other.data(), 2048, 48000, 1, kEtcUniform, 1, 1);
    LayOut(next48, 500, 300);
    next48.FitView();
    EXPECT_TRUE(next48.OverlayDrawable());
    next48.BuildOverlayCurve(points);
    ASSERT_EQ(points.size(), 500u);
    EXPECT_EQ(points[100].y, 0); // the overlay's own impulse at its 0 dB

    EtcOverlay::Free();
    EXPECT_EQ(EtcOverlay::Count(), 0);
    EXPECT_FALSE(next48.OverlayDrawable());
}

// Each column shows the largest value of its samples: 4 samples a column here.
TEST(EtcGraphModel, ColumnsShowTheLargestValueOfTheirSamples) {
    const int n = 4096;
    const std::vector<float> x = Impulse(n, 100);
    EtcGraphModel m;
    m.SetRecord(x.data(), n, 48000, 1, kEtcUniform, 4, 1);
    LayOut(m, 500, 350);
    m.FitView();
    EXPECT_EQ(m.SamplesPerPixel(), 4);
    std::vector<IntPoint> points;
    m.BuildEnvelopeCurve(points);
    ASSERT_EQ(points.size(), 500u);
    EXPECT_EQ(points[25].y, 0); // samples 100 .. 103 hold the impulse
    // Samples 0 .. 3 lie 100 .. 97 before it; the loudest are the odd distances 99 and 97,
    // the Hilbert part (2/N) cot(pi m / N) over 1 - 2/N.
    const double db97 = 20 * std::log10(2.0 / n / std::tan(kPi * 97 / n)) - 20 * std::log10(1.0 - 2.0 / n);
    EXPECT_NEAR(points[0].y, -db97 / 70 * 350, 1.0);
    for (std::size_t i = 1; i < points.size(); ++i)
        EXPECT_EQ(points[i].x, static_cast<int>(i) * 1);
    // Below the 70 dB range the curve lies on the bottom edge.
    m.SetRangeDb(10);
    m.BuildEnvelopeCurve(points);
    EXPECT_EQ(points[0].y, 350);
    EXPECT_EQ(points[25].y, 0);
}

// A record holding NaN or an infinity has no envelope to speak of; the curve still lies
// inside the plot (a level that is NaN on the bottom edge with the lowest levels).
TEST(EtcGraphModel, NonFiniteRecordsAreDrawnInsideThePlot) {
    for (float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f}) {
        std::vector<float> x = Impulse(4096, 100);
        x[200] = value;
        EtcGraphModel m;
        m.SetRecord(x.data(), 4096, 48000, 1, kEtcUniform, 1, 1);
        LayOut(m, 500, 350);
        m.FitView();
        for (int spp : {1, 8}) {
            m.SetZoom(1, spp);
            std::vector<IntPoint> points;
            m.BuildEnvelopeCurve(points);
            ASSERT_FALSE(points.empty());
            for (const IntPoint& p : points)
                EXPECT_TRUE(p.y >= 0 && p.y <= 350) << value << " spp " << spp << ": " << p.y;
        }
    }
}

TEST(EtcGraphModel, ZoomStartsFromTheStoredValues) {
    struct Case { int storedSpp, storedPps, spp, pps; };
    const std::vector<float> x = Impulse(65536, 300);
    for (Case c : {Case{16, 1, 16, 1}, Case{16, 4, 16, 1}, Case{0, 4, 1, 4}, Case{1, 2, 1, 2}, Case{-5, 8, 1, 8}}) {
        EtcGraphModel m;
        m.SetRecord(x.data(), 65536, 48000, 1, kEtcHalfHann, c.storedSpp, c.storedPps);
        LayOut(m, 500, 300);
        m.FitView();
        EXPECT_EQ(m.SamplesPerPixel(), c.spp) << c.storedSpp << " " << c.storedPps;
        EXPECT_EQ(m.PixelsPerSample(), c.pps) << c.storedSpp << " " << c.storedPps;
        EXPECT_EQ(m.FirstSample(), 0);
        EXPECT_EQ(m.Cursor(), 0);
    }
}

TEST(EtcGraphModel, TitleAxisAndReadouts) {
    const std::vector<float> x = Impulse(48000, 0);
    EtcGraphModel m;
    m.SetRecord(x.data(), 48000, 48000, 0, kEtcHalfHann, 1, 1);
    EXPECT_EQ(m.TitleText(), "Normalized envelope (dB)");
    m.SetRecord(x.data(), 48000, 48000, 1, kEtcHalfHann, 1, 1);
    EXPECT_EQ(m.TitleText(), "Impulse response envelope (dB)");
    LayOut(m, 500, 300);
    m.FitView();

    std::vector<std::string> labels;
    for (const AxisTick& t : m.YAxisTicks())
        labels.push_back(t.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"0", "-10", "-20", "-30", "-40", "-50", "-60", "-70"}));
    EXPECT_EQ(m.YAxisTicks().back().pixel, m.Plot().bottom);

    EXPECT_EQ(m.CursorReadout(), "Cursor:   0.000 dB,    0.000 ms  (0) ");
    EXPECT_EQ(m.GateReadout(), "");
    m.SetMarker(480);
    struct Case { bool metres; const char* text; };
    for (Case c : {Case{false, "      Gate:   10.000 ms  (480) "}, Case{true, "  Gate: 10.000ms (343.80 cm@344m/s)"}}) {
        m.SetGateInMetres(c.metres, 343.8);
        EXPECT_EQ(m.GateReadout(), c.text);
    }
}

TEST(EtcGraphModel, HomePutsCursorOrMarkerOnSample300) {
    const std::vector<float> x = Impulse(4096, 500);
    EtcGraphModel m;
    m.SetRecord(x.data(), 4096, 48000, 1, kEtcHalfHann, 1, 1);
    EXPECT_TRUE(m.OnHomeKey(false));
    EXPECT_EQ(m.Cursor(), 300);
    EXPECT_FALSE(m.HasMarker());
    EXPECT_TRUE(m.OnHomeKey(true));
    EXPECT_EQ(m.Marker(), 300);
}

// A change of window recomputes the envelope; the marker stays, the cursor starts at 0.
TEST(EtcGraphModel, ANewWindowKeepsTheMarker) {
    const std::vector<float> x = Impulse(4096, 500);
    EtcGraphModel m;
    m.SetRecord(x.data(), 4096, 48000, 1, kEtcUniform, 1, 1);
    const float uniformNext = m.Envelope()[501];
    m.SetCursor(400);
    m.SetMarker(700);
    m.SetRecord(x.data(), 4096, 48000, 1, kEtcHalfHann, 1, 1);
    EXPECT_EQ(m.Marker(), 700);
    EXPECT_EQ(m.Cursor(), 0);
    EXPECT_NE(m.Envelope()[501], uniformNext);
}
