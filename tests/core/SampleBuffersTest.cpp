/*
 * Checks the process-wide sample buffers and the array functions for extremes, peaks, onsets and
 * rotations. The two buffer tests share global state: the second frees the buffers, puts in an
 * allocator that fails once, and ends with the usual allocator and full buffers again. The array
 * tests work on local vectors and need no allocation first.
 */
#include "core/SampleBuffers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

// Several getters point into one block: the excitation and the generator's work buffer are
// neighbours of 524288 floats each, and every "Upper" getter starts 262144 floats into its own
// buffer.
TEST(SampleBuffers, AllocationZeroesAndPlacesTheHalves) {
    ASSERT_TRUE(AllocGlobalBuffers());
    EXPECT_EQ(GetGeneratorWorkBuffer(), GetExcitationBuffer() + 524288);
    EXPECT_EQ(GetLeftRecordBuffer(), GetLeftCaptureBuffer() + 524288);
    EXPECT_EQ(GetRightRecordBuffer(), GetRightCaptureBuffer() + 524288);
    EXPECT_EQ(GetLeftCaptureBufferUpper(), GetLeftCaptureBuffer() + 262144);
    EXPECT_EQ(GetRightCaptureBufferUpper(), GetRightCaptureBuffer() + 262144);
    EXPECT_EQ(GetExcitationBufferUpper(), GetExcitationBuffer() + 262144);
    // 786432 is 524288 + 262144, the middle of the work buffer counted from the start of the
    // excitation.
    EXPECT_EQ(GetGeneratorWorkBufferUpper(), GetExcitationBuffer() + 786432);
    // A new document's records read as silence.
    EXPECT_EQ(MaxAbsOfFloats(GetLeftRecordBuffer(), 524288), 0.0f);
    EXPECT_EQ(MaxAbsOfFloats(GetRightRecordBuffer(), 524288), 0.0f);
    EXPECT_EQ(MaxAbsOfFloats(GetLeftBlockBuffer(), 262144), 0.0f);
    // Compensation tables that no run has made yet compensate nothing.
    EXPECT_EQ(MaxAbsOfFloats(GetFrCompDbBuffer(), 262144), 0.0f);
    // A power factor is neutral at 1, a dB value at 0. Minimum and maximum both being 1 proves it
    // for all 262144 entries.
    EXPECT_EQ(MinOfFloats(GetFrCompPowerBuffer(), 262144), 1.0f);
    EXPECT_EQ(MaxOfFloats(GetFrCompPowerBuffer(), 262144), 1.0f);
    // The last sample of every buffer is addressable (checked by the sanitizer build).
    for (float* end : {GetGeneratorWorkBuffer() + 524287, GetLeftRecordBuffer() + 524287,
                       GetRightRecordBuffer() + 524287, GetAnalysisWindowBuffer() + 262143,
                       GetFrCompDbBuffer() + 262143, GetFrCompPowerBuffer() + 262143, GetRightBlockBuffer() + 262143})
        *end = 1.0f;
}

TEST(SampleBuffers, AFailedAllocationIsReported) {
    // Buffers that are already allocated would be reused, so they must go first or the failing
    // allocator is not reached.
    FreeGlobalBuffers();
    static int calls;
    // The lambda captures nothing, so its counter is static and has to be reset for a repeated run
    // in one process.
    calls = 0;
    SetSampleBufferAllocator([](std::size_t count) -> float* {
        return ++calls == 4 ? nullptr : static_cast<float*>(std::calloc(count, sizeof(float))); // the first 1 MB buffer fails
    });
    EXPECT_FALSE(AllocGlobalBuffers());
    EXPECT_FALSE(GlobalBuffersAllocated());
    // A null allocator brings back the default one; without this the replacement would stay in
    // force for later tests.
    SetSampleBufferAllocator(nullptr);
    EXPECT_TRUE(AllocGlobalBuffers()); // the buffers already taken are kept and reused
    EXPECT_TRUE(GlobalBuffersAllocated());
}

TEST(ArrayFunctions, ExtremesAndPeaks) {
    const std::vector<float> mixed = {-3, 7, -9, 9, 2};
    EXPECT_EQ(MaxOfFloats(mixed.data(), 5), 9);
    EXPECT_EQ(MinOfFloats(mixed.data(), 5), -9);
    EXPECT_EQ(MaxAbsOfFloats(mixed.data(), 5), 9);
    EXPECT_EQ(MaxAbsOfFloats(mixed.data(), 0), 0);
    const std::vector<float> allNegative = {-5, -2, -8};
    EXPECT_EQ(MaxOfFloats(allNegative.data(), 3), -2); // starts from the first element, not from 0
    const std::vector<int> ints = {4, -1, 12, 3};
    EXPECT_EQ(MaxOfInts(ints.data(), 4), 12);
    EXPECT_EQ(MinOfInts(ints.data(), 4), -1);

    struct Case { std::vector<float> values; int peak; const char* what; };
    for (const Case& c : {Case{{0, 0, 0}, 0, "silence"}, Case{{}, 0, "empty"},
                          Case{{1, -9, 9, 3}, 1, "first of equal magnitudes"},
                          Case{{0, 0.5f, -0.7f}, 2, "negative peak"}})
        EXPECT_EQ(FindPeakIndex(c.values.data(), static_cast<int>(c.values.size())), c.peak) << c.what;
}

TEST(ArrayFunctions, PeakOnset) {
    std::vector<float> response(3000, 0.0f);
    response[2500] = 1.0f;
    response[2495] = 0.2f;  // exceeds 1/10
    response[1400] = 0.5f;  // more than 1000 before the peak: not searched
    // The threshold is the peak divided by the ratio, 1.0 / 10 = 0.1. The search starts at 2500 -
    // 1000 = 1500 and stops at the first sample above it, 0.2 at 2495.
    EXPECT_EQ(FindPeakOnset(response.data(), 3000, 10.0f), 2495);
    EXPECT_EQ(FindPeakOnset(response.data(), 3000, 2.0f), 2500) << "0.5 is not strictly above 0.5";

    std::vector<float> early(500, 0.0f);
    early[300] = -2.0f;
    early[3] = 0.3f; // the search starts at sample 0 when the peak is within the first 1000
    // Magnitudes count: the peak of -2 gives a threshold of 0.2, which 0.3 at index 3 exceeds.
    EXPECT_EQ(FindPeakOnset(early.data(), 500, 10.0f), 3);
    EXPECT_EQ(FindPeakOnset(std::vector<float>(10, 0.0f).data(), 10, 10.0f), 0);
    EXPECT_EQ(FindPeakOnset(early.data(), 0, 10.0f), 0);
}

TEST(ArrayFunctions, Rotations) {
    struct Case { int n; std::vector<float> right; std::vector<float> left; };
    const std::vector<float> base = {1, 2, 3, 4, 5};
    // The count is not taken modulo the length: 6 on five elements changes nothing instead of
    // rotating by 1, and neither do 0 and negative counts.
    for (const Case& c : {Case{2, {4, 5, 1, 2, 3}, {3, 4, 5, 1, 2}}, Case{5, base, base}, Case{6, base, base},
                          Case{0, base, base}, Case{-1, base, base}, Case{1, {5, 1, 2, 3, 4}, {2, 3, 4, 5, 1}}}) {
        std::vector<float> right = base, left = base;
        RotateArrayRight(right.data(), 5, c.n);
        RotateArrayLeft(left.data(), 5, c.n);
        EXPECT_EQ(right, c.right) << "right by " << c.n;
        EXPECT_EQ(left, c.left) << "left by " << c.n;
    }
}
