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
//
// The float instance runs its stage loops, fixed kernels, permutation and real
// separation pass two complex points per SSE2 register (four per AVX register where the
// processor has AVX, chosen at run time); the double instance is plain C++. Both
// compute the same algorithm.
#include "dsp/Fft.h"
#include "dsp/MathConstants.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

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

// e^(i*angle*d) for d < count, interleaved, by two short rotation recurrences in double
// (d = 8g + r: the value at 8g times the value at r) seeded from one sine/cosine pair.
// Returns e^(i*angle*count) in endR, endI.
template <typename T>
void RotationSeries(double angle, int count, T* out, double* endR, double* endI) {
    double baseR[9], baseI[9];
    baseR[0] = 1;
    baseI[0] = 0;
    baseR[1] = std::cos(angle);
    baseI[1] = std::sin(angle);
    for (int r = 2; r <= 8; ++r) {
        baseR[r] = baseR[r - 1] * baseR[1] - baseI[r - 1] * baseI[1];
        baseI[r] = baseR[r - 1] * baseI[1] + baseI[r - 1] * baseR[1];
    }
    double gr = 1, gi = 0;  // e^(i*angle*8g)
    int d = 0;
    while (d < count) {
        for (int r = 0; r < 8 && d < count; ++r, ++d) {
            out[2 * d] = T(gr * baseR[r] - gi * baseI[r]);
            out[2 * d + 1] = T(gr * baseI[r] + gi * baseR[r]);
        }
        if (d % 8 == 0) {
            const double nr = gr * baseR[8] - gi * baseI[8];
            gi = gr * baseI[8] + gi * baseR[8];
            gr = nr;
        }
    }
    // count is a multiple of 8 wherever the end value is used
    *endR = gr;
    *endI = gi;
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

// Butterflies j = 0 .. count-1 of a block whose quarter is q, with the twiddles
// w^j and w^3j interleaved (re, im) in w1 and w3.
template <typename T, bool Conj>
inline void StageRange(T* a, int q, const T* w1, const T* w3, int count, int stride = 1) {
    for (int j = 0; j < count; ++j)
        Butterfly<T, Conj>(a, q, j, w1[2 * j * stride], w1[2 * j * stride + 1], w3[2 * j * stride],
                           w3[2 * j * stride + 1]);
}

#if defined(__SSE2__)
// Two complex points per SSE register: [re_j, im_j, re_j+1, im_j+1].
inline __m128 SignOfRe() { return _mm_castsi128_ps(_mm_set_epi32(0, int(0x80000000u), 0, int(0x80000000u))); }
inline __m128 SignOfIm() { return _mm_castsi128_ps(_mm_set_epi32(int(0x80000000u), 0, int(0x80000000u), 0)); }
inline __m128 SwapReIm(__m128 x) { return _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 3, 0, 1)); }

inline __m128 ComplexMul(__m128 x, __m128 w) {
    const __m128 wr = _mm_shuffle_ps(w, w, _MM_SHUFFLE(2, 2, 0, 0));
    const __m128 wi = _mm_shuffle_ps(w, w, _MM_SHUFFLE(3, 3, 1, 1));
    return _mm_add_ps(_mm_mul_ps(x, wr), _mm_xor_ps(_mm_mul_ps(SwapReIm(x), wi), SignOfRe()));
}

// Two complex twiddles: adjacent ones, or every stride-th.
inline __m128 LoadTwiddles(const float* w, int j, int stride) {
    if (stride == 1) return _mm_loadu_ps(w + 2 * j);
    const __m128 lo = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(w + 2 * j * stride));
    return _mm_loadh_pi(lo, reinterpret_cast<const __m64*>(w + 2 * (j + 1) * stride));
}

template <bool Conj>
inline void StageRangeSse(float* a, int q, const float* w1, const float* w3, int count, int stride = 1) {
    float* p1 = a + 2 * q;
    float* p2 = p1 + 2 * q;
    float* p3 = p2 + 2 * q;
    const __m128 negRe = SignOfRe(), negIm = SignOfIm();
    for (int k = 0; k < 2 * count; k += 4) {
        __m128 va = _mm_loadu_ps(a + k), vb = _mm_loadu_ps(p1 + k);
        __m128 vc = _mm_loadu_ps(p2 + k), vd = _mm_loadu_ps(p3 + k);
        if (Conj) {
            va = _mm_xor_ps(va, negIm);
            vb = _mm_xor_ps(vb, negIm);
            vc = _mm_xor_ps(vc, negIm);
            vd = _mm_xor_ps(vd, negIm);
        }
        const __m128 t1 = _mm_sub_ps(va, vc), t2 = _mm_sub_ps(vb, vd);
        _mm_storeu_ps(a + k, _mm_add_ps(va, vc));
        _mm_storeu_ps(p1 + k, _mm_add_ps(vb, vd));
        const __m128 it2 = _mm_xor_ps(SwapReIm(t2), negRe);  // i * t2
        _mm_storeu_ps(p2 + k, ComplexMul(_mm_add_ps(t1, it2), LoadTwiddles(w1, k / 2, stride)));
        _mm_storeu_ps(p3 + k, ComplexMul(_mm_sub_ps(t1, it2), LoadTwiddles(w3, k / 2, stride)));
    }
}

