// tests/audio/StreamKeepingTest.cpp — a stepped run's keeping ends with the guard that holds it,
// on the in-process loopback device: whichever way a guard is moved, released or dropped, the
// streams are kept exactly while one guard holds the keeping.
#include "KeptLayerBuffers.h"
#include "LoopbackPcm.h"
#include "audio/SoundEngine.h"
#include "audio/StreamKeeping.h"
#include "audio/WaveLayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

namespace {

LoopbackPcm loopback;

int Silence(void* data, int bytes, int, int)
{
    std::memset(data, 0, bytes);
    return 1;
}

// Whether a step's output, opened and started now, would stay running on its device when closed.
bool StreamsKept()
{
    if (WdmOpenPlay(2, 5, 48000, Silence, 0) != 0 || WdmStartPlay() != 0) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (WdmGetPlayPosition() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const bool kept = ::SoundCloseKeepsDeviceRunning() != 0;
    WdmClosePlay();
    return kept;
}

class StreamKeepingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loopback.Reset();
        WdmSetBackend(&loopback);
        ::SoundSetDriverType(0);
        WdmSetBufferFrames(1024);
        WdmSetBufferCount(4);
    }
    void TearDown() override
    {
        WdmKeepStreams(false);
        WdmClosePlay();
        WdmSetBackend(nullptr);
    }
    const KeptLayerBuffers keptBuffers;
};

TEST_F(StreamKeepingTest, StreamsAreKeptExactlyWhileOneGuardHoldsTheKeeping)
{
    struct Case {
        const char* what;
        // Leaves at most one guard alive in `survivor`; the others end within.
        std::function<void(std::optional<StreamKeeping>& survivor)> act;
        bool kept;
    };
    const Case cases[] = {
        {"an engaged guard ends", [](auto&) { StreamKeeping keeping; keeping.Engage(); }, false},
        {"an engaged guard released", [](auto& survivor) { survivor.emplace().Engage(); survivor->Release(); }, false},
        {"a guard never engaged ends while another holds the keeping",
         [](auto& survivor) { survivor.emplace().Engage(); StreamKeeping idle; }, true},
        {"the guard moved away from ends",
         [](auto& survivor) { StreamKeeping first; first.Engage(); survivor.emplace(std::move(first)); }, true},
        {"a guard released before another engaged ends",
         [](auto& survivor) {
             StreamKeeping earlier;
             earlier.Engage();
             earlier.Release();
             survivor.emplace().Engage();
         },
         true},
        {"an engaged guard moved onto an engaged one",
         [](auto& survivor) {
             survivor.emplace().Engage();
             StreamKeeping next;
             next.Engage();
             *survivor = std::move(next);
         },
         true},
        {"an idle guard moved onto the engaged one",
         [](auto& survivor) { survivor.emplace().Engage(); *survivor = StreamKeeping(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::optional<StreamKeeping> survivor;
            c.act(survivor);
            EXPECT_EQ(StreamsKept(), c.kept);
        }
        // The last guard's end lets the streams go, whatever came before.
        EXPECT_FALSE(StreamsKept());
        WdmKeepStreams(false);
    }
}

} // namespace
