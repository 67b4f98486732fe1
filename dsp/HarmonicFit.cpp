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

// Sums over a capture of the samples against cos(w i) and sin(w i) for each angular frequency w,
// and the sums of the sinusoids' own products (their Gram terms).
struct SinusoidSums {
    std::vector<double> xc, xs, cc, ss, cs;
    explicit SinusoidSums(int count) : xc(count), xs(count), cc(count), ss(count), cs(count) {}
};

// Turns one phasor per frequency sample by sample; `visit(i, re, im)` sees every sample's
// cosines and sines. The inner loops run over the frequencies, independent of each other.
class Phasors {
public:
    explicit Phasors(const std::vector<double>& w)
        : w_(w), re_(w.size()), im_(w.size()), stepRe_(w.size()), stepIm_(w.size()) {
        for (std::size_t k = 0; k < w.size(); ++k) {
            stepRe_[k] = std::cos(w[k]);
            stepIm_[k] = std::sin(w[k]);
        }
    }
    int Count() const { return int(w_.size()); }
    void RestartAt(int i) {
        for (std::size_t k = 0; k < w_.size(); ++k) {
            const double angle = std::remainder(w_[k] * i, kTwoPi);
            re_[k] = std::cos(angle);
            im_[k] = std::sin(angle);
        }
    }
    void Turn() {
        const int count = Count();
        double* __restrict re = re_.data();
        double* __restrict im = im_.data();
        const double* __restrict c = stepRe_.data();
        const double* __restrict s = stepIm_.data();
        for (int k = 0; k < count; ++k) {
            const double r = re[k] * c[k] - im[k] * s[k];
            im[k] = re[k] * s[k] + im[k] * c[k];
            re[k] = r;
        }
    }
    const double* Re() const { return re_.data(); }
    const double* Im() const { return im_.data(); }

private:
    std::vector<double> w_, re_, im_, stepRe_, stepIm_;
};

// Sums of x against every frequency's cosine and sine; the Gram terms too when `withGram`.
template <class Sample>
void SumAgainst(const Sample* x, int n, const std::vector<double>& w, bool withGram, SinusoidSums& sums) {
    Phasors phasors(w);
    const int count = phasors.Count();
    std::fill(sums.xc.begin(), sums.xc.end(), 0.0);
    std::fill(sums.xs.begin(), sums.xs.end(), 0.0);
    if (withGram) {
        std::fill(sums.cc.begin(), sums.cc.end(), 0.0);
        std::fill(sums.ss.begin(), sums.ss.end(), 0.0);
        std::fill(sums.cs.begin(), sums.cs.end(), 0.0);
    }
    double* __restrict xc = sums.xc.data();
    double* __restrict xs = sums.xs.data();
    double* __restrict cc = sums.cc.data();
    double* __restrict ss = sums.ss.data();
    double* __restrict cs = sums.cs.data();
    for (int start = 0; start < n; start += kRestart) {
        phasors.RestartAt(start);
        const int end = std::min(n, start + kRestart);
        for (int i = start; i < end; ++i) {
            const double v = x[i];
            const double* __restrict re = phasors.Re();
            const double* __restrict im = phasors.Im();
            for (int k = 0; k < count; ++k) {
                xc[k] += v * re[k];
                xs[k] += v * im[k];
            }
            if (withGram) {
                for (int k = 0; k < count; ++k) {
                    cc[k] += re[k] * re[k];
                    ss[k] += im[k] * im[k];
                    cs[k] += re[k] * im[k];
                }
            }
            phasors.Turn();
        }
    }
}

// Solves [cc cs; cs ss] [a; b] = [xc; xs] for each frequency, made slightly positive definite.
void Solve(const SinusoidSums& sums, std::vector<double>& a, std::vector<double>& b) {
    for (std::size_t k = 0; k < a.size(); ++k) {
        const double lift = kRegularisation * (sums.cc[k] + sums.ss[k]) + 1e-300;
        const double cc = sums.cc[k] + lift, ss = sums.ss[k] + lift, cs = sums.cs[k];
        const double det = cc * ss - cs * cs;
        a[k] = (ss * sums.xc[k] - cs * sums.xs[k]) / det;
        b[k] = (cc * sums.xs[k] - cs * sums.xc[k]) / det;
    }
}

// Writes the sum of a_k cos(w_k i) + b_k sin(w_k i) to tone[i], and of a_k sin − b_k cos to
// quadrature[i]; either may be null.
void Synthesise(int n, const std::vector<double>& w, const std::vector<double>& a, const std::vector<double>& b,
                double* tone, double* quadrature) {
    Phasors phasors(w);
    const int count = phasors.Count();
    for (int start = 0; start < n; start += kRestart) {
        phasors.RestartAt(start);
        const int end = std::min(n, start + kRestart);
        for (int i = start; i < end; ++i) {
            const double* re = phasors.Re();
            const double* im = phasors.Im();
            double inPhase = 0, turned = 0;
            for (int k = 0; k < count; ++k) {
                inPhase += a[k] * re[k] + b[k] * im[k];
                turned += a[k] * im[k] - b[k] * re[k];
            }
            if (tone) tone[i] = inPhase;
            if (quadrature) quadrature[i] = turned;
            phasors.Turn();
        }
    }
}

double Mean(const float* x, int n) {
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += x[i];
    return sum / n;
}

// The share of x (less its mean) that a sine at each frequency explains, by least squares.
std::vector<double> ExplainedEnergy(const std::vector<double>& centred, const std::vector<double>& hz,
                                    double sampleRate) {
    std::vector<double> w(hz.size());
    for (std::size_t k = 0; k < hz.size(); ++k) w[k] = kTwoPi * hz[k] / sampleRate;
    SinusoidSums sums(int(w.size()));
    SumAgainst(centred.data(), int(centred.size()), w, true, sums);
    std::vector<double> a(w.size()), b(w.size()), energy(w.size());
    Solve(sums, a, b);
    for (std::size_t k = 0; k < w.size(); ++k) energy[k] = a[k] * sums.xc[k] + b[k] * sums.xs[k];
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
    double best = PeakOf(hz, ExplainedEnergy(centred, hz, sampleRate));
    hz = Grid(best, coarseStep / 8, 8, 0, nyquist);
    if (hz.size() >= 3) best = PeakOf(hz, ExplainedEnergy(centred, hz, sampleRate));
    return std::clamp(best, f0 - widest, f0 + widest);
}

HarmonicFit FitHarmonics(const float* x, int n, double sampleRate, double f0, int maxHarmonics, double* tone,
                         double* quadrature) {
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
        SinusoidSums sums(count);
        SumAgainst(x, n, w, false, sums);
        const int size = 1 + 2 * count;
        std::vector<double> gram(std::size_t(size) * std::size_t(size)), rhs(static_cast<std::size_t>(size));
        auto g = [&](int r, int c) -> double& { return gram[std::size_t(r) * std::size_t(size) + std::size_t(c)]; };
        rhs[0] = fit.dc * n;
        for (int k = 0; k < count; ++k) {
            rhs[std::size_t(1 + 2 * k)] = sums.xc[std::size_t(k)];
            rhs[std::size_t(2 + 2 * k)] = sums.xs[std::size_t(k)];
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
    Synthesise(n, w, a, b, tone, quadrature);
    return fit;
}
