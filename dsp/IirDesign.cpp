// dsp/IirDesign.cpp — analogue prototype, frequency transformation, bilinear map, filtering.
#include "dsp/IirDesign.h"
#include "dsp/MathConstants.h"

#include <cmath>
#include <complex>
#include <cstring>

namespace {

using cfloat = std::complex<float>;
using cdouble = std::complex<double>;

// Entries, not poles: a conjugate pair takes one entry, so ten entries reach order 20. Add drops
// what comes after them.
constexpr int kMaxRoots = 10;

// SP is one real pole, CP a conjugate pair stored by one of its members, CPZ such a pair with a
// conjugate pair of zeros as well.
enum class IirPoleType { SP, CP, CPZ };

struct PrototypeRoot {
    cfloat pole;
    cfloat zero;
    IirPoleType type = IirPoleType::SP;
};

// A low-pass with its cut-off at 1 rad/s; dc is the gain it must have at s = 0, which the
// transformations below carry over to the pass band.
struct Prototype {
    PrototypeRoot roots[kMaxRoots];
    int count = 0;
    float dc = 1;

    void Add(cfloat pole, IirPoleType type, cfloat zero = {}) {
        if (count < kMaxRoots) roots[count++] = {pole, zero, type};
    }
};

// One store shared by every design and filter call: filtering uses whatever was designed last, so
// a design and its filter runs must not be interleaved with another's. A row holds rising powers
// of s while a design is being built, and rising powers of z^-1 after BilinearTransform.
IirSectionStore g_sections;

bool Is(const char* text, const char* code) { return text && std::strncmp(text, code, 2) == 0; }

float Mag2(cfloat x) { return x.real() * x.real() + x.imag() * x.imag(); }

// Poles evenly spaced on the left half of the unit circle, one per pair. Order 4 gives the angles
// 112.5 and 157.5 degrees; order 3 gives -1 and 120 degrees.
void ButterworthPoles(int order, Prototype& p) {
    p.count = 0;
    if (order % 2) p.Add({-1.0f, 0.0f}, IirPoleType::SP);
    for (int k = 1; k <= 2 * (order / 2); k += 2) {
        const float angle = (float(k) / float(2 * order) + 0.5f) * kPiF;
        p.Add({std::cos(angle), std::sin(angle)}, IirPoleType::CP);
    }
    p.dc = 1;
}

// Bessel poles normalised to a -3 dB cut-off of 1 rad/s; pairs first, the real pole last.
void BesselPoles(int order, Prototype& p) {
    static const float kTable[8][4][2] = {
        {{-1, 0}},
        {{-1.101601f, 0.6360098f}},
        {{-1.047409f, 0.9992645f}, {-1.322676f, 0}},
        {{-0.9952088f, 1.257106f}, {-1.370068f, 0.4102497f}},
        {{-0.9576766f, 1.471124f}, {-1.380877f, 0.7179096f}, {-1.502316f, 0}},
        {{-0.9306565f, 1.661863f}, {-1.381858f, 0.9714719f}, {-1.57149f, 0.3208964f}},
        {{-0.9098678f, 1.836451f}, {-1.378903f, 1.191567f}, {-1.612039f, 0.5892445f}, {-1.684368f, 0}},
        {{-0.892871f, 1.998329f}, {-1.373843f, 1.388358f}, {-1.636942f, 0.8227968f}, {-1.757411f, 0.2728679f}},
    };
    p.count = 0;
    p.dc = 1;
    // An order outside the table leaves the prototype without poles.
    if (order < 1 || order > 8) return;
    // One entry per pair plus the real pole of an odd order: order 5 gives 5 - 2 = 3 entries, the
    // last of them real.
    const int entries = order - order / 2;
    for (int e = 0; e < entries; ++e) {
        const bool real = (order % 2) && e == entries - 1;
        p.Add({kTable[order - 1][e][0], kTable[order - 1][e][1]}, real ? IirPoleType::SP : IirPoleType::CP);
    }
}

// The stop band starts at wr = 1 + transition, where the gain must have fallen to 1/a. g is the
// Chebyshev polynomial of this order at wr, and eps the ripple that meets the demand there: order
// 4, a = 10 and transition 0.5 give g = 23.5 and eps = 0.423. a must exceed 1, or eps is no longer
// positive and the logarithm below breaks down.
void ChebyshevIPoles(int order, float a, float transition, Prototype& p) {
    p.count = 0;
    const double wr = 1.0 + transition;
    const double alpha = std::pow(wr + std::sqrt(wr * wr - 1.0), order);
    const double g = (alpha * alpha + 1.0) / (2.0 * alpha);
    const double eps = std::sqrt(double(a) * a - 1.0) / g;
    const double gamma = std::exp(std::log((1.0 + std::sqrt(1.0 + eps * eps)) / eps) / order);
    // The hyperbolic sine and cosine of asinh(1/eps)/order: the half axes of the ellipse on which
    // the poles lie.
    const double s = (gamma - 1.0 / gamma) / 2.0, c = (gamma + 1.0 / gamma) / 2.0;
    for (int k = 1; k <= 2 * (order / 2); k += 2) {
        const double theta = kPiF * double(k) / (2.0 * order);
        p.Add({float(-s * std::sin(theta)), float(c * std::cos(theta))}, IirPoleType::CP);
    }
    if (order % 2) {
        p.Add({float(-s), 0.0f}, IirPoleType::SP);
        p.dc = 1;
    } else {
        // An even order starts at the bottom of its ripple at DC, so this gain keeps the ripple's
        // peaks at 1; eps = 0.423 gives 0.921.
        p.dc = float(1.0 / std::sqrt(1.0 + eps * eps));
    }
}

// The inverse form: flat pass band, ripple in the stop band, which stays at or below 1/a from wr
// upwards. Poles are wr divided by the points of an ellipse, so the order decides how much is lost
// at 1 rad/s. a must exceed 1, or s becomes 0.
void ChebyshevIIPoles(int order, float a, float transition, Prototype& p) {
    p.count = 0;
    const double wr = 1.0 + transition;
    const double gamma = std::exp(std::log(a + std::sqrt(double(a) * a - 1.0)) / order);
    const double s = (gamma - 1.0 / gamma) / 2.0, c = (gamma + 1.0 / gamma) / 2.0;
    // k stays below the order, so cos(theta) is positive and the zeros at wr / cos(theta) are
    // finite. The middle pole of an odd order has its zero at infinity and is added below as a
    // plain real pole.
    for (int k = 1; k <= 2 * (order / 2); k += 2) {
        const double theta = kPiF * double(k) / (2.0 * order);
        const double alpha = -s * std::sin(theta), beta = c * std::cos(theta);
        const double d = alpha * alpha + beta * beta;
        p.Add({float(wr * alpha / d), float(-wr * beta / d)}, IirPoleType::CPZ,
              {0.0f, float(wr / std::cos(theta))});
    }
    if (order % 2) p.Add({float(-wr / s), 0.0f}, IirPoleType::SP);
    p.dc = 1;
}

// Sections past the store's limit are dropped silently. The count only grows here, which is why
// IirDesign must start from a fresh store.
void SetSection(int index, float c0, float c1, float c2, float d0, float d1, float d2) {
    if (index >= kMaxIirSections) return;
    g_sections.num[index][0] = c0;
    g_sections.num[index][1] = c1;
    g_sections.num[index][2] = c2;
    g_sections.den[index][0] = d0;
    g_sections.den[index][1] = d1;
    g_sections.den[index][2] = d2;
    if (index + 1 > g_sections.count) g_sections.count = index + 1;
}

// Replaces s by s/w, so the coefficient of s^k is divided by w^k. The band transformations skip
// this step because their A and B already contain the edges in rad/s.
void ScaleSectionsCutoff(float f) {
    const float w = kTwoPiF * f;
    for (int i = 0; i < g_sections.count; ++i) {
        g_sections.num[i][1] /= w;
        g_sections.den[i][1] /= w;
        g_sections.num[i][2] /= w * w;
        g_sections.den[i][2] /= w * w;
    }
}

// The sections run in series, so scaling one of them scales the whole filter.
void ScaleFirstNumerator(float scale) {
    if (g_sections.count == 0) return;
    for (float& c : g_sections.num[0]) c *= scale;
}

void LowpassSections(const Prototype& p) {
    for (int i = 0; i < p.count; ++i) {
        const PrototypeRoot& r = p.roots[i];
        const float pm = Mag2(r.pole);
        switch (r.type) {
        case IirPoleType::CPZ: {
            // g makes the constant terms above and below equal, which gives the section unit gain
            // at s = 0 before dc is applied.
            const float zm = Mag2(r.zero), g = pm / zm;
            SetSection(i, zm * g, -2 * r.zero.real() * g, g, pm, -2 * r.pole.real(), 1);
            break;
        }
        case IirPoleType::CP: SetSection(i, pm, 0, 0, pm, -2 * r.pole.real(), 1); break;
        case IirPoleType::SP: SetSection(i, -r.pole.real(), 0, 0, -r.pole.real(), 1, 0); break;
        }
    }
    ScaleFirstNumerator(p.dc);
}

// Replaces s by 1/s, which reverses each section's coefficients: the gain the low-pass had at DC
// now appears at infinite frequency, which the bilinear map puts at half the sample rate.
void LowpassToHighpass(const Prototype& p) {
    for (int i = 0; i < p.count; ++i) {
        const PrototypeRoot& r = p.roots[i];
        const float pm = Mag2(r.pole);
        switch (r.type) {
        case IirPoleType::CPZ: {
            const float zm = Mag2(r.zero), g = pm / zm;
            SetSection(i, g, -2 * r.zero.real() * g, zm * g, 1, -2 * r.pole.real(), pm);
            break;
        }
        case IirPoleType::CP: SetSection(i, 0, 0, pm, 1, -2 * r.pole.real(), pm); break;
        case IirPoleType::SP: SetSection(i, 0, -r.pole.real(), 0, 1, -r.pole.real(), 0); break;
        }
    }
    ScaleFirstNumerator(p.dc);
}

// The two roots of s^2 - (B x) s + A = 0: (B x +- sqrt((B x)^2 - 4 A)) / 2.
void SplitRoot(cfloat x, float a, float b, cfloat& r1, cfloat& r2) {
    const cdouble bx = double(b) * cdouble(x);
    const cdouble root = std::sqrt(bx * bx - 4.0 * double(a));
    r1 = cfloat((bx + root) / 2.0);
    r2 = cfloat((bx - root) / 2.0);
}

// Substitutes (s^2 + A) / (B s) for s, with A the squared centre and B the width in rad/s. Each
// root splits in two, and each half forms a section with its own conjugate, so a pair gives two
// sections and a real pole one: order 5 needs five.
void LowpassToBandpass(const Prototype& p, float flw, float fhw) {
    const float A = float(39.47841980153157 * flw * fhw);
    const float B = kTwoPiF * (fhw - flw);
    int n = 0;
    for (int i = 0; i < p.count; ++i) {
        const PrototypeRoot& r = p.roots[i];
        cfloat p1, p2, z1, z2;
        switch (r.type) {
        case IirPoleType::CPZ:
            SplitRoot(r.zero, A, B, z1, z2);
            SplitRoot(r.pole, A, B, p1, p2);
            SetSection(n++, Mag2(z1), -2 * z1.real(), 1, Mag2(p1), -2 * p1.real(), 1);
            SetSection(n++, Mag2(z2), -2 * z2.real(), 1, Mag2(p2), -2 * p2.real(), 1);
            break;
        case IirPoleType::CP:
            SplitRoot(r.pole, A, B, p1, p2);
            SetSection(n++, 0, B, 0, Mag2(p1), -2 * p1.real(), 1);
            SetSection(n++, 0, B, 0, Mag2(p2), -2 * p2.real(), 1);
            break;
        case IirPoleType::SP: SetSection(n++, 0, B, 0, A, -B * r.pole.real(), 1); break;
        }
    }
    // Unit gain (times the dc value) at the centre s = i sqrt(A).
    const cdouble s(0.0, std::sqrt(double(A)));
    // The substituted expression is 0 at the centre, so the prototype's DC gain belongs there. The
    // numerators above were set without regard to gain; dividing by the cascade's magnitude
    // corrects them together.
    cdouble h = 1.0;
    for (int i = 0; i < g_sections.count; ++i) {
        const float* c = g_sections.num[i];
        const float* d = g_sections.den[i];
        h *= (double(c[0]) + double(c[1]) * s + double(c[2]) * s * s) /
             (double(d[0]) + double(d[1]) * s + double(d[2]) * s * s);
    }
    ScaleFirstNumerator(float(p.dc / std::abs(h)));
}

// Substitutes B s / (s^2 + A) for s, so a prototype root x leads to the quadratic of SplitRoot
// with 1/x in place of x. Poles without finite zeros get the numerator s^2 + A, a null at the
// centre.
void LowpassToBandstop(const Prototype& p, float flw, float fhw) {
    const float A = float(39.47841980153157 * flw * fhw);
    const float B = kTwoPiF * (fhw - flw);
    int n = 0;
    for (int i = 0; i < p.count; ++i) {
        const PrototypeRoot& r = p.roots[i];
        cfloat p1, p2, z1, z2;
        switch (r.type) {
        case IirPoleType::CPZ:
            SplitRoot(1.0f / r.zero, A, B, z1, z2);
            SplitRoot(1.0f / r.pole, A, B, p1, p2);
            SetSection(n++, Mag2(z1), -2 * z1.real(), 1, Mag2(p1), -2 * p1.real(), 1);
            SetSection(n++, Mag2(z2), -2 * z2.real(), 1, Mag2(p2), -2 * p2.real(), 1);
            break;
        case IirPoleType::CP:
            SplitRoot(1.0f / r.pole, A, B, p1, p2);
            SetSection(n++, A, 0, 1, Mag2(p1), -2 * p1.real(), 1);
            SetSection(n++, A, 0, 1, Mag2(p2), -2 * p2.real(), 1);
            break;
        case IirPoleType::SP: SetSection(n++, A, 0, 1, -A * r.pole.real(), B, -r.pole.real()); break;
        }
    }
    // The substituted expression is 0 at s = 0, so the gain is matched there, from the ratio of
    // the constant terms.
    double h = 1.0;
    for (int i = 0; i < g_sections.count; ++i) h *= double(g_sections.num[i][0]) / double(g_sections.den[i][0]);
    ScaleFirstNumerator(float(p.dc / std::fabs(h)));
}

// Puts s = (1 - z^-1) / (1 + z^-1) into each section and divides by S, so that den[0] is 1. It
// overwrites the analogue coefficients, so it must run once per design, after the scaling. A real
// pole with cut-off 1, 1 / (1 + s), becomes b = 0.5, 1, 0.5 and a = 1, 1, 0.
void BilinearTransform() {
    for (int i = 0; i < g_sections.count; ++i) {
        float* c = g_sections.num[i];
        float* d = g_sections.den[i];
        const double S = double(d[0]) + d[1] + d[2];
        const float a1 = float(2.0 * (double(d[0]) - d[2]) / S);
        const float a2 = float((double(d[0]) - d[1] + d[2]) / S);
        const float b0 = float((double(c[0]) + c[1] + c[2]) / S);
        const float b1 = float(2.0 * (double(c[0]) - c[2]) / S);
        const float b2 = float((double(c[0]) - c[1] + c[2]) / S);
        c[0] = b0, c[1] = b1, c[2] = b2;
        d[0] = 1, d[1] = a1, d[2] = a2;
    }
}

// Filters in place from a zero history, so a signal split over several calls is not continued
// across them. A negative step starts at the last sample and runs back in time.
void RunSection(int k, float* data, int n, int step) {
    const float b0 = g_sections.num[k][0], b1 = g_sections.num[k][1], b2 = g_sections.num[k][2];
    const float a1 = g_sections.den[k][1], a2 = g_sections.den[k][2];
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    float* p = step > 0 ? data : data + n - 1;
    for (int i = 0; i < n; ++i, p += step) {
        const float x = *p;
        const float y = b0 * x + b1 * x1 + b2 * x2 - (a1 * y1 + a2 * y2);
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        *p = y;
    }
}

void RunAll(float* data, int n, int step) {
    // Without this, a backward run would form a pointer before the start of the data.
    if (n <= 0) return;
    for (int k = 0; k < g_sections.count; ++k) RunSection(k, data, n, step);
}

} // namespace

