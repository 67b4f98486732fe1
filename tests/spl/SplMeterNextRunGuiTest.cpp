// The integrating SPL meter on the in-process loopback device: an overrun of a run that the
// window had not yet taken when the user pressed Record/Reset does not end the next run; an
// overrun of the running one still stops it and says why.
#include "BandMeterWindowFixture.h"
#include "../ir/GraphWindowTestSupport.h"

#include "core/MeterSettingsRecords.h"
#include "spl/DlgSPL.h"
#include "spl/SplMeterSession.h"
#include "support/GuiWait.h"

#include <chrono>
#include <thread>

namespace {

class SplMeterWindow : public BandMeterWindow<SplMeterSettings> {
protected:
    SplMeterWindow() : BandMeterWindow(GetSplMeterSettings, GetDefaultSplMeterSettings, +[] {}) {}

    // Makes the device lose samples and waits, without taking any event on this thread,
    // until the overrun it posts sits in the window's queue.
    static void QueueAnOverrun() {
        loopback.xrunOnNextRead = true;
        for (int i = 0; i < 5000 && loopback.xrunOnNextRead; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the post follows the read
        SoundWaitMessagesForwarded(2000);
    }
};

TEST_F(SplMeterWindow, AnOverrunOfTheRunBeforeLeavesTheNextRunGoing) {
    GetSplMeterSettings()->MeterFlag = 0;  // no history: Record/Reset opens a new run
    CDlgSPL dialog(nullptr);
    RunModal(dialog, [&] {
        dialog.RecordReset();
        ASSERT_TRUE(dialog.Running());
        QueueAnOverrun();
        ASSERT_FALSE(loopback.xrunOnNextRead);
        dialog.RecordReset();  // a new run, with the last one's overrun still queued
        ASSERT_TRUE(dialog.Running());
        const int blocks = dialog.Engine().BlockCount();
        WaitUntil([&] { return dialog.Engine().BlockCount() >= blocks + 3 || !dialog.Running(); }, 10000);
        EXPECT_TRUE(dialog.Running());
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();

        // The running one's own overrun stops it.
        QueueAnOverrun();
        EXPECT_TRUE(WaitUntil([&] { return !dialog.Running(); }, 10000));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown.back(), kSplOverrunMessage);
        EXPECT_FALSE(SoundIsInputOpen());
        dialog.CloseAndStore();
    });
}

}  // namespace
