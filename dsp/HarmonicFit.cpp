// dsp/HarmonicFit.cpp — least-squares sinusoids in a capture: the tone's frequency and its
// harmonics.
#include "dsp/HarmonicFit.h"

#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The rotating phasors are restarted from exact values this often, so that their rounding
// never builds up over a long capture.
constexpr int kRestart = 256;

// A harmonic's 2x2 normal equations are made this much (of their trace) positive definite: far
// below any real tone's share, enough to keep a sine that is zero at every sample (a tone at DC
// or at half the rate) from dividing by zero.
constexpr double kRegularisation = 1e-9;

// The phase turn over the capture, in periods, below which a frequency offset is left alone.
constexpr double kNegligibleTurn = 0.02;

// Fills re[j], im[j] with e^(i w (start + j)), j = 0 .. length-1: exact at the start, turned
// sample by sample after it.
void FillPhasors(double w, int start, int length, double* re, double* im) {
    const double stepRe = std::cos(w), stepIm = std::sin(w);
    const double angle = std::remainder(w * start, kTwoPi);
    double r = std::cos(angle), m = std::sin(angle);
    for (int j = 0; j < length; ++j) {
        re[j] = r;
        im[j] = m;
        const double next = r * stepRe - m * stepIm;
        m = r * stepIm + m * stepRe;
        r = next;
    }
}

// The sums of x against cos(w_k j) and sin(w_k j) for the ladder w_k = first + k step,
// k = 0 .. count-1 (the harmonics of w: first = step = w). Each block of samples holds its
// phasors in arrays, one sample's independent of the next, and climbs the ladder by multiplying
// them by the step's phasor.
template <class Sample>
void SumAgainstLadder(const Sample* x, int n, double first, double step, int count, std::vector<double>& xc,
                      std::vector<double>& xs) {
    std::fill(xc.begin(), xc.end(), 0.0);
    std::fill(xs.begin(), xs.end(), 0.0);
    double v[kRestart], curRe[kRestart], curIm[kRestart], stepRe[kRestart], stepIm[kRestart];
    for (int start = 0; start < n; start += kRestart) {
        const int length = std::min(kRestart, n - start);
        // Every block is a whole kRestart long, the last one padded with zeros, which add
        // nothing: loops of a fixed count of independent samples are what the compiler turns
        // into vector instructions.
        FillPhasors(first, start, kRestart, curRe, curIm);
        FillPhasors(step, start, kRestart, stepRe, stepIm);
        for (int j = 0; j < length; ++j) v[j] = double(x[start + j]);
        std::fill(v + length, v + kRestart, 0.0);
        for (int k = 0; k < count; ++k) {
            // Four partial sums each: one chain of additions would wait on itself.
            double c[4] = {0, 0, 0, 0}, s[4] = {0, 0, 0, 0};
            for (int j = 0; j < kRestart; j += 4) {
                for (int lane = 0; lane < 4; ++lane) {
                    c[lane] += v[j + lane] * curRe[j + lane];
                    s[lane] += v[j + lane] * curIm[j + lane];
                }
            }
            xc[std::size_t(k)] += (c[0] + c[1]) + (c[2] + c[3]);
            xs[std::size_t(k)] += (s[0] + s[1]) + (s[2] + s[3]);
            for (int j = 0; j < kRestart; ++j) {
                const double r = curRe[j] * stepRe[j] - curIm[j] * stepIm[j];
                curIm[j] = curRe[j] * stepIm[j] + curIm[j] * stepRe[j];
                curRe[j] = r;
            }
        }
    }
}

// Writes the sum of a_h cos(h w j) + b_h sin(h w j) to tone[j], and of a_h sin − b_h cos to
// quadrature[j] (h = 1 .. a.size()); either may be null.
void SynthesiseHarmonics(int n, double w, const std::vector<double>& a, const std::vector<double>& b, float* tone,
                         float* quadrature) {
    const int count = int(a.size());
    double curRe[kRestart], curIm[kRestart], baseRe[kRestart], baseIm[kRestart], inPhase[kRestart], turned[kRestart];
    for (int start = 0; start < n; start += kRestart) {
        const int length = std::min(kRestart, n - start);
        FillPhasors(w, start, kRestart, baseRe, baseIm);
        for (int j = 0; j < kRestart; ++j) {
            curRe[j] = 1;
            curIm[j] = 0;
            inPhase[j] = 0;
            turned[j] = 0;
        }
        for (int h = 0; h < count; ++h) {
            const double ah = a[std::size_t(h)], bh = b[std::size_t(h)];
            for (int j = 0; j < kRestart; ++j) {
                const double r = curRe[j] * baseRe[j] - curIm[j] * baseIm[j];
                const double m = curRe[j] * baseIm[j] + curIm[j] * baseRe[j];
                curRe[j] = r;
                curIm[j] = m;
                inPhase[j] += ah * r + bh * m;
                turned[j] += ah * m - bh * r;
            }
        }
        if (tone) std::copy_n(inPhase, length, tone + start);
        if (quadrature) std::copy_n(turned, length, quadrature + start);
    }
}