const IirSectionStore& GetIirSections() { return g_sections; }

// The analogue frequency that the bilinear map for period t brings back to f. The tangent grows
// without bound as f t nears 0.5, so f must stay below half the rate.
float WarpFrequency(float f, float t) { return float((2.0 * std::tan(kTwoPiF * f * t / 2.0) / t) / kTwoPiF); }

// Edges are in Hz and ts is the sample period in seconds. LP reads fh, HP reads fl, the band types
// both; a and transition matter to C1 and C2 alone. The codes are compared by their first two
// characters, case included.
void IirDesign(int order, const char* bandType, const char* prototype, float a, float transition, float fl,
               float fh, float ts) {
    Prototype p;
    if (Is(prototype, "BU")) ButterworthPoles(order, p);
    else if (Is(prototype, "BE")) BesselPoles(order, p);
    else if (Is(prototype, "C1")) ChebyshevIPoles(order, a, transition, p);
    else if (Is(prototype, "C2")) ChebyshevIIPoles(order, a, transition, p);

    // With period 2 the edge in rad/s becomes tan(pi fl ts), matching the map in
    // BilinearTransform: 12000 Hz at 48000 Hz gives 1.
    const float flw = WarpFrequency(fl * ts / 2, 2);
    const float fhw = WarpFrequency(fh * ts / 2, 2);

    g_sections = IirSectionStore{};
    if (Is(bandType, "LP")) {
        LowpassSections(p);
        ScaleSectionsCutoff(fhw);
    } else if (Is(bandType, "HP")) {
        LowpassToHighpass(p);
        ScaleSectionsCutoff(flw);
    } else if (Is(bandType, "BP")) {
        LowpassToBandpass(p, flw, fhw);
    } else if (Is(bandType, "BR")) {
        LowpassToBandstop(p, flw, fhw);
    }
    BilinearTransform();
}

