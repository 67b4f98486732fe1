// tests/spl/SplMeterDeviceLostGuiTest.cpp — the integrating SPL meter on the in-process
// loopback device when the device fails for good under a run (its sound server went away):
// the run stops with one message that names the device, and the next run works once the
// device is back.
#include "BandMeterWindowFixture.h"
#include "../ir/GraphWindowTestSupport.h"

#include "core/MeterSettingsRecords.h"
#include "spl/DlgSPL.h"
#include "support/GuiWait.h"

#include <cerrno>

namespace {

class SplMeterOnALostDevice : public BandMeterWindow<SplMeterSettings> {
protected:
    SplMeterOnALostDevice() : BandMeterWindow(GetSplMeterSettings, GetDefaultSplMeterSettings, +[] {}) {}
};

TEST_F(SplMeterOnALostDevice, ADeviceLostUnderARunStopsItWithOneMessageNamingTheDevice) {
    GetSplMeterSettings()->MeterFlag = 0;
    CDlgSPL dialog(nullptr);
    RunModal(dialog, [&] {
        dialog.RecordReset();
        ASSERT_TRUE(dialog.Running());
        loopback.readError = -EPIPE;  // every read an xrun, and no recovery brings a frame
        EXPECT_TRUE(WaitUntil([&] { return !dialog.Running(); }, 10000));
        WaitUntil([] { return false; }, 300);  // time for a second message, should one come
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown.back(), "The sound device loopback has stopped working (waveInAddBuffer:Broken pipe).");
        EXPECT_FALSE(SoundIsInputOpen());

        loopback.readError = 0;
        messages.shown.clear();
        dialog.RecordReset();
        ASSERT_TRUE(dialog.Running());
        const int blocks = dialog.Engine().BlockCount();
        EXPECT_TRUE(WaitUntil([&] { return dialog.Engine().BlockCount() >= blocks + 3; }, 10000));
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
        dialog.CloseAndStore();
    });
}

}  // namespace