// The sums over i = 0 .. n-1 of cos(w i) and sin(w i), in closed form.
struct Geometric { double cos, sin; };
Geometric GeometricSum(double w, int n) {
    const double reduced = std::remainder(w, kTwoPi);
    const double half = std::sin(reduced / 2);
    if (std::abs(half) < 1e-12) return {double(n), reduced * 0.5 * double(n) * double(n - 1)};
    const double dirichlet = std::sin(n * reduced / 2) / half;
    const double centre = (n - 1) * reduced / 2;
    return {std::cos(centre) * dirichlet, std::sin(centre) * dirichlet};
}

double Mean(const float* x, int n) {
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += x[i];
    return sum / n;
}

// The share of x (less its mean) that a sine at each frequency of the ladder explains, by least
// squares.
std::vector<double> ExplainedEnergy(const std::vector<double>& centred, double firstHz, double stepHz, int count,
                                    double sampleRate) {
    const int n = int(centred.size());
    const double first = kTwoPi * firstHz / sampleRate, step = kTwoPi * stepHz / sampleRate;
    std::vector<double> xc(static_cast<std::size_t>(count)), xs(static_cast<std::size_t>(count));
    SumAgainstLadder(centred.data(), n, first, step, count, xc, xs);
    std::vector<double> energy(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const Geometric twice = GeometricSum(2 * (first + k * step), n);
        const double cc = 0.5 * (n + twice.cos), ss = 0.5 * (n - twice.cos), cs = 0.5 * twice.sin;
        const double lift = kRegularisation * n + 1e-300;
        const double det = (cc + lift) * (ss + lift) - cs * cs;
        const double c = xc[std::size_t(k)], s = xs[std::size_t(k)];
        // [c s] G^-1 [c s]^T
        energy[std::size_t(k)] = ((ss + lift) * c * c - 2 * cs * c * s + (cc + lift) * s * s) / det;
    }
    return energy;
}

// The grid point of most energy, refined by the parabola through it and its neighbours.
double PeakOf(const std::vector<double>& hz, const std::vector<double>& energy) {
    const std::size_t best = std::size_t(std::max_element(energy.begin(), energy.end()) - energy.begin());
    if (best == 0 || best + 1 == energy.size()) return hz[best];
    const double left = energy[best - 1], middle = energy[best], right = energy[best + 1];
    const double curvature = left - 2 * middle + right;
    if (!(curvature < 0)) return hz[best];
    const double shift = std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5);
    return hz[best] + shift * (hz[best + 1] - hz[best]);
}

std::vector<double> Grid(double centre, double step, int halfCount, double lowest, double highest) {
    std::vector<double> hz;
    for (int k = -halfCount; k <= halfCount; ++k) {
        const double f = centre + k * step;
        if (f > lowest && f < highest) hz.push_back(f);
    }
    return hz;
}

// Solves G s = r for a symmetric positive semi-definite G (size x size, row-major) by Cholesky,
// made slightly positive definite so that a sinusoid that is nearly zero at every sample (a
// harmonic at DC or at half the rate) takes a coefficient near zero instead of dividing by it.
std::vector<double> SolvePositiveDefinite(std::vector<double> g, std::vector<double> r, int size) {
    auto at = [&](int row, int col) -> double& { return g[std::size_t(row) * std::size_t(size) + std::size_t(col)]; };
    double largest = 0;
    for (int i = 0; i < size; ++i) largest = std::max(largest, at(i, i));
    const double lift = kRegularisation * largest + 1e-300;
    for (int i = 0; i < size; ++i) at(i, i) += lift;
    for (int j = 0; j < size; ++j) {
        double d = at(j, j);
        for (int k = 0; k < j; ++k) d -= at(j, k) * at(j, k);
        d = std::sqrt(std::max(d, lift));
        at(j, j) = d;
        for (int i = j + 1; i < size; ++i) {
            double v = at(i, j);
            for (int k = 0; k < j; ++k) v -= at(i, k) * at(j, k);
            at(i, j) = v / d;
        }
    }
    for (int i = 0; i < size; ++i) {
        double v = r[std::size_t(i)];
        for (int k = 0; k < i; ++k) v -= at(i, k) * r[std::size_t(k)];
        r[std::size_t(i)] = v / at(i, i);
    }
    for (int i = size - 1; i >= 0; --i) {
        double v = r[std::size_t(i)];
        for (int k = i + 1; k < size; ++k) v -= at(k, i) * r[std::size_t(k)];
        r[std::size_t(i)] = v / at(i, i);
    }
    return r;
}

}  // namespace

