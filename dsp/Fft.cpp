// dsp/Fft.cpp — split-radix FFT with run-time twiddles, in float and in double.
//
// The complex kernel is a decimation-in-frequency split-radix transform over interleaved
// data; it leaves its output in bit-reversed order and a final in-place permutation puts
// it right. Its own "plus" direction computes sum_j z[j] e^(+2*pi*i*jk/N); the "minus"
// direction conjugates the input in the first stage and the output in the permutation.
//
// No twiddle or index table is kept. Twiddles come from sine and cosine calls advanced
// by short recurrences: the large stages seed every chunk of butterflies from a
// double-precision recurrence that is itself re-seeded from sine and cosine, and the
// cache-sized leaf blocks (at most 256 complex points = 512 floats) use a small set of
// twiddles made on the stack at the start of each transform.
#include "dsp/Fft.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kLeafPoints = 256;   // complex points of a leaf block (512 floats)
constexpr int kChunk = 16;         // butterflies per twiddle chunk in the large stages
constexpr int kReseedChunks = 16;  // chunks between exact re-seeds of the large stages

inline std::uint32_t ReverseBits32(std::uint32_t x) {
    x = ((x >> 1) & 0x55555555u) | ((x & 0x55555555u) << 1);
    x = ((x >> 2) & 0x33333333u) | ((x & 0x33333333u) << 2);
    x = ((x >> 4) & 0x0F0F0F0Fu) | ((x & 0x0F0F0F0Fu) << 4);
    x = ((x >> 8) & 0x00FF00FFu) | ((x & 0x00FF00FFu) << 8);
    return (x >> 16) | (x << 16);
}

inline int ReverseBits4(int x) {
    return ((x & 1) << 3) | ((x & 2) << 1) | ((x & 4) >> 1) | ((x & 8) >> 3);
}

// ---- Split-radix butterfly ------------------------------------------------------------
//
// For a block of N complex points with quarter q = N/4 and j < q, with a, b, c, d the
// points j, j+q, j+2q, j+3q and w = e^(+2*pi*i/N):
//   point j    <- a + c                   (feeds the even outputs, an N/2 transform)
//   point j+q  <- b + d
//   point j+2q <- ((a - c) + i(b - d)) w^j    (outputs 4k+1, an N/4 transform)
//   point j+3q <- ((a - c) - i(b - d)) w^3j   (outputs 4k+3, an N/4 transform)
// Done recursively, the outputs end in bit-reversed order.

template <typename T, bool Conj>
inline void Butterfly(T* a, int q, int j, T w1r, T w1i, T w3r, T w3i) {
    T* p0 = a + 2 * j;
    T* p1 = p0 + 2 * q;
    T* p2 = p1 + 2 * q;
    T* p3 = p2 + 2 * q;
    const T s = Conj ? T(-1) : T(1);
    T ar = p0[0], ai = s * p0[1];
    T br = p1[0], bi = s * p1[1];
    T cr = p2[0], ci = s * p2[1];
    T dr = p3[0], di = s * p3[1];
    T t1r = ar - cr, t1i = ai - ci;
    T t2r = br - dr, t2i = bi - di;
    p0[0] = ar + cr;
    p0[1] = ai + ci;
    p1[0] = br + dr;
    p1[1] = bi + di;
    T ur = t1r - t2i, ui = t1i + t2r;
    T vr = t1r + t2i, vi = t1i - t2r;
    p2[0] = ur * w1r - ui * w1i;
    p2[1] = ur * w1i + ui * w1r;
    p3[0] = vr * w3r - vi * w3i;
    p3[1] = vr * w3i + vi * w3r;
}

