// fr/TargetCurveData.cpp — filter targets from their normalised polynomials, and target
// text files.
#include "fr/TargetCurveData.h"
#include "dsp/MathConstants.h"

#include "core/ViewSettingsRecords.h"
#include "core/FrTextReader.h"
#include "platform/UserMessages.h"

#include <cmath>
#include <cstdio>

namespace {


// Fills a target curve's frequency, magnitude and phase arrays, either from a filter formula or
// from a text file. For a filter, TakeSettings comes first, then GenerateFilterResponse lays out
// the frequencies and GenerateFilterResponseAt evaluates the polynomial from GetFilterPolynomial
// at each of them. Either route replaces the earlier curve, and a failed load leaves it empty.
// FilterKind indexes both these texts and the coefficient table, so the two must keep the same
// order.
const char* const kKindTexts[kFilterKindCount] = {
    "01. Butterworth - I order",  "02. Variable Q - II order",   "03. Butterworth - II order",
    "04. Bessel - II order",      "05. Linkwitz - II order",     "06. Butterworth - III order",
    "07. Bessel - III order",     "08. Butterworth - IV order",  "09. Bessel - IV order",
    "10. Linkwitz - IV order",    "11. Butterworth - V order",   "12. Bessel - V order",
    "13. Butterworth - VI order", "14. Bessel- VI order",        "15. Linkwitz - VI order",
};

// The loss of D(j Omega) in dB and its real and imaginary parts.
struct PolynomialValue {
    double re;
    double im;
};
// D(s) is 1 + a[0] s + ... + a[5] s^6 with s = jw, so even powers land in the real part and odd
// ones in the imaginary part, with alternating signs. For a second-order Butterworth at w = 1 this
// gives re = 0 and im = 1.414, a loss of 3.01 dB.
PolynomialValue Evaluate(const double a[6], double w) {
    const double w2 = w * w;
    const double w3 = w2 * w;
    const double w4 = w2 * w2;
    return {1 - a[1] * w2 + a[3] * w4 - a[5] * w4 * w2, a[0] * w - a[2] * w3 + a[4] * w4 * w};
}
// Ten times the logarithm of the squared magnitude equals twenty times that of the magnitude,
// without a square root.
double LossDb(const PolynomialValue& v) { return 10 * std::log10(v.re * v.re + v.im * v.im); }

}  // namespace

const char* FilterKindText(int kind) { return kind >= 0 && kind < kFilterKindCount ? kKindTexts[kind] : ""; }

float PhaseAngleDeg(float re, float im) {
    if (re == 0)
        return im > 0 ? 90.0f : im < 0 ? -90.0f : 0.0f;
    if (im == 0)
        return re > 0 ? 0.0f : 180.0f;
    // The arctangent alone covers only -90 to 90 degrees, so a negative real part needs half a
    // turn more. For re = -1 and im = 1 it gives -45, corrected to 135; for im = -1 it gives 45,
    // corrected to -135.
    float angle = std::atan(im / re) * 57.2958f;
    if (re < 0)
        angle += im > 0 ? 180.0f : -180.0f;
    return angle;
}

// Tests the cut-offs the band type uses: the upper for a low pass (0), the lower for a high pass
// (1), and their order for the band types.
bool FilterCutOffsValid(int bandType, float lower, float upper) {
    switch (bandType) {
    case 0: return upper != 0;
    case 1: return lower != 0;
    default: return upper > lower;
    }
}

void CTargetCurveData::TakeSettings(const FilterResponseSettings& s) {
    BandType = s.FilterType;
    FilterKind = s.ListEntry;
    ReferenceLevel = s.RefSensitivity;
    LowerCrossover = s.LowerCrossover;
    UpperCrossover = s.UpperCrossover;
    Q = s.Q;
}

