// tests/audio/SampleRingTest.cpp — ring of samples: room, wrap, and storage ownership.
#include "audio/SampleRing.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SampleRing, CapacityEightTakesSevenAndGivesThemBack)
{
    CSampleRing ring;
    // The capacity is the product of the first two arguments, 4 * 2 = 8. One slot stays empty so
    // that a full ring can be told from an empty one, whose indices are equal.
    ring.Init(4, 2, nullptr);
    float in[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // A write that does not fit is cut short, not refused: the first 7 are stored and the count
    // returned.
    EXPECT_EQ(ring.Write(in, 10), 7);
    EXPECT_EQ(ring.FreeRoom(), 0);
    float out[10] = {};
    EXPECT_EQ(ring.Read(out, 10), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(out[i], in[i]);
    EXPECT_EQ(ring.Stored(), 0);
}

TEST(SampleRing, WriteAndReadAcrossTheEndKeepOrder)
{
    CSampleRing ring;
    ring.Init(4, 2, nullptr);
    float first[5] = {1, 2, 3, 4, 5};
    float sink[5];
    ASSERT_EQ(ring.Write(first, 5), 5);
    ASSERT_EQ(ring.Read(sink, 5), 5); // both indices now at 5
    float second[6] = {10, 11, 12, 13, 14, 15};
    ASSERT_EQ(ring.Write(second, 6), 6); // 5,6,7 then 0,1,2
    // Five earlier steps plus six make 11, and 11 - 8 = 3.
    EXPECT_EQ(ring.WriteIndex(), 3);
    EXPECT_EQ(ring.Storage()[7], 12);
    EXPECT_EQ(ring.Storage()[0], 13);
    float out[6] = {};
    ASSERT_EQ(ring.Read(out, 6), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], second[i]) << i;
}

TEST(SampleRing, ReadOnEmptyRingChangesNothing)
{
    CSampleRing ring;
    ring.Init(4, 2, nullptr);
    // One sample in and out moves both indices to 1, so a read that reset them to 0 would show.
    float x[1] = {7};
    ring.Write(x, 1);
    ring.Read(x, 1);
    float out[4];
    EXPECT_EQ(ring.Read(out, 4), 0);
    EXPECT_EQ(ring.ReadIndex(), 1);
    EXPECT_EQ(ring.WriteIndex(), 1);
}

TEST(SampleRing, GivenStorageIsNeverFreed)
{
    // The vector owns this memory, 8 * 2 samples, and must outlive the ring; a release by the ring
    // would free it twice.
    std::vector<float> storage(16, 3.0f);
    {
        CSampleRing ring;
        ring.Init(8, 2, storage.data());
        EXPECT_FALSE(ring.OwnsMemory());
        ring.PushSample(5.0f);
        ring.Free(); // nothing to free
        // Free leaves borrowed storage attached, and the sample pushed before it can still be
        // popped.
        EXPECT_EQ(ring.Storage(), storage.data());
        EXPECT_EQ(ring.PopSample(), 5.0f);
    } // the destructor must not free it either (the sanitizer build would report it)
    // The push wrote straight into the caller's buffer, over the 3.0 at index 0.
    EXPECT_EQ(storage[0], 5.0f);
}

TEST(SampleRing, PushAndPopWrapAtTheCapacity)
{
    CSampleRing ring;
    ring.Init(2, 2, nullptr);
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 3; ++i) {
            // Each pop follows its push, so the ring never fills, and the values differ in every
            // step so that a stale slot would be noticed.
            ring.PushSample(float(round * 10 + i));
            EXPECT_EQ(ring.PopSample(), float(round * 10 + i));
        }
    EXPECT_EQ(ring.ReadIndex(), 1); // nine steps on a ring of four
}