template <typename T, bool Conj>
inline void ButterflyUnit(T* a, int q) {  // j = 0: both twiddles are 1
    T* p1 = a + 2 * q;
    T* p2 = p1 + 2 * q;
    T* p3 = p2 + 2 * q;
    const T s = Conj ? T(-1) : T(1);
    T ar = a[0], ai = s * a[1];
    T br = p1[0], bi = s * p1[1];
    T cr = p2[0], ci = s * p2[1];
    T dr = p3[0], di = s * p3[1];
    T t1r = ar - cr, t1i = ai - ci;
    T t2r = br - dr, t2i = bi - di;
    a[0] = ar + cr;
    a[1] = ai + ci;
    p1[0] = br + dr;
    p1[1] = bi + di;
    p2[0] = t1r - t2i;
    p2[1] = t1i + t2r;
    p3[0] = t1r + t2i;
    p3[1] = t1i - t2r;
}

// ---- Fixed small kernels (plus direction, bit-reversed output) ------------------------

template <typename T>
inline void Kernel2(T* a) {
    T xr = a[0] - a[2], xi = a[1] - a[3];
    a[0] += a[2];
    a[1] += a[3];
    a[2] = xr;
    a[3] = xi;
}

template <typename T>
inline void Kernel4(T* a) {
    ButterflyUnit<T, false>(a, 1);
    Kernel2(a);
}

template <typename T>
inline void Kernel8(T* a) {
    constexpr T r = T(0.70710678118654752440);
    ButterflyUnit<T, false>(a, 2);
    Butterfly<T, false>(a, 2, 1, r, r, -r, r);
    Kernel4(a);
    Kernel2(a + 8);
    Kernel2(a + 12);
}

template <typename T>
inline void Kernel16(T* a) {
    constexpr T r = T(0.70710678118654752440);
    constexpr T c = T(0.92387953251128675613);  // cos(pi/8)
    constexpr T s = T(0.38268343236508977173);  // sin(pi/8)
    ButterflyUnit<T, false>(a, 4);
    Butterfly<T, false>(a, 4, 1, c, s, s, c);
    Butterfly<T, false>(a, 4, 2, r, r, -r, r);
    Butterfly<T, false>(a, 4, 3, s, c, -c, -s);
    Kernel8(a);
    Kernel4(a + 16);
    Kernel4(a + 24);
}

template <typename T>
inline void SmallKernel(T* a, int points) {
    switch (points) {
    case 2: Kernel2(a); break;
    case 4: Kernel4(a); break;
    case 8: Kernel8(a); break;
    case 16: Kernel16(a); break;
    default: break;
    }
}

// ---- Leaf blocks ----------------------------------------------------------------------

// e^(+2*pi*i*t/points) for t < 3*points/4, made once per transform. Only the first
// eighth is computed by a double-precision rotation recurrence; the rest follows by
// the symmetries of the circle.
template <typename T>
struct LeafTwiddles {
    int points = 0;
    T w[2 * (3 * kLeafPoints / 4)];

    void Fill(int pointCount) {
        points = pointCount;
        const int eighth = points / 8;
        const double step = 2 * kPi / points;
        const double sr = std::cos(step), si = std::sin(step);
        double cr = 1, ci = 0;
        for (int t = 0; t <= eighth; ++t) {
            w[2 * t] = T(cr);
            w[2 * t + 1] = T(ci);
            double nr = cr * sr - ci * si;
            ci = cr * si + ci * sr;
            cr = nr;
        }
        const int quarter = points / 4;
        for (int t = eighth + 1; t <= quarter; ++t) {
            w[2 * t] = w[2 * (quarter - t) + 1];
            w[2 * t + 1] = w[2 * (quarter - t)];
        }
        for (int t = quarter + 1; t < 3 * quarter; ++t) {
            w[2 * t] = -w[2 * (t - quarter) + 1];
            w[2 * t + 1] = w[2 * (t - quarter)];
        }
    }
};

template <typename T, bool Conj>
inline void LeafStage(T* a, int points, const LeafTwiddles<T>& tw) {
    const int q = points / 4;
    const int stride = tw.points / points;
    ButterflyUnit<T, Conj>(a, q);
    for (int j = 1; j < q; ++j) {
        const T* w1 = tw.w + 2 * (j * stride);
        const T* w3 = tw.w + 2 * (3 * j * stride);
        Butterfly<T, Conj>(a, q, j, w1[0], w1[1], w3[0], w3[1]);
    }
}