#if defined(__x86_64__) || defined(__i386__)
#define KELVO_FFT_AVX 1
// The same stage loop on four complex points per 256-bit register, for processors that
// have AVX (chosen at run time; the SSE2 loop is the baseline).
__attribute__((target("avx"))) inline __m256 ComplexMulAvx(__m256 x, __m256 w) {
    const __m256 wr = _mm256_moveldup_ps(w);
    const __m256 wi = _mm256_movehdup_ps(w);
    const __m256 swapped = _mm256_permute_ps(x, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm256_addsub_ps(_mm256_mul_ps(x, wr), _mm256_mul_ps(swapped, wi));
}

__attribute__((target("avx"))) inline __m256 LoadTwiddlesAvx(const float* w, int j, int stride) {
    if (stride == 1) return _mm256_loadu_ps(w + 2 * j);
    const __m128 lo = LoadTwiddles(w, j, stride), hi = LoadTwiddles(w, j + 2, stride);
    return _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1);
}

template <bool Conj>
__attribute__((target("avx"))) void StageRangeAvx(float* a, int q, const float* w1, const float* w3, int count,
                                                  int stride) {
    float* p1 = a + 2 * q;
    float* p2 = p1 + 2 * q;
    float* p3 = p2 + 2 * q;
    const __m256 negRe = _mm256_castsi256_ps(_mm256_set_epi32(0, int(0x80000000u), 0, int(0x80000000u), 0,
                                                              int(0x80000000u), 0, int(0x80000000u)));
    const __m256 negIm = _mm256_castsi256_ps(_mm256_set_epi32(int(0x80000000u), 0, int(0x80000000u), 0,
                                                              int(0x80000000u), 0, int(0x80000000u), 0));
    for (int k = 0; k < 2 * count; k += 8) {
        __m256 va = _mm256_loadu_ps(a + k), vb = _mm256_loadu_ps(p1 + k);
        __m256 vc = _mm256_loadu_ps(p2 + k), vd = _mm256_loadu_ps(p3 + k);
        if (Conj) {
            va = _mm256_xor_ps(va, negIm);
            vb = _mm256_xor_ps(vb, negIm);
            vc = _mm256_xor_ps(vc, negIm);
            vd = _mm256_xor_ps(vd, negIm);
        }
        const __m256 t1 = _mm256_sub_ps(va, vc), t2 = _mm256_sub_ps(vb, vd);
        _mm256_storeu_ps(a + k, _mm256_add_ps(va, vc));
        _mm256_storeu_ps(p1 + k, _mm256_add_ps(vb, vd));
        const __m256 it2 = _mm256_xor_ps(_mm256_permute_ps(t2, _MM_SHUFFLE(2, 3, 0, 1)), negRe);  // i * t2
        _mm256_storeu_ps(p2 + k, ComplexMulAvx(_mm256_add_ps(t1, it2), LoadTwiddlesAvx(w1, k / 2, stride)));
        _mm256_storeu_ps(p3 + k, ComplexMulAvx(_mm256_sub_ps(t1, it2), LoadTwiddlesAvx(w3, k / 2, stride)));
    }
}

inline bool HasAvx() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return has;
}
#endif

template <bool Conj>
inline void StageRangeFloat(float* a, int q, const float* w1, const float* w3, int count, int stride) {
#ifdef KELVO_FFT_AVX
    if (count % 4 == 0 && HasAvx()) {
        StageRangeAvx<Conj>(a, q, w1, w3, count, stride);
        return;
    }
#endif
    StageRangeSse<Conj>(a, q, w1, w3, count, stride);
}

template <>
inline void StageRange<float, false>(float* a, int q, const float* w1, const float* w3, int count, int stride) {
    StageRangeFloat<false>(a, q, w1, w3, count, stride);
}
template <>
inline void StageRange<float, true>(float* a, int q, const float* w1, const float* w3, int count, int stride) {
    StageRangeFloat<true>(a, q, w1, w3, count, stride);
}
#endif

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

