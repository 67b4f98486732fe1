// tests/dsp/DspReference.h — textbook double-precision references and fixture reading for the DSP tests.
#pragma once

#include "dsp/MathConstants.h"

#include <cmath>
#include <complex>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace dspref {

using ::kPi;

// Direct DFT, sum_j z[j] e^(sign*2*pi*i*jk/n), O(n^2) with exact twiddles.
inline std::vector<std::complex<double>> Dft(const std::vector<std::complex<double>>& z, int sign) {
    const size_t n = z.size();
    std::vector<std::complex<double>> out(n);
    for (size_t k = 0; k < n; ++k) {
        std::complex<double> sum = 0;
        for (size_t j = 0; j < n; ++j) {
            const double angle = sign * 2 * kPi * double((j * k) % n) / double(n);
            sum += z[j] * std::complex<double>(std::cos(angle), std::sin(angle));
        }
        out[k] = sum;
    }
    return out;
}

// Textbook iterative radix-2 transform (bit-reversal first, exact per-stage twiddles),
// used where the direct DFT is too slow; checked against Dft in the tests.
inline std::vector<std::complex<double>> Radix2(std::vector<std::complex<double>> z, int sign) {
    const size_t n = z.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(z[i], z[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::vector<std::complex<double>> w(len / 2);
        for (size_t k = 0; k < len / 2; ++k) {
            const double angle = sign * 2 * kPi * double(k) / double(len);
            w[k] = {std::cos(angle), std::sin(angle)};
        }
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < len / 2; ++k) {
                std::complex<double> u = z[i + k], v = z[i + k + len / 2] * w[k];
                z[i + k] = u + v;
                z[i + k + len / 2] = u - v;
            }
    }
    return z;
}

inline std::vector<std::complex<double>> Transform(const std::vector<std::complex<double>>& z, int sign) {
    return z.size() <= 512 ? Dft(z, sign) : Radix2(z, sign);
}

// The packed layout of the forward real transform (negative exponent, scaled by 1/n).
inline std::vector<double> PackedReference(const std::vector<float>& x) {
    const int n = int(x.size());
    std::vector<std::complex<double>> z(x.begin(), x.end());
    auto X = Transform(z, -1);
    std::vector<double> packed(n);
    packed[0] = X[0].real() / n;
    packed[1] = X[n / 2].real() / n;
    for (int k = 1; k < n / 2; ++k) {
        packed[2 * k] = X[k].real() / n;
        packed[2 * k + 1] = X[k].imag() / n;
    }
    return packed;
}

inline std::vector<float> RandomSignal(int n, unsigned seed, float low = -1.0f, float high = 1.0f) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(low, high);
    std::vector<float> x(n);
    for (float& v : x) v = dist(rng);
    return x;
}

// Reads whitespace-separated numbers of a fixture file; '#' starts a comment line.
inline std::vector<double> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(KELVO_FIXTURE_DIR) + "/" + name);
    std::vector<double> values;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        double v;
        while (fields >> v) values.push_back(v);
    }
    return values;
}

}  // namespace dspref
