// tests/audio/SoundMessagesTest.cpp — the posted messages keep their order, are never
// merged, and stop reaching a window once it has unregistered or their stream has ended.
#include "MessageLog.h"
#include "audio/SoundMessages.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A delivery that holds the forwarder inside its first delivery until released, so that a
// test can queue messages behind it and act before they are forwarded.
namespace held {
std::mutex mutex;
std::condition_variable changed;
bool holding = false;
bool released = false;
std::vector<int> delivered;

void Reset()
{
    std::lock_guard<std::mutex> lock(mutex);
    holding = released = false;
    delivered.clear();
}

void Deliver(wxWindow*, int message, std::uint32_t)
{
    std::unique_lock<std::mutex> lock(mutex);
    holding = true;
    changed.notify_all();
    changed.wait(lock, [] { return released; });
    delivered.push_back(message);
}
} // namespace held

} // namespace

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
    const std::uint32_t stream = SoundBeginStreamGeneration();
    for (int m : sequence) SoundPostMessage(a, m, stream);
    SoundPostMessage(b, WM_SOUND_OVERRUN, stream); // never registered: dropped
    EXPECT_EQ(messagelog::Messages(a), std::vector<int>(std::begin(sequence), std::end(sequence)));
    EXPECT_TRUE(messagelog::Messages(b).empty());

    SoundUnregisterWindow(a);
    messagelog::Clear();
    SoundPostMessage(a, WM_SOUND_PEAKS, stream);
    EXPECT_TRUE(messagelog::Messages(a).empty());
}

TEST(SoundMessages, AMessageQueuedBeforeANewStreamBeganIsNotDelivered)
{
    wxWindow* window = messagelog::FakeWindow(3);
    held::Reset();
    SoundRegisterWindow(window);
    SoundStartMessageForwarder(held::Deliver);
    const std::uint32_t before = SoundBeginStreamGeneration();
    SoundPostMessage(window, WM_SOUND_BLOCK_READY, before); // the forwarder stops inside this one
    {
        std::unique_lock<std::mutex> lock(held::mutex);
        ASSERT_TRUE(held::changed.wait_for(lock, std::chrono::seconds(5), [] { return held::holding; }));
    }
    SoundPostMessage(window, WM_SOUND_OVERRUN, before); // still queued when the stream ends
    const std::uint32_t begun = SoundBeginStreamGeneration();
    EXPECT_NE(begun, before);
    EXPECT_FALSE(SoundIsCurrentStream(before));
    EXPECT_TRUE(SoundIsCurrentStream(begun));
    SoundPostMessage(window, WM_SOUND_PEAKS, begun); // the new stream's
    {
        std::lock_guard<std::mutex> lock(held::mutex);
        held::released = true;
    }
    held::changed.notify_all();
    ASSERT_TRUE(SoundWaitMessagesForwarded(5000));
    {
        std::lock_guard<std::mutex> lock(held::mutex);
        EXPECT_EQ(held::delivered, (std::vector<int>{WM_SOUND_BLOCK_READY, WM_SOUND_PEAKS}));
    }
    SoundUnregisterWindow(window);
    messagelog::Start();
}
