// tests/dsp/PartitionedConvolverTest.cpp — the loopback simulator's partitioned convolution
// against the sum over every tap.
#include "tools/PartitionedConvolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

std::vector<float> Noise(std::size_t n, std::uint32_t seed) {
    std::vector<float> x(n);
    for (float& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    }
    return x;
}

// Responses shorter than, equal to and longer than a partition, and not a whole number of
// them; input fed in calls of one and of several partitions.
TEST(PartitionedConvolver, MatchesTheSumOverEveryTapAcrossCalls) {
    struct Case {
        std::size_t taps;
        int partition;
        int frames;
    };
    for (const Case c : {Case{1, 256, 256}, Case{100, 256, 1024}, Case{256, 256, 512}, Case{1000, 256, 1024},
                         Case{8192, 256, 1024}, Case{3000, 64, 64}}) {
        const std::vector<float> h = Noise(c.taps, 7);
        const std::vector<float> x = Noise(static_cast<std::size_t>(c.frames) * 12, 11);
        PartitionedConvolver convolver(h, c.partition);
        std::vector<float> y(x.size());
        for (std::size_t start = 0; start < x.size(); start += c.frames)
            convolver.Process(&x[start], &y[start], c.frames);
        double worst = 0, scale = 0;
        for (std::size_t n = 0; n < x.size(); ++n) {
            double sum = 0;
            for (std::size_t k = 0; k < h.size() && k <= n; ++k) sum += double(h[k]) * x[n - k];
            worst = std::max(worst, std::fabs(sum - y[n]));
            scale = std::max(scale, std::fabs(sum));
        }
        EXPECT_LT(worst, 1e-5 * scale) << c.taps << " taps, partition " << c.partition;
    }
}

}  // namespace