void IirFilterForward(float* data, int n) { RunAll(data, n, 1); }
void IirFilterBackward(float* data, int n) { RunAll(data, n, -1); }

// The backward pass cancels the phase shift of the forward one and applies the magnitude a second
// time, so a -3 dB edge ends at -6 dB.
void IirFilterZeroPhase(float* data, int n, int zeroPhase) {
    RunAll(data, n, 1);
    if (zeroPhase) RunAll(data, n, -1);
}

// Places the -3 dB edges so that the Butterworth band passes as much white noise as an ideal band
// between f1 and f2. K is the ratio of noise bandwidth to -3 dB bandwidth, 1.047 for order 3, so
// the edges move inwards by it, with fc as their geometric mean. One octave at 1000 Hz gives about
// 718 and 1393 instead of 707 and 1414. order must be at least 1.
void BandIirEdges(int order, int bandsPerOctave, float fc, float* fl, float* fh) {
    const double b = bandsPerOctave;
    const float f1 = float(fc * std::pow(2.0, -1.0 / (2.0 * b)));
    const float f2 = float(fc * std::pow(2.0, 1.0 / (2.0 * b)));
    const double theta = 1.5707963705062866 / order;
    const double K = theta / std::sin(theta);
    if (bandsPerOctave == 1) {
        const double m = (1.0 + std::sqrt(1.0 + 8.0 * K * K)) / (4.0 * K);
        *fl = float(f1 / m);
        *fh = float(f2 * m);
    } else {
        const double Q = K * fc / (double(f2) - f1);
        // M solves M - 1/M = 1/Q, so the width fc (M - 1/M) equals (f2 - f1) / K. A third octave
        // at 1000 Hz and order 3 gives Q = 4.52 and M = 1.117.
        const double M = (1.0 + std::sqrt(1.0 + 4.0 * Q * Q)) / (2.0 * Q);
        *fl = float(fc / M);
        *fh = float(fc * M);
    }
}

// Designs anew on each call and leaves this band in the shared store, replacing any earlier
// design. The zeros are the a and transition that a Butterworth design ignores.
void FilterBandIir(float* data, int n, int order, int bandsPerOctave, float fc, float fs) {
    float fl, fh;
    BandIirEdges(order, bandsPerOctave, fc, &fl, &fh);
    IirDesign(order, "BP", "BU", 0, 0, fl, fh, 1.0f / fs);
    IirFilterForward(data, n);
}

void FilterBandIirBackward(float* data, int n, int order, int bandsPerOctave, float fc, float fs) {
    float fl, fh;
    BandIirEdges(order, bandsPerOctave, fc, &fl, &fh);
    IirDesign(order, "BP", "BU", 0, 0, fl, fh, 1.0f / fs);
    IirFilterBackward(data, n);
}