template <typename T>
void LeafBlock(T* a, int points, const LeafTwiddles<T>& tw) {
    if (points <= 16) {
        SmallKernel(a, points);
        return;
    }
    LeafStage<T, false>(a, points, tw);
    LeafBlock(a, points / 2, tw);
    LeafBlock(a + points, points / 4, tw);
    LeafBlock(a + points + points / 2, points / 4, tw);
}

// ---- Large stages ---------------------------------------------------------------------

template <typename T, bool Conj>
void LargeStage(T* a, int points) {
    const int q = points / 4;
    const double theta = 2 * kPi / points;

    // e^(i*theta*k) and e^(3i*theta*k) for k < kChunk; a chunk's twiddles are its seed
    // times these, so every twiddle is at most two roundings from the exact value.
    T p1r[kChunk], p1i[kChunk], p3r[kChunk], p3i[kChunk];
    {
        const double s1r = std::cos(theta), s1i = std::sin(theta);
        const double s3r = std::cos(3 * theta), s3i = std::sin(3 * theta);
        double c1r = 1, c1i = 0, c3r = 1, c3i = 0;
        for (int k = 0; k < kChunk; ++k) {
            p1r[k] = T(c1r);
            p1i[k] = T(c1i);
            p3r[k] = T(c3r);
            p3i[k] = T(c3i);
            double n1r = c1r * s1r - c1i * s1i;
            c1i = c1r * s1i + c1i * s1r;
            c1r = n1r;
            double n3r = c3r * s3r - c3i * s3i;
            c3i = c3r * s3i + c3i * s3r;
            c3r = n3r;
        }
    }
    const double chunkAngle = theta * kChunk;
    const double step1r = std::cos(chunkAngle), step1i = std::sin(chunkAngle);
    const double step3r = std::cos(3 * chunkAngle), step3i = std::sin(3 * chunkAngle);
    double seed1r = 1, seed1i = 0, seed3r = 1, seed3i = 0;

    T* a0 = a;
    T* a1 = a + 2 * q;
    T* a2 = a + 4 * q;
    T* a3 = a + 6 * q;
    const T s = Conj ? T(-1) : T(1);
    for (int j0 = 0, chunk = 0; j0 < q; j0 += kChunk, ++chunk) {
        if (chunk % kReseedChunks == 0 && chunk > 0) {
            seed1r = std::cos(theta * j0);
            seed1i = std::sin(theta * j0);
            seed3r = std::cos(3 * theta * j0);
            seed3i = std::sin(3 * theta * j0);
        }
        const T e1r = T(seed1r), e1i = T(seed1i), e3r = T(seed3r), e3i = T(seed3i);
        T w1r[kChunk], w1i[kChunk], w3r[kChunk], w3i[kChunk];
        for (int k = 0; k < kChunk; ++k) {
            w1r[k] = e1r * p1r[k] - e1i * p1i[k];
            w1i[k] = e1r * p1i[k] + e1i * p1r[k];
            w3r[k] = e3r * p3r[k] - e3i * p3i[k];
            w3i[k] = e3r * p3i[k] + e3i * p3r[k];
        }
        T* b0 = a0 + 2 * j0;
        T* b1 = a1 + 2 * j0;
        T* b2 = a2 + 2 * j0;
        T* b3 = a3 + 2 * j0;
        for (int k = 0; k < kChunk; ++k) {
            T ar = b0[2 * k], ai = s * b0[2 * k + 1];
            T br = b1[2 * k], bi = s * b1[2 * k + 1];
            T cr = b2[2 * k], ci = s * b2[2 * k + 1];
            T dr = b3[2 * k], di = s * b3[2 * k + 1];
            T t1r = ar - cr, t1i = ai - ci;
            T t2r = br - dr, t2i = bi - di;
            b0[2 * k] = ar + cr;
            b0[2 * k + 1] = ai + ci;
            b1[2 * k] = br + dr;
            b1[2 * k + 1] = bi + di;
            T ur = t1r - t2i, ui = t1i + t2r;
            T vr = t1r + t2i, vi = t1i - t2r;
            b2[2 * k] = ur * w1r[k] - ui * w1i[k];
            b2[2 * k + 1] = ur * w1i[k] + ui * w1r[k];
            b3[2 * k] = vr * w3r[k] - vi * w3i[k];
            b3[2 * k + 1] = vr * w3i[k] + vi * w3r[k];
        }
        double n1r = seed1r * step1r - seed1i * step1i;
        seed1i = seed1r * step1i + seed1i * step1r;
        seed1r = n1r;
        double n3r = seed3r * step3r - seed3i * step3i;
        seed3i = seed3r * step3i + seed3i * step3r;
        seed3r = n3r;
    }
}

