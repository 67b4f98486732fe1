// dsp/Mls.cpp — maximum-length sequences from a Fibonacci shift register, and their
// deconvolution by a fast Hadamard transform between two permutations.
//
// Why the transform works: with the recording scattered to the states the register
// takes (work[register_k] = rec[k]), the Hadamard transform at index v is
// sum_k rec[k] * (-1)^parity(register_k & v). The sequence bit at any time is a fixed
// linear function of the state, so for every lag n there is one v_n whose parity with
// register_k is the sequence bit at k - n, and the transform holds the circular
// cross-correlation of the recording with the sequence at the indices v_n. The gather
// reads them out in lag order.
#include "dsp/Mls.h"

#include <bit>
#include <cstdint>

#include "dsp/Random.h"

namespace {

struct MlsState {
    unsigned order = 13;
    unsigned period = 8191;
    unsigned feedbackMask = (1u << 12) | (1u << 10) | (1u << 9) | 1u;  // 1 << (N - tap), all taps
    unsigned topBit = 1u << 12;
    std::uint32_t reg = 1u << 12;
    float amplitude = 0.2f;
};

MlsState g_mls;

struct TapRow {
    int length;
    unsigned order;
    unsigned count;
    unsigned taps[4];
};

constexpr TapRow kTapRows[] = {
    {16383, 14, 4, {1, 11, 12, 14}},  {32767, 15, 2, {8, 15, 0, 0}},
    {65535, 16, 4, {4, 13, 15, 16}},  {131071, 17, 4, {9, 13, 14, 17}},
    {262143, 18, 2, {7, 18, 0, 0}},   {524287, 19, 4, {1, 5, 6, 19}},
};
constexpr TapRow kDefaultRow = {8191, 13, 4, {1, 3, 4, 13}};

// One register step; returns the output bit (the top bit before the step). The feedback
// is the top bit when an odd number of the tapped bits are set.
inline unsigned StepRegister(MlsState& s) {
    const std::uint32_t reg = s.reg;
    const unsigned out = reg & s.topBit;
    const unsigned feedback = (std::popcount(reg & s.feedbackMask) & 1) ? s.topBit : 0u;
    s.reg = (reg >> 1) | feedback;
    return out;
}

// One stage of butterflies between two disjoint runs of h points.
void Butterflies(float* __restrict lo, float* __restrict hi, unsigned h) {
    for (unsigned i = 0; i < h; ++i) {
        const float a = lo[i], c = hi[i];
        lo[i] = a + c;
        hi[i] = a - c;
    }
}

// Two stages (h, then 2h) over four disjoint runs of h points.
void DoubleButterflies(float* __restrict p0, float* __restrict p1, float* __restrict p2, float* __restrict p3,
                       unsigned h) {
    for (unsigned i = 0; i < h; ++i) {
        const float s01 = p0[i] + p1[i], d01 = p0[i] - p1[i];
        const float s23 = p2[i] + p3[i], d23 = p2[i] - p3[i];
        p0[i] = s01 + s23;
        p2[i] = s01 - s23;
        p1[i] = d01 + d23;
        p3[i] = d01 - d23;
    }
}

// In-place Hadamard transform of n = 2^k points (n >= 8), unnormalised.
// Every element goes through the same additions in the same order as the textbook
// radix-2 loop (stage h = 1, 2, 4, ...); the stages are only grouped so that the small
// ones run inside cache-sized blocks and the large ones touch memory once per two stages.
void HadamardTransform(float* x, unsigned n) {
    constexpr unsigned kBlock = 4096;  // 16 KB of floats: the small stages stay in L1
    const unsigned block = n < kBlock ? n : kBlock;

    for (unsigned start = 0; start < n; start += block) {
        float* b = x + start;
        // Stages 1, 2 and 4 as 8-point transforms.
        for (unsigned j = 0; j < block; j += 8) {
            float* p = b + j;
            const float a0 = p[0] + p[1], a1 = p[0] - p[1];
            const float a2 = p[2] + p[3], a3 = p[2] - p[3];
            const float a4 = p[4] + p[5], a5 = p[4] - p[5];
            const float a6 = p[6] + p[7], a7 = p[6] - p[7];
            const float c0 = a0 + a2, c2 = a0 - a2, c1 = a1 + a3, c3 = a1 - a3;
            const float c4 = a4 + a6, c6 = a4 - a6, c5 = a5 + a7, c7 = a5 - a7;
            p[0] = c0 + c4;
            p[4] = c0 - c4;
            p[1] = c1 + c5;
            p[5] = c1 - c5;
            p[2] = c2 + c6;
            p[6] = c2 - c6;
            p[3] = c3 + c7;
            p[7] = c3 - c7;
        }
        for (unsigned h = 8; h < block; h <<= 1)
            for (unsigned j = 0; j < block; j += 2 * h) Butterflies(b + j, b + j + h, h);
    }

    unsigned h = block;
    for (; 4 * h <= n; h <<= 2)  // stages h and 2h in one pass
        for (unsigned j = 0; j < n; j += 4 * h) DoubleButterflies(x + j, x + j + h, x + j + 2 * h, x + j + 3 * h, h);
    if (h < n) Butterflies(x, x + h, h);  // one stage left
}

}  // namespace

void MlsSetup(int length) {
    const TapRow* row = &kDefaultRow;
    for (const TapRow& r : kTapRows)
        if (r.length == length) row = &r;

    MlsState& s = g_mls;
    s.order = row->order;
    s.period = (1u << row->order) - 1;
    s.feedbackMask = 0;
    for (unsigned c = 0; c < row->count; ++c) s.feedbackMask |= 1u << (row->order - row->taps[c]);
    s.topBit = 1u << (row->order - 1);
}

int MlsOrder() { return int(g_mls.order); }

int MlsPeriod() { return int(g_mls.period); }

void MlsGenerate(int length, float* out) {
    MlsSetup(length);
    MlsState& s = g_mls;
    const float amplitude = GetGenAmplitude();
    s.reg = s.topBit;
    for (unsigned k = 0; k < s.period; ++k) out[k] = StepRegister(s) ? -amplitude : amplitude;
    s.amplitude = amplitude;
}

void MlsDeconvolve(float* rec, float* work, int length) {
    MlsSetup(length);
    MlsState& s = g_mls;
    const unsigned period = s.period;

    // Scatter: every index 1 .. L is written once; index 0 stays 0.
    work[0] = 0;
    s.reg = s.topBit;
    for (unsigned k = 0; k < period; ++k) {
        work[s.reg] = rec[k];
        StepRegister(s);
    }

    HadamardTransform(work, period + 1);

    // Gather: lag n sits at v_n. v_0 is the top bit (the output bit itself). One lag more
    // is the transpose of the inverse register step, itself a right-shifting register
    // that feeds back when the bit shifted out is set:
    //   v_(n+1) = (v_n >> 1) ^ (v_n odd ? G : 0),  G = top bit | (taps other than N) >> 1.
    // So v_1 .. v_(N-1) are the single bits below the top, and every later index is the
    // XOR of earlier ones at the tap distances; one shift and one XOR per lag.
    const unsigned feedback = s.topBit | ((s.feedbackMask & ~1u) >> 1);
    unsigned idx = s.topBit;
    for (unsigned k = 0; k < period; ++k) {
        rec[k] = work[idx];
        idx = (idx >> 1) ^ ((idx & 1u) ? feedback : 0u);
    }

    const float scale = float(period) * s.amplitude;
    for (unsigned k = 0; k < period; ++k) rec[k] = rec[k] / scale;
}
