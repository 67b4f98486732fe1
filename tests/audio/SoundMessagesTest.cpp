// tests/audio/SoundMessagesTest.cpp — the posted messages keep their order, are never
// merged, and stop reaching a window once it has unregistered.
#include "MessageLog.h"
#include "audio/SoundMessages.h"

#include <gtest/gtest.h>

#include <thread>

TEST(SoundMessageQueue, KeepsOrderAndReportsAFullQueue)
{
    SoundMessageQueue queue(4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(queue.Push({nullptr, i}));
    EXPECT_FALSE(queue.Push({nullptr, 99}));
    EXPECT_EQ(queue.Lost(), 1u);
    SoundMessageQueue::Item item;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(queue.Pop(item));
        EXPECT_EQ(item.message, i);
    }
    EXPECT_FALSE(queue.Pop(item));
    EXPECT_TRUE(queue.Push({nullptr, 5})); // the freed cells are usable again
}

TEST(SoundMessageQueue, ConcurrentProducerIsDeliveredInOrder)
{
    SoundMessageQueue queue(64);
    constexpr int kCount = 100000;
    std::thread producer([&] {
        for (int i = 0; i < kCount; ++i)
            while (!queue.Push({nullptr, i})) std::this_thread::yield();
    });
    int expected = 0;
    SoundMessageQueue::Item item;
    while (expected < kCount)
        if (queue.Pop(item)) {
            ASSERT_EQ(item.message, expected++);
        }
    producer.join();
}

TEST(SoundMessages, ForwarderDeliversEveryMessageInOrderToRegisteredWindows)
{
    messagelog::Start();
    wxWindow* a = messagelog::FakeWindow(1);
    wxWindow* b = messagelog::FakeWindow(2);
    SoundRegisterWindow(a);
    const int sequence[] = {WM_SOUND_PEAKS, WM_SOUND_PEAKS, WM_SOUND_BLOCK_READY, WM_SOUND_PEAKS,
                            WM_SOUND_BLOCK_READY, WM_SOUND_FINISHED};
    for (int m : sequence) SoundPostMessage(a, m);
    SoundPostMessage(b, WM_SOUND_OVERRUN); // never registered: dropped
    EXPECT_EQ(messagelog::Messages(a), std::vector<int>(std::begin(sequence), std::end(sequence)));
    EXPECT_TRUE(messagelog::Messages(b).empty());

    SoundUnregisterWindow(a);
    messagelog::Clear();
    SoundPostMessage(a, WM_SOUND_PEAKS);
    EXPECT_TRUE(messagelog::Messages(a).empty());
}