// Blocks above the leaf size split into a half and two quarters, depth first, so that
// every block of at most 512 floats is finished while it is in the cache.
template <typename T>
void LargeBlock(T* a, int points, const LeafTwiddles<T>& tw) {
    if (points <= kLeafPoints) {
        LeafBlock(a, points, tw);
        return;
    }
    LargeStage<T, false>(a, points);
    LargeBlock(a, points / 2, tw);
    LargeBlock(a + points, points / 4, tw);
    LargeBlock(a + points + points / 2, points / 4, tw);
}

// ---- Bit-reversal permutation ---------------------------------------------------------

template <typename T, bool Conj>
inline void SwapPoints(T* a, std::uint32_t i, std::uint32_t j) {
    T xr = a[2 * i], xi = a[2 * i + 1];
    a[2 * i] = a[2 * j];
    a[2 * i + 1] = Conj ? -a[2 * j + 1] : a[2 * j + 1];
    a[2 * j] = xr;
    a[2 * j + 1] = Conj ? -xi : xi;
}

template <typename T, bool Conj>
void BitReverse(T* a, int points) {
    int bits = 0;
    while ((1 << bits) < points) ++bits;
    if (bits < 8) {
        for (std::uint32_t i = 0; i < std::uint32_t(points); ++i) {
            std::uint32_t j = ReverseBits32(i) >> (32 - bits);
            if (i < j)
                SwapPoints<T, Conj>(a, i, j);
            else if (i == j && Conj)
                a[2 * i + 1] = -a[2 * i + 1];
        }
        return;
    }
    // Index = (high 4 bits, middle bits, low 4 bits). The partner of (h, m, l) is
    // (rev l, rev m, rev h), so the 256 points of middle value m pair with those of
    // rev m: two small groups of cache lines per step instead of strides across the array.
    const int midBits = bits - 8;
    const int highShift = bits - 4;
    const std::uint32_t midCount = 1u << midBits;
    for (std::uint32_t m = 0; m < midCount; ++m) {
        const std::uint32_t mr = midBits > 0 ? ReverseBits32(m) >> (32 - midBits) : 0;
        if (mr < m) continue;
        for (int h = 0; h < 16; ++h) {
            const std::uint32_t hr = std::uint32_t(ReverseBits4(h));
            const std::uint32_t base = (std::uint32_t(h) << highShift) | (m << 4);
            for (int l = 0; l < 16; ++l) {
                const std::uint32_t i = base | std::uint32_t(l);
                const std::uint32_t j =
                    (std::uint32_t(ReverseBits4(l)) << highShift) | (mr << 4) | hr;
                if (mr > m || i < j)
                    SwapPoints<T, Conj>(a, i, j);
                else if (i == j && Conj)
                    a[2 * i + 1] = -a[2 * i + 1];
            }
        }
    }
}

// ---- Complex kernel -------------------------------------------------------------------