// Each row holds the factors of s to s^6; the constant term 1 is implied. A kind outside the table
// gives zeros, so D is 1 and the filter has no loss.
void CTargetCurveData::GetFilterPolynomial(double a[6]) const {
    static const double table[kFilterKindCount][6] = {
        {1, 0, 0, 0, 0, 0},
        {0, 1, 0, 0, 0, 0}, // a1 = 1/Q, below
        {std::sqrt(2.0), 1, 0, 0, 0, 0},
        {1.731, 1, 0, 0, 0, 0},
        {2, 1, 0, 0, 0, 0},
        {2, 2, 1, 0, 0, 0},
        {2.466, 2.433, 1, 0, 0, 0},
        {2.613, 3.414, 2.613, 1, 0, 0},
        {3.201, 4.392, 3.124, 1, 0, 0},
        {2 * std::sqrt(2.0), 4, 2 * std::sqrt(2.0), 1, 0, 0},
        {3.236, 5.236, 5.236, 3.236, 1, 0},
        {3.936, 6.886, 6.777, 3.811, 1, 0},
        {3.864, 7.464, 9.142, 7.464, 3.864, 1},
        {4.672, 9.92, 12.358, 9.622, 4.495, 1},
        {4, 8, 10, 8, 4, 1},
    };
    for (int i = 0; i < 6; ++i)
        a[i] = FilterKind >= 0 && FilterKind < kFilterKindCount ? table[FilterKind][i] : 0.0;
    // The Variable Q row has no fixed first factor: a Q of 0.5 gives 2, the same polynomial as the
    // second-order Linkwitz.
    if (FilterKind == 1)
        a[0] = Q != 0 ? 1.0 / Q : 0.0;
}

// Needs f1 above zero and f2 above f1. From 20 to 20000 Hz the ratio is 1000, which selects 720
// points; dividing by n - 1 makes the last one land on f2, apart from rounding.
void CTargetCurveData::GenerateFilterResponse(float f1, float f2) {
    const float ratio = f2 / f1;
    const int n = ratio < 10 ? 90 : ratio < 100 ? 180 : ratio < 1000 ? 360 : 720;
    const float step = std::log10(ratio) / static_cast<float>(n - 1);
    std::vector<float> freq(static_cast<std::size_t>(n));
    freq[0] = f1;
    for (int i = 1; i < n; ++i)
        freq[i] = f1 * std::pow(10.0f, step * static_cast<float>(i));
    GenerateFilterResponseAt(freq.data(), n);
}