#if defined(__SSE2__)
// The same kernels on two complex points per register.
template <>
inline void Kernel2<float>(float* a) {
    const __m128 x = _mm_loadu_ps(a);
    const __m128 y = _mm_shuffle_ps(x, x, _MM_SHUFFLE(1, 0, 3, 2));
    _mm_storeu_ps(a, _mm_movelh_ps(_mm_add_ps(x, y), _mm_sub_ps(x, y)));
}

template <>
inline void Kernel4<float>(float* a) {
    const __m128 lo = _mm_loadu_ps(a), hi = _mm_loadu_ps(a + 4);
    const __m128 sum = _mm_add_ps(lo, hi), diff = _mm_sub_ps(lo, hi);  // [s0, s1], [d0, d1]
    const __m128 x = _mm_movelh_ps(sum, diff);                         // [s0, d0]
    __m128 y = _mm_movehl_ps(diff, sum);                               // [s1, d1]
    // [s1, i*d1]: swap and negate only in the upper complex
    const __m128 upperSwapped = _mm_xor_ps(SwapReIm(y), SignOfRe());
    y = _mm_shuffle_ps(y, upperSwapped, _MM_SHUFFLE(3, 2, 1, 0));
    const __m128 plus = _mm_add_ps(x, y), minus = _mm_sub_ps(x, y);    // [o0, o2], [o1, o3]
    _mm_storeu_ps(a, _mm_movelh_ps(plus, minus));
    _mm_storeu_ps(a + 4, _mm_movehl_ps(minus, plus));
}

template <>
inline void Kernel8<float>(float* a) {
    constexpr float r = 0.70710678118654752440f;
    alignas(16) static constexpr float w1[4] = {1, 0, r, r};
    alignas(16) static constexpr float w3[4] = {1, 0, -r, r};
    StageRangeSse<false>(a, 2, w1, w3, 2);
    Kernel4(a);
    Kernel2(a + 8);
    Kernel2(a + 12);
}

template <>
inline void Kernel16<float>(float* a) {
    constexpr float r = 0.70710678118654752440f;
    constexpr float c = 0.92387953251128675613f;
    constexpr float s = 0.38268343236508977173f;
    alignas(16) static constexpr float w1[8] = {1, 0, c, s, r, r, s, c};
    alignas(16) static constexpr float w3[8] = {1, 0, s, c, -r, r, -c, -s};
    StageRangeSse<false>(a, 4, w1, w3, 4);
    Kernel8(a);
    Kernel4(a + 16);
    Kernel4(a + 24);
}
#endif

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

// The twiddles of the leaf stages, made once per transform: w^j and w^3j for
// w = e^(+2*pi*i/points), j < points/4, side by side so that a stage reads them in
// order; a smaller stage of size P reads every (points/P)-th of them. Only the first
// eighth of the circle is computed (by rotation recurrences); the rest follows by its
// symmetries.
template <typename T>
struct LeafTwiddles {
    int points = 0;
    T w1[2 * (kLeafPoints / 4)];
    T w3[2 * (kLeafPoints / 4)];

    void Fill(int pointCount) {
        points = pointCount;
        const int quarter = points / 4, eighth = points / 8;
        double endR, endI;
        RotationSeries(2 * kPi / points, eighth + 1, w1, &endR, &endI);
        for (int t = eighth + 1; t < quarter; ++t) {
            w1[2 * t] = w1[2 * (quarter - t) + 1];
            w1[2 * t + 1] = w1[2 * (quarter - t)];
        }
        for (int j = 0; j < quarter; ++j) {  // w^3j from the first quarter of the circle
            const int t = 3 * j;
            if (t < quarter) {
                w3[2 * j] = w1[2 * t];
                w3[2 * j + 1] = w1[2 * t + 1];
            } else if (t < 2 * quarter) {
                w3[2 * j] = -w1[2 * (t - quarter) + 1];
                w3[2 * j + 1] = w1[2 * (t - quarter)];
            } else {
                w3[2 * j] = -w1[2 * (t - 2 * quarter)];
                w3[2 * j + 1] = -w1[2 * (t - 2 * quarter) + 1];
            }
        }
    }
};