// Transforms m/2 interleaved complex points in place, unscaled.
template <typename T, bool Minus>
void Kernel(T* a, int m) {
    const int points = m / 2;
    if (points < 2) return;
    if (points == 2) {  // one butterfly, the same in both directions
        Kernel2(a);
        return;
    }
    if (points <= 16) {
        if (Minus)
            for (int k = 1; k < m; k += 2) a[k] = -a[k];
        SmallKernel(a, points);
    } else {
        LeafTwiddles<T> tw;
        tw.Fill(points < kLeafPoints ? points : kLeafPoints);
        if (points <= kLeafPoints) {
            LeafStage<T, Minus>(a, points, tw);
            LeafBlock(a, points / 2, tw);
            LeafBlock(a + points, points / 4, tw);
            LeafBlock(a + points + points / 2, points / 4, tw);
        } else {
            LargeStage<T, Minus>(a, points);
            LargeBlock(a, points / 2, tw);
            LargeBlock(a + points, points / 4, tw);
            LargeBlock(a + points + points / 2, points / 4, tw);
        }
    }
    BitReverse<T, Minus>(a, points);
}

// ---- Real transforms ------------------------------------------------------------------
//
// With z[j] = x[2j] + i*x[2j+1] and Z its N-point transform (N = n/2), the real
// spectrum in the plus convention is Y[k] = Z[k] - c_k (Z[k] - conj Z[N-k]) with
// c_k = (1 + i*e^(i*pi*k/N)) / 2, and Y[N-k] follows by symmetry. The inverse step
// uses conj(c_k). The twiddle e^(i*pi*k/N) is advanced by rotation and re-seeded from
// sine and cosine every 32 bins (64 elements).

template <typename T, bool Inverse>
void SeparateHalves(T* a, int n) {
    const int N = n / 2;
    const double theta = kPi / N;
    const T stepR = T(std::cos(theta)), stepI = T(std::sin(theta));
    T wr = 1, wi = 0;
    for (int k = 1; k < N / 2; ++k) {
        if ((k - 1) % 32 == 0) {
            wr = T(std::cos(theta * k));
            wi = T(std::sin(theta * k));
        } else {
            T nr = wr * stepR - wi * stepI;
            wi = wr * stepI + wi * stepR;
            wr = nr;
        }
        const T cr = T(0.5) - T(0.5) * wi;
        const T ci = T(0.5) * wr;
        T* p = a + 2 * k;
        T* r = a + 2 * (N - k);
        const T dr = p[0] - r[0];
        const T di = p[1] + r[1];
        T tr, ti;
        if (Inverse) {
            tr = cr * dr + ci * di;
            ti = cr * di - ci * dr;
        } else {
            tr = cr * dr - ci * di;
            ti = cr * di + ci * dr;
        }
        p[0] -= tr;
        p[1] -= ti;
        r[0] += tr;
        r[1] -= ti;
    }
}

// Forward real transform in the plus convention, unscaled, before the DC and
// half-rate values are combined.
template <typename T>
void RealForwardCore(T* a, int n) {
    if (n > 2) Kernel<T, false>(a, n);
    if (n > 4) SeparateHalves<T, false>(a, n);
}

// Inverse real transform of a doubled, conjugated packed spectrum.
template <typename T>
void RealInverseCore(T* a, int n) {
    const T a0 = a[0], a1 = a[1];
    a[1] = (a0 - a1) * T(0.5);
    a[0] = a0 - a[1];
    if (n > 4) SeparateHalves<T, true>(a, n);
    if (n > 2) Kernel<T, true>(a, n);
}

// ---- Process-wide 64-bit option -------------------------------------------------------

std::atomic<int> use64{0};
std::mutex workMutex;                  // guards the work buffer and serialises its users
std::unique_ptr<double[]> workBuffer;  // guarded by workMutex
unsigned workLength = 0;               // guarded by workMutex