double RefineToneFrequency(const float* x, int n, double sampleRate, double f0, double maxRelativeOffset) {
    if (!x || n < 4 || !(sampleRate > 0) || !(f0 > 0) || !(f0 < sampleRate / 2) || !(maxRelativeOffset > 0))
        return f0;
    const double seconds = n / sampleRate;
    const double widest = maxRelativeOffset * f0;
    if (widest * seconds < kNegligibleTurn) return f0;

    const double mean = Mean(x, n);
    std::vector<double> centred(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) centred[std::size_t(i)] = x[i] - mean;

    // A sine's explained energy falls off over 1/seconds around its frequency: a grid of a
    // quarter of that finds its main lobe, a finer one around the best point and a parabola
    // place it to a small part of a lobe.
    const double nyquist = sampleRate / 2;
    const double coarseStep = 0.25 / seconds;
    const int coarseHalf = int(std::ceil(widest / coarseStep));
    std::vector<double> hz = Grid(f0, coarseStep, coarseHalf, 0, nyquist);
    if (hz.empty()) return f0;
    double best = PeakOf(hz, ExplainedEnergy(centred, hz.front(), coarseStep, int(hz.size()), sampleRate));
    hz = Grid(best, coarseStep / 8, 8, 0, nyquist);
    if (hz.size() >= 3) best = PeakOf(hz, ExplainedEnergy(centred, hz.front(), coarseStep / 8, int(hz.size()), sampleRate));
    return std::clamp(best, f0 - widest, f0 + widest);
}

HarmonicFit FitHarmonics(const float* x, int n, double sampleRate, double f0, int maxHarmonics, float* tone,
                         float* quadrature) {
    HarmonicFit fit;
    if (!x || n <= 0) return fit;
    fit.dc = Mean(x, n);
    std::vector<double> w;
    if (sampleRate > 0 && f0 > 0)
        for (int h = 1; h <= maxHarmonics && h * f0 < sampleRate / 2; ++h) w.push_back(kTwoPi * h * f0 / sampleRate);
    fit.harmonics = int(w.size());
    const int count = int(w.size());
    std::vector<double> a(w.size()), b(w.size());
    if (count > 0) {
        // The normal equations of DC and every harmonic together: over a capture that is not a
        // whole number of periods the harmonics and DC are not orthogonal, and solving them
        // together leaves none of each other's leakage in any.
        std::vector<double> xc(w.size()), xs(w.size());
        SumAgainstLadder(x, n, w[0], w[0], count, xc, xs);
        const int size = 1 + 2 * count;
        std::vector<double> gram(std::size_t(size) * std::size_t(size)), rhs(static_cast<std::size_t>(size));
        auto g = [&](int r, int c) -> double& { return gram[std::size_t(r) * std::size_t(size) + std::size_t(c)]; };
        rhs[0] = fit.dc * n;
        for (int k = 0; k < count; ++k) {
            rhs[std::size_t(1 + 2 * k)] = xc[std::size_t(k)];
            rhs[std::size_t(2 + 2 * k)] = xs[std::size_t(k)];
        }
        g(0, 0) = n;
        for (int k = 0; k < count; ++k) {
            const Geometric single = GeometricSum(w[std::size_t(k)], n);
            g(0, 1 + 2 * k) = g(1 + 2 * k, 0) = single.cos;
            g(0, 2 + 2 * k) = g(2 + 2 * k, 0) = single.sin;
            for (int j = 0; j <= k; ++j) {
                const Geometric difference = GeometricSum(w[std::size_t(k)] - w[std::size_t(j)], n);
                const Geometric sum = GeometricSum(w[std::size_t(k)] + w[std::size_t(j)], n);
                const double cc = 0.5 * (difference.cos + sum.cos);
                const double ss = 0.5 * (difference.cos - sum.cos);
                const double csKJ = 0.5 * (sum.sin + difference.sin);  // cos(w_j i) sin(w_k i)
                const double csJK = 0.5 * (sum.sin - difference.sin);  // cos(w_k i) sin(w_j i)
                g(1 + 2 * k, 1 + 2 * j) = g(1 + 2 * j, 1 + 2 * k) = cc;
                g(2 + 2 * k, 2 + 2 * j) = g(2 + 2 * j, 2 + 2 * k) = ss;
                g(2 + 2 * k, 1 + 2 * j) = g(1 + 2 * j, 2 + 2 * k) = csKJ;
                g(1 + 2 * k, 2 + 2 * j) = g(2 + 2 * j, 1 + 2 * k) = csJK;
            }
        }
        std::vector<double> solution = SolvePositiveDefinite(gram, rhs, size);
        fit.dc = solution[0];
        for (int k = 0; k < count; ++k) {
            a[std::size_t(k)] = solution[std::size_t(1 + 2 * k)];
            b[std::size_t(k)] = solution[std::size_t(2 + 2 * k)];
        }
    }
    if (count == 0) {
        if (tone) std::fill(tone, tone + n, 0.0);
        if (quadrature) std::fill(quadrature, quadrature + n, 0.0);
        return fit;
    }
    SynthesiseHarmonics(n, w[0], a, b, tone, quadrature);
    return fit;
}