void CTargetCurveData::GenerateFilterResponseAt(const float* freq, int count) {
    // The source must not point into Freq itself, as assign does not allow that.
    Freq.assign(freq, freq + count);
    Magnitude.assign(static_cast<std::size_t>(count), ReferenceLevel);
    Phase.assign(static_cast<std::size_t>(count), 0.0f);
    PointCount = count;
    // By now the arrays hold a flat curve at the reference level, and this is what remains after
    // the message.
    if (BandType < 0 || BandType > 3) {
        ShowMessage("Error: Bad filter selection");
        return;
    }
    double a[6];
    GetFilterPolynomial(a);
    const double wl = kTwoPi * LowerCrossover;
    const double wu = kTwoPi * UpperCrossover;
    // The centre is the geometric mean of the two cut-offs. Low and high pass do not use it or the
    // bandwidth, so an unset cut-off does not matter to them.
    const double w0 = std::sqrt(wl * wu);
    const double bandwidth = (wu - wl) / w0;
    for (int i = 0; i < count; ++i) {
        const double w = kTwoPi * freq[i];
        double magnitude = ReferenceLevel;
        float phase = 0;
        if (FilterKind == 1 && (BandType == 2 || BandType == 3)) {
            // A second-order resonance at the geometric centre.
            const double q = BandType == 2 ? 1.0 / bandwidth : Q;
            const double x = w / w0;
            const double re = 1 - x * x;
            const double im = x / q;
            // At the centre x is 1 and the two terms cancel, so the peak equals the reference
            // level. With q taken from the bandwidth, re and im are equal in size at either
            // cut-off, which puts it 3 dB down.
            magnitude += 20 * std::log10(x / q) - 10 * std::log10(re * re + im * im);
            // The numerator jx/q adds 90 degrees and the denominator's angle is taken away, so
            // the response leads below the centre and lags above it.
            phase = 90.0f - PhaseAngleDeg(static_cast<float>(re), static_cast<float>(im));
        } else if (BandType == 3) {
            // A high pass at the lower cut-off followed by a low pass at the upper one: losses in
            // dB add, and so do phases. The high pass uses the inverted ratio, which turns the
            // sign of its phase, hence im there and -im for the low pass.
            const PolynomialValue high = Evaluate(a, wl / w);
            const PolynomialValue low = Evaluate(a, w / wu);
            magnitude -= LossDb(high) + LossDb(low);
            phase = PhaseAngleDeg(static_cast<float>(high.re), static_cast<float>(high.im)) +
                    PhaseAngleDeg(static_cast<float>(low.re), static_cast<float>(-low.im));
            // Each angle lies within ±180, so the sum needs at most one turn: 150 + 100 = 250
            // becomes -110.
            if (phase > 180)
                phase -= 360;
            else if (phase < -180)
                phase += 360;
        } else {
            // Maps the frequency to the low-pass scale, where 1 is the cut-off. For a band from
            // 100 to 400 Hz the centre is 200 and the bandwidth 1.5, so 400 Hz gives (2 - 0.5) /
            // 1.5 = 1, 100 Hz gives -1 and the centre 0.
            const double omega = BandType == 0 ? w / wu : BandType == 1 ? wl / w : (w / w0 - w0 / w) / bandwidth;
            const PolynomialValue v = Evaluate(a, omega);
            magnitude -= LossDb(v);
            phase = PhaseAngleDeg(static_cast<float>(v.re), static_cast<float>(BandType == 1 ? v.im : -v.im));
        }
        Magnitude[i] = static_cast<float>(magnitude);
        Phase[i] = phase;
    }
}

void CTargetCurveData::Clear() {
    Freq.clear();
    Magnitude.clear();
    Phase.clear();
    PointCount = 0;
}

bool CTargetCurveData::LoadText(const std::string& path, bool report) {
    Clear();
    if (path.empty())
        return false;
    // Clears again on failure because points may have been added already; the message depends on
    // report, the emptying does not.
    auto fail = [&](const std::string& message) {
        if (report)
            ShowMessage(message);
        Clear();
        return false;
    };
    FrTextReader reader;
    if (!reader.Open(path)) {
        char text[300];
        std::snprintf(text, sizeof text, "Can't open: %s!", path.c_str());
        return fail(text);
    }
    FrTextLine kind;
    double frequency = 0;
    double magnitude = 0;
    double phase = 0;
    // A target may carry its phase in degrees as a third column (an FRD file's layout).
    while (static_cast<int>(Freq.size()) <= kTargetMaxLoadedPoints &&
           reader.Next(&kind, &frequency, &magnitude, &phase)) {
        if (kind == FrTextLine::LexicalError) {
            char text[64];
            std::snprintf(text, sizeof text, "Lexical error in line %d!", reader.LineNumber());
            return fail(text);
        }
        Freq.push_back(static_cast<float>(frequency));
        Magnitude.push_back(static_cast<float>(magnitude));
        Phase.push_back(static_cast<float>(phase));
    }
    if (Freq.size() < 3)
        return fail("At least 3 frequencies must be defined!");
    for (float m : Magnitude)
        if (m < -200 || m > 200)
            return fail("Magnitudes out of range(-200dB..200dB)!");
    // Only a falling frequency is refused; equal neighbours such as 100, 100, 200 load.
    for (std::size_t i = 1; i < Freq.size(); ++i)
        if (Freq[i] < Freq[i - 1])
            return fail("Frequencies must be entered in ascending order!");
    // Set last, so PointCount stays 0 until the checks have passed.
    PointCount = static_cast<int>(Freq.size());
    return true;
}
