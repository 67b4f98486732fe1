// tests/audio/StaleStreamEventsGuiTest.cpp — an engine event already queued to a window when
// a new stream begins never reaches the window's handlers; the new stream's events and the
// events a window makes itself do.
#include "audio/SoundMessages.h"
#include "audio/SoundMessagesWx.h"
#include "support/GuiWait.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <cstdint>
#include <vector>

namespace {

struct Receiver {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "receiver");
    std::vector<int> received;
    Receiver()
    {
        auto record = [this](wxThreadEvent& e) { received.push_back(e.GetInt()); };
        for (const wxEventTypeTag<wxThreadEvent>& type :
             {wxEVT_SOUND_BLOCK_READY, wxEVT_SOUND_FINISHED, wxEVT_SOUND_PEAKS, wxEVT_SOUND_OVERRUN,
              wxEVT_SOUND_SERVER_LOST, wxEVT_SOUND_ENGINE_MESSAGE})
            frame->Bind(type, record);
        SoundRegisterWindow(frame);
    }
    ~Receiver() { DestroyAndWait(frame); }
};

TEST(StaleStreamEvents, EventsQueuedBeforeANewStreamBeganReachNoHandler)
{
    InstallWxSoundMessageForwarder();
    {
        Receiver receiver;
        // Forwarded into the window's queue, not yet taken: the GUI thread has not run since.
        const int lastRun[] = {WM_SOUND_BLOCK_READY, WM_SOUND_OVERRUN, WM_SOUND_SERVER_LOST, 0x709};
        const std::uint32_t last = SoundBeginStreamGeneration();
        for (int m : lastRun) SoundPostMessage(receiver.frame, m, last);
        ASSERT_TRUE(SoundWaitMessagesForwarded(2000));
        ASSERT_TRUE(receiver.received.empty());

        const std::uint32_t next = SoundBeginStreamGeneration(); // the window starts its next run
        SoundPostMessage(receiver.frame, WM_SOUND_PEAKS, next);
        ASSERT_TRUE(SoundWaitMessagesForwarded(2000));
        // One the window made itself carries no stream and is always taken.
        auto* own = new wxThreadEvent(wxEVT_SOUND_FINISHED, WM_SOUND_FINISHED);
        own->SetInt(WM_SOUND_FINISHED);
        wxQueueEvent(receiver.frame, own);
        WaitUntil([&] { return receiver.received.size() >= 2; }, 5000);
        WaitUntilIdle();
        EXPECT_EQ(receiver.received, (std::vector<int>{WM_SOUND_PEAKS, WM_SOUND_FINISHED}));
    }
    InstallWxSoundMessageForwarder(false);
}

} // namespace