template <typename T, bool Conj>
inline void LeafStage(T* a, int points, const LeafTwiddles<T>& tw) {
    StageRange<T, Conj>(a, points / 4, tw.w1, tw.w3, points / 4, tw.points / points);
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

// What a large stage of one size needs, made the first time a transform reaches that
// size: e^(i*theta*k) and e^(3i*theta*k) for k < kChunk (interleaved) and the chunk
// steps e^(i*theta*kChunk), e^(3i*theta*kChunk) in double, theta = 2*pi/points.
template <typename T>
struct LargeStageTwiddles {
    bool ready = false;
    T p1[2 * kChunk], p3[2 * kChunk];
    double step1r, step1i, step3r, step3i;

    void Fill(int points) {
        // e^(3i*phi) is the cube of e^(i*phi), taken in double.
        const double theta = 2 * kPi / points;
        double e1[2 * kChunk];
        RotationSeries(theta, kChunk, e1, &step1r, &step1i);
        auto cube = [](double r, double i, double* cr, double* ci) {
            const double r2 = r * r - i * i, i2 = 2 * r * i;
            *cr = r2 * r - i2 * i;
            *ci = r2 * i + i2 * r;
        };
        for (int k = 0; k < kChunk; ++k) {
            double r3, i3;
            cube(e1[2 * k], e1[2 * k + 1], &r3, &i3);
            p1[2 * k] = T(e1[2 * k]);
            p1[2 * k + 1] = T(e1[2 * k + 1]);
            p3[2 * k] = T(r3);
            p3[2 * k + 1] = T(i3);
        }
        cube(step1r, step1i, &step3r, &step3i);
        ready = true;
    }
};

// All twiddles of one transform: the leaf set and one entry per large stage size.
template <typename T>
struct Twiddles {
    LeafTwiddles<T> leaf;
    LargeStageTwiddles<T> large[32];  // indexed by log2 of the stage size

    LargeStageTwiddles<T>& Large(int points) {
        int bits = 0;
        while ((1 << bits) < points) ++bits;
        if (!large[bits].ready) large[bits].Fill(points);
        return large[bits];
    }
};

// w[k] = e * p[k] for the kChunk interleaved complex values of p.
template <typename T>
inline void RotateAll(const T* p, T er, T ei, T* w) {
    for (int k = 0; k < kChunk; ++k) {
        w[2 * k] = er * p[2 * k] - ei * p[2 * k + 1];
        w[2 * k + 1] = er * p[2 * k + 1] + ei * p[2 * k];
    }
}

#if defined(__SSE2__)
template <>
inline void RotateAll<float>(const float* p, float er, float ei, float* w) {
    const __m128 e = _mm_setr_ps(er, ei, er, ei);
    for (int k = 0; k < 2 * kChunk; k += 4) _mm_storeu_ps(w + k, ComplexMul(_mm_loadu_ps(p + k), e));
}
#endif

// A chunk's twiddles are its seed times the stage's p1/p3, so each is at most two
// roundings from the exact value. The seeds advance by a double-precision rotation and
// are re-seeded from sine and cosine every kReseedChunks chunks.
template <typename T, bool Conj>
void LargeStage(T* a, int points, LargeStageTwiddles<T>& tw) {
    const int q = points / 4;
    const double theta = 2 * kPi / points;
    double seed1r = 1, seed1i = 0, seed3r = 1, seed3i = 0;
    for (int j0 = 0, chunk = 0; j0 < q; j0 += kChunk, ++chunk) {
        if (chunk % kReseedChunks == 0 && chunk > 0) {
            seed1r = std::cos(theta * j0);
            seed1i = std::sin(theta * j0);
            seed3r = std::cos(3 * theta * j0);
            seed3i = std::sin(3 * theta * j0);
        }
        const T e1r = T(seed1r), e1i = T(seed1i), e3r = T(seed3r), e3i = T(seed3i);
        T w1[2 * kChunk], w3[2 * kChunk];
        RotateAll(tw.p1, e1r, e1i, w1);
        RotateAll(tw.p3, e3r, e3i, w3);
        StageRange<T, Conj>(a + 2 * j0, q, w1, w3, kChunk);
        double n1r = seed1r * tw.step1r - seed1i * tw.step1i;
        seed1i = seed1r * tw.step1i + seed1i * tw.step1r;
        seed1r = n1r;
        double n3r = seed3r * tw.step3r - seed3i * tw.step3i;
        seed3i = seed3r * tw.step3i + seed3i * tw.step3r;
        seed3r = n3r;
    }
}

// Blocks above the leaf size split into a half and two quarters, depth first, so that
// every block of at most 512 floats is finished while it is in the cache.
template <typename T>
void LargeBlock(T* a, int points, Twiddles<T>& tw) {
    if (points <= kLeafPoints) {
        LeafBlock(a, points, tw.leaf);
        return;
    }
    LargeStage<T, false>(a, points, tw.Large(points));
    LargeBlock(a, points / 2, tw);
    LargeBlock(a + points, points / 4, tw);
    LargeBlock(a + points + points / 2, points / 4, tw);
}

// ---- Bit-reversal permutation ---------------------------------------------------------

template <typename T, bool Conj>
inline void SwapPoints(T* a, std::uint32_t i, std::uint32_t j) {
    T* x = a + 2 * i;
    T* y = a + 2 * j;
    if (Conj) {
        T xr = x[0], xi = x[1];
        x[0] = y[0];
        x[1] = -y[1];
        y[0] = xr;
        y[1] = -xi;
    } else {  // one complex value moved as a whole
        T tmp[2];
        std::memcpy(tmp, x, sizeof tmp);
        std::memcpy(x, y, sizeof tmp);
        std::memcpy(y, tmp, sizeof tmp);
    }
}

// Swaps the 256 points (h, m, l) with their partners (rev l, rev m, rev h) for a middle
// value m below its reverse.
template <typename T, bool Conj>
inline void SwapGroups(T* a, int highShift, std::uint32_t mid, std::uint32_t midR) {
    for (std::uint32_t h = 0; h < 16; ++h) {
        const std::uint32_t hr = std::uint32_t(ReverseBits4(int(h)));
        for (std::uint32_t l = 0; l < 16; ++l)
            SwapPoints<T, Conj>(a, (h << highShift) | mid | l,
                                (std::uint32_t(ReverseBits4(int(l))) << highShift) | midR | hr);
    }
}

#if defined(__SSE2__)
// The same swap as 2x2 transposes of complex points: (h, l), (h, l+1), (h+8, l),
// (h+8, l+1) for even l have the partners (rl, rh), (rl+8, rh), (rl, rh+1),
// (rl+8, rh+1), which are two adjacent pairs again.
template <bool Conj>
inline void SwapGroupsSse(float* a, int highShift, std::uint32_t mid, std::uint32_t midR) {
    const __m128 negIm = SignOfIm();
    for (std::uint32_t h = 0; h < 8; ++h) {
        const std::uint32_t hr = std::uint32_t(ReverseBits4(int(h)));  // even: rev(h+8) = hr + 1
        float* rowA = a + 2 * ((h << highShift) | mid);
        float* rowB = a + 2 * (((h + 8) << highShift) | mid);
        for (std::uint32_t l = 0; l < 16; l += 2) {
            const std::uint32_t lr = std::uint32_t(ReverseBits4(int(l)));  // rev(l+1) = lr + 8
            float* p = a + 2 * ((lr << highShift) | midR | hr);
            float* q = a + 2 * (((lr + 8) << highShift) | midR | hr);
            __m128 va = _mm_loadu_ps(rowA + 2 * l), vb = _mm_loadu_ps(rowB + 2 * l);
            __m128 vp = _mm_loadu_ps(p), vq = _mm_loadu_ps(q);
            if (Conj) {
                va = _mm_xor_ps(va, negIm);
                vb = _mm_xor_ps(vb, negIm);
                vp = _mm_xor_ps(vp, negIm);
                vq = _mm_xor_ps(vq, negIm);
            }
            _mm_storeu_ps(rowA + 2 * l, _mm_movelh_ps(vp, vq));
            _mm_storeu_ps(rowB + 2 * l, _mm_movehl_ps(vq, vp));
            _mm_storeu_ps(p, _mm_movelh_ps(va, vb));
            _mm_storeu_ps(q, _mm_movehl_ps(vb, va));
        }
    }
}

// Within one self-paired group the 2x2 blocks (h, l) (h < 8, l even) map to the blocks
// (rev l, rev h); each pair of blocks is swapped once and a block mapped to itself is
// transposed in place.
template <bool Conj>
inline void ReverseGroupSse(float* a, int highShift, std::uint32_t mid) {
    const __m128 negIm = SignOfIm();
    for (std::uint32_t h = 0; h < 8; ++h) {
        const std::uint32_t hr = std::uint32_t(ReverseBits4(int(h)));
        float* rowA = a + 2 * ((h << highShift) | mid);
        float* rowB = a + 2 * (((h + 8) << highShift) | mid);
        // Block (h, l) pairs with block (rev l, rev h); taking lr = rev l from h up visits
        // each pair once (for lr == h only l <= rev h).
        for (std::uint32_t lr = h; lr < 8; ++lr) {
            const std::uint32_t l = std::uint32_t(ReverseBits4(int(lr)));
            if (lr == h && l > hr) continue;
            __m128 va = _mm_loadu_ps(rowA + 2 * l), vb = _mm_loadu_ps(rowB + 2 * l);
            if (Conj) {
                va = _mm_xor_ps(va, negIm);
                vb = _mm_xor_ps(vb, negIm);
            }
            if (lr == h && l == hr) {  // the block maps to itself: transpose in place
                _mm_storeu_ps(rowA + 2 * l, _mm_movelh_ps(va, vb));
                _mm_storeu_ps(rowB + 2 * l, _mm_movehl_ps(vb, va));
                continue;
            }
            float* p = a + 2 * ((lr << highShift) | mid | hr);
            float* q = a + 2 * (((lr + 8) << highShift) | mid | hr);
            __m128 vp = _mm_loadu_ps(p), vq = _mm_loadu_ps(q);
            if (Conj) {
                vp = _mm_xor_ps(vp, negIm);
                vq = _mm_xor_ps(vq, negIm);
            }
            _mm_storeu_ps(rowA + 2 * l, _mm_movelh_ps(vp, vq));
            _mm_storeu_ps(rowB + 2 * l, _mm_movehl_ps(vq, vp));
            _mm_storeu_ps(p, _mm_movelh_ps(va, vb));
            _mm_storeu_ps(q, _mm_movehl_ps(vb, va));
        }
    }
}

template <>
inline void SwapGroups<float, false>(float* a, int highShift, std::uint32_t mid, std::uint32_t midR) {
    SwapGroupsSse<false>(a, highShift, mid, midR);
}
template <>
inline void SwapGroups<float, true>(float* a, int highShift, std::uint32_t mid, std::uint32_t midR) {
    SwapGroupsSse<true>(a, highShift, mid, midR);
}
#endif

// Vectorised permutation of a self-paired group where there is one; false otherwise.
template <typename T, bool Conj>
inline bool ReverseSelfGroup(T*, int, std::uint32_t) {
    return false;
}

#if defined(__SSE2__)
template <>
inline bool ReverseSelfGroup<float, false>(float* a, int highShift, std::uint32_t mid) {
    ReverseGroupSse<false>(a, highShift, mid);
    return true;
}
template <>
inline bool ReverseSelfGroup<float, true>(float* a, int highShift, std::uint32_t mid) {
    ReverseGroupSse<true>(a, highShift, mid);
    return true;
}
#endif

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
    // Index = (high 4 bits h, middle bits m, low 4 bits l); its partner is
    // (rev l, rev m, rev h). The 256 points of middle value m pair with those of rev m,
    // two small groups of cache lines at a time instead of strides across the array.
    const int midBits = bits - 8;
    const int highShift = bits - 4;
    const std::uint32_t midCount = 1u << midBits;
    for (std::uint32_t m = 0; m < midCount; ++m) {
        const std::uint32_t mr = midBits > 0 ? ReverseBits32(m) >> (32 - midBits) : 0;
        if (mr < m) continue;
        const std::uint32_t mid = m << 4, midR = mr << 4;
        if (mr > m) {
            SwapGroups<T, Conj>(a, highShift, mid, midR);
        } else if (ReverseSelfGroup<T, Conj>(a, highShift, mid)) {
        } else {
            // Within one group: (h, m, l) pairs with (rev l, m, rev h). Taking lr = rev l
            // above h visits each pair once; lr == h is a fixed point.
            for (std::uint32_t h = 0; h < 16; ++h) {
                const std::uint32_t hr = std::uint32_t(ReverseBits4(int(h)));
                for (std::uint32_t lr = h + 1; lr < 16; ++lr)
                    SwapPoints<T, Conj>(a, (h << highShift) | mid | std::uint32_t(ReverseBits4(int(lr))),
                                        (lr << highShift) | mid | hr);
                if (Conj) {
                    T* fixed = a + 2 * ((h << highShift) | mid | hr);
                    fixed[1] = -fixed[1];
                }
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
        Twiddles<T> tw;
        tw.leaf.Fill(points < kLeafPoints ? points : kLeafPoints);
        if (points <= kLeafPoints) {
            LeafStage<T, Minus>(a, points, tw.leaf);
            LeafBlock(a, points / 2, tw.leaf);
            LeafBlock(a + points, points / 4, tw.leaf);
            LeafBlock(a + points + points / 2, points / 4, tw.leaf);
        } else {
            LargeStage<T, Minus>(a, points, tw.Large(points));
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

// Bins k0 .. k0+count-1 and their mirrors N-k. The twiddle of bin k0+d is
// w = seed * rotation[d], c = (1 + i*w)/2 (conjugated for the inverse); the results are
// multiplied by (scaleRe, scaleIm).
template <typename T, bool Inverse>
inline void SeparateBlockScalar(T* a, int N, int k0, int count, const T* rotation, T seedR, T seedI, T scaleRe,
                                T scaleIm) {
    for (int d = 0; d < count; ++d) {
        const T wr = seedR * rotation[2 * d] - seedI * rotation[2 * d + 1];
        const T wi = seedR * rotation[2 * d + 1] + seedI * rotation[2 * d];
        const T cr = T(0.5) - T(0.5) * wi;
        const T ci = Inverse ? -(T(0.5) * wr) : T(0.5) * wr;
        T* p = a + 2 * (k0 + d);
        T* r = a + 2 * (N - k0 - d);
        const T dr = p[0] - r[0];
        const T di = p[1] + r[1];
        const T tr = cr * dr - ci * di;
        const T ti = cr * di + ci * dr;
        p[0] = (p[0] - tr) * scaleRe;
        p[1] = (p[1] - ti) * scaleIm;
        r[0] = (r[0] + tr) * scaleRe;
        r[1] = (r[1] - ti) * scaleIm;
    }
}

template <typename T, bool Inverse>
inline void SeparateBlock(T* a, int N, int k0, int count, const T* rotation, T seedR, T seedI, T scaleRe,
                          T scaleIm) {
    SeparateBlockScalar<T, Inverse>(a, N, k0, count, rotation, seedR, seedI, scaleRe, scaleIm);
}

#if defined(__SSE2__)
template <bool Inverse>
inline void SeparateBlockSse(float* a, int N, int k0, int count, const float* rotation, float seedR, float seedI,
                             float scaleRe, float scaleIm) {
    const __m128 negRe = SignOfRe(), negIm = SignOfIm();
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 halfRe = _mm_setr_ps(0.5f, 0.0f, 0.5f, 0.0f);
    const __m128 seed = _mm_setr_ps(seedR, seedI, seedR, seedI);
    const __m128 scale = _mm_setr_ps(scaleRe, scaleIm, scaleRe, scaleIm);
    int d = 0;
    for (; d + 2 <= count; d += 2) {
        const __m128 w = ComplexMul(_mm_loadu_ps(rotation + 2 * d), seed);
        __m128 c = _mm_add_ps(halfRe, _mm_mul_ps(half, _mm_xor_ps(SwapReIm(w), negRe)));  // (1 + i*w)/2
        if (Inverse) c = _mm_xor_ps(c, negIm);
        float* pp = a + 2 * (k0 + d);
        float* rp = a + 2 * (N - k0 - d - 1);  // bins N-k-1, N-k
        const __m128 p = _mm_loadu_ps(pp);
        const __m128 rRaw = _mm_loadu_ps(rp);
        const __m128 r = _mm_shuffle_ps(rRaw, rRaw, _MM_SHUFFLE(1, 0, 3, 2));  // bins N-k, N-k-1
        const __m128 diff = _mm_add_ps(p, _mm_xor_ps(r, negRe));              // p - conj(r)
        const __m128 t = ComplexMul(diff, c);
        const __m128 pNew = _mm_mul_ps(_mm_sub_ps(p, t), scale);
        const __m128 rNew = _mm_mul_ps(_mm_add_ps(r, _mm_xor_ps(t, negIm)), scale);  // r + conj(t)
        _mm_storeu_ps(pp, pNew);
        _mm_storeu_ps(rp, _mm_shuffle_ps(rNew, rNew, _MM_SHUFFLE(1, 0, 3, 2)));
    }
    if (d < count)
        SeparateBlockScalar<float, Inverse>(a, N, k0 + d, count - d, rotation + 2 * d, seedR, seedI, scaleRe,
                                            scaleIm);
}

#ifdef KELVO_FFT_AVX
// Reverses the order of the four complex values of a register (an involution).
__attribute__((target("avx"))) inline __m256 ReverseComplex4(__m256 x) {
    return _mm256_permute_ps(_mm256_permute2f128_ps(x, x, 1), _MM_SHUFFLE(1, 0, 3, 2));
}

// Four bins and their four mirrors per iteration; returns how many bins it did.
template <bool Inverse>
__attribute__((target("avx"))) int SeparateBlockAvx(float* a, int N, int k0, int count, const float* rotation,
                                                    float seedR, float seedI, float scaleRe, float scaleIm) {
    const __m256 negRe = _mm256_castsi256_ps(_mm256_set_epi32(0, int(0x80000000u), 0, int(0x80000000u), 0,
                                                              int(0x80000000u), 0, int(0x80000000u)));
    const __m256 negIm = _mm256_castsi256_ps(_mm256_set_epi32(int(0x80000000u), 0, int(0x80000000u), 0,
                                                              int(0x80000000u), 0, int(0x80000000u), 0));
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 halfRe = _mm256_setr_ps(0.5f, 0.0f, 0.5f, 0.0f, 0.5f, 0.0f, 0.5f, 0.0f);
    const __m256 seed = _mm256_setr_ps(seedR, seedI, seedR, seedI, seedR, seedI, seedR, seedI);
    const __m256 scale = _mm256_setr_ps(scaleRe, scaleIm, scaleRe, scaleIm, scaleRe, scaleIm, scaleRe, scaleIm);
    int d = 0;
    for (; d + 4 <= count; d += 4) {
        const __m256 w = ComplexMulAvx(_mm256_loadu_ps(rotation + 2 * d), seed);
        __m256 c = _mm256_add_ps(halfRe, _mm256_mul_ps(half, _mm256_xor_ps(_mm256_permute_ps(w, _MM_SHUFFLE(2, 3, 0, 1)), negRe)));
        if (Inverse) c = _mm256_xor_ps(c, negIm);
        float* pp = a + 2 * (k0 + d);
        float* rp = a + 2 * (N - k0 - d - 3);  // bins N-k-3 .. N-k
        const __m256 p = _mm256_loadu_ps(pp);
        const __m256 r = ReverseComplex4(_mm256_loadu_ps(rp));  // bins N-k .. N-k-3
        const __m256 diff = _mm256_add_ps(p, _mm256_xor_ps(r, negRe));
        const __m256 t = ComplexMulAvx(diff, c);
        _mm256_storeu_ps(pp, _mm256_mul_ps(_mm256_sub_ps(p, t), scale));
        _mm256_storeu_ps(rp, ReverseComplex4(_mm256_mul_ps(_mm256_add_ps(r, _mm256_xor_ps(t, negIm)), scale)));
    }
    return d;
}
#endif

template <bool Inverse>
inline void SeparateBlockFloat(float* a, int N, int k0, int count, const float* rotation, float seedR, float seedI,
                               float scaleRe, float scaleIm) {
    int done = 0;
#ifdef KELVO_FFT_AVX
    if (HasAvx()) done = SeparateBlockAvx<Inverse>(a, N, k0, count, rotation, seedR, seedI, scaleRe, scaleIm);
#endif
    if (done < count)
        SeparateBlockSse<Inverse>(a, N, k0 + done, count - done, rotation + 2 * done, seedR, seedI, scaleRe, scaleIm);
}

template <>
inline void SeparateBlock<float, false>(float* a, int N, int k0, int count, const float* rotation, float seedR,
                                        float seedI, float scaleRe, float scaleIm) {
    SeparateBlockFloat<false>(a, N, k0, count, rotation, seedR, seedI, scaleRe, scaleIm);
}
template <>
inline void SeparateBlock<float, true>(float* a, int N, int k0, int count, const float* rotation, float seedR,
                                       float seedI, float scaleRe, float scaleIm) {
    SeparateBlockFloat<true>(a, N, k0, count, rotation, seedR, seedI, scaleRe, scaleIm);
}
#endif

// Bins 1 .. N/2-1 with their mirrors (the middle bin N/2 is left alone: c = 0 there).
// Every block of 32 bins (64 elements) is seeded from sine and cosine at its first bin
// and advanced by the rotations e^(i*pi*d/N), d < 32.
template <typename T, bool Inverse>
void SeparateHalves(T* a, int n, T scaleRe, T scaleIm) {
    const int N = n / 2;
    const double theta = kPi / N;
    T rotation[64];
    double endR, endI;
    RotationSeries(theta, 32, rotation, &endR, &endI);
    for (int k0 = 1; k0 < N / 2; k0 += 32) {
        const int count = N / 2 - k0 < 32 ? N / 2 - k0 : 32;
        SeparateBlock<T, Inverse>(a, N, k0, count, rotation, T(std::cos(theta * k0)), T(std::sin(theta * k0)),
                                  scaleRe, scaleIm);
    }
}

// Forward real transform in the plus convention, unscaled, before the DC and
// half-rate values are combined.
template <typename T>
void RealForwardCore(T* a, int n) {
    if (n > 2) Kernel<T, false>(a, n);
    if (n > 4) SeparateHalves<T, false>(a, n, T(1), T(1));
}

// Inverse real transform of a doubled, conjugated packed spectrum.
template <typename T>
void RealInverseCore(T* a, int n) {
    const T a0 = a[0], a1 = a[1];
    a[1] = (a0 - a1) * T(0.5);
    a[0] = a0 - a[1];
    if (n > 4) SeparateHalves<T, true>(a, n, T(1), T(1));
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
    // Float path: the 1/n scaling and the sign of the imaginary parts are folded into
    // the separation pass.
    if (n > 2) Kernel<float, false>(data, n);
    const float scale = 1.0f / float(n);
    if (n > 4) {
        SeparateHalves<float, false>(data, n, scale, -scale);
        data[n / 2] *= scale;  // the middle bin, untouched by the separation
        data[n / 2 + 1] *= -scale;
    } else if (n == 4) {
        data[2] *= scale;
        data[3] *= -scale;
    }
    const float a0 = data[0], a1 = data[1];
    data[0] = (a0 + a1) / float(n);
    data[1] = (a0 - a1) / float(n);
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