void EnsureWorkBufferLocked(unsigned length) {
    if (!use64.load(std::memory_order_relaxed) || length == workLength) return;
    workBuffer.reset();
    workBuffer.reset(new double[length]);
    workLength = length;
}

// Locks the work buffer for one 64-bit transform; empty when the option is off.
std::unique_lock<std::mutex> LockFor64(unsigned length) {
    if (!use64.load(std::memory_order_acquire)) return {};
    std::unique_lock<std::mutex> lock(workMutex);
    if (!use64.load(std::memory_order_relaxed)) return {};
    EnsureWorkBufferLocked(length);
    return lock;
}

}  // namespace

int GetUse64bitFFT() {
    return use64.load(std::memory_order_acquire);
}

void SetUse64bitFFT(int on, unsigned length) {
    std::lock_guard<std::mutex> lock(workMutex);
    workBuffer.reset();
    if (on) {
        workBuffer.reset(new double[length]);
        workLength = length;
        use64.store(1, std::memory_order_release);
    } else {
        workLength = 0;
        use64.store(0, std::memory_order_release);
    }
}

void EnsureFftWorkBuffer(unsigned length) {
    if (!use64.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(workMutex);
    EnsureWorkBufferLocked(length);
}

unsigned GetFftWorkBufferLength() {
    std::lock_guard<std::mutex> lock(workMutex);
    return workLength;
}

void RealFft(float* data, int n) {
    if (auto lock = LockFor64(unsigned(n))) {
        double* w = workBuffer.get();
        for (int k = 0; k < n; ++k) w[k] = data[k];
        RealForwardCore(w, n);
        const double a0 = w[0], a1 = w[1];
        data[0] = float((a0 + a1) / n);
        data[1] = float((a0 - a1) / n);
        for (int k = 2; k < n; k += 2) {
            data[k] = float(w[k] / n);
            data[k + 1] = float(-w[k + 1] / n);
        }
        return;
    }
    RealForwardCore(data, n);
    const float a0 = data[0], a1 = data[1];
    data[0] = (a0 + a1) / float(n);
    data[1] = (a0 - a1) / float(n);
    const float scale = 1.0f / float(n);
    for (int k = 2; k < n; k += 2) {
        data[k] *= scale;
        data[k + 1] *= -scale;
    }
}

void RealIfft(float* data, int n) {
    if (auto lock = LockFor64(unsigned(n))) {
        double* w = workBuffer.get();
        w[0] = 2.0 * data[0];
        w[1] = 2.0 * data[1];
        for (int k = 2; k < n; k += 2) {
            w[k] = 2.0 * data[k];
            w[k + 1] = -2.0 * data[k + 1];
        }
        RealInverseCore(w, n);
        for (int k = 0; k < n; ++k) data[k] = float(w[k]);
        return;
    }
    data[0] *= 2.0f;
    data[1] *= 2.0f;
    for (int k = 2; k < n; k += 2) {
        data[k] *= 2.0f;
        data[k + 1] *= -2.0f;
    }
    RealInverseCore(data, n);
}

void ComplexFft(float* data, int n) {
    if (auto lock = LockFor64(2u * unsigned(n))) {
        double* w = workBuffer.get();
        for (int k = 0; k < 2 * n; ++k) w[k] = data[k];
        Kernel<double, true>(w, 2 * n);
        for (int k = 0; k < 2 * n; ++k) data[k] = float(w[k] / n);
        return;
    }
    Kernel<float, true>(data, 2 * n);
    const float scale = 1.0f / float(n);
    for (int k = 0; k < 2 * n; ++k) data[k] *= scale;
}

void ComplexIfft(float* data, int n) {
    if (auto lock = LockFor64(2u * unsigned(n))) {
        double* w = workBuffer.get();
        for (int k = 0; k < 2 * n; ++k) w[k] = data[k];
        Kernel<double, false>(w, 2 * n);
        for (int k = 0; k < 2 * n; ++k) data[k] = float(w[k]);
        return;
    }
    Kernel<float, false>(data, 2 * n);
}
