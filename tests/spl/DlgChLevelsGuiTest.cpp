// The input channels level meter driven through its controls on the in-process loopback
// device: a known tone read in dBV on both channels (their calibrations differ), the record
// saved and opened again, a refused file that leaves title and record alone, overlays, the
// display kinds, the weighting kept across a close, and Enter that does not close.
#include "../audio/LoopbackPcm.h"
#include "ui/GraphDrawing.h"
#include "../ir/GraphWindowTestSupport.h"
#include "dsp/MathConstants.h"

#include "audio/GeneratorPlayback.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "audio/WaveLayer.h"
#include "core/MeterSettingsRecords.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "spl/ChannelLevels.h"
#include "spl/DlgChLevels.h"
#include "spl/ThirdOct2ChView.h"
#include "support/GuiWait.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "ui/DialogHelpers.h"

#include <wx/choice.h>

#include <cmath>
#include <filesystem>

namespace {

// One device shared by every test here: SetUp resets it and hands its address to the wave layer,
// TearDown takes that address out again.
LoopbackPcm loopback;

// Runs the dialog against the loopback instead of a sound card. The device and meter settings live
// in global records, so SetUp copies both before changing them and TearDown writes the copies
// back; otherwise one test's calibration or weighting would leak into the next.
class ChLevelsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
        SetGeneratorOutputBuffers();
        InstallGeneratorPlayback();
        InitGraphColorsFromSystem();
        loopback.Reset();
        loopback.paceFactor = 8.0;
        // The phase assumes 48000 frames a second: 48 frames make one period, which is 1 kHz only
        // at that rate.
        loopback.source = [](long frame) { return float(0.1 * std::sin(2 * kPi * 1000 * frame / 48000.0)); };
        WdmSetBackend(&loopback);
        SoundSetDriverType(0);
        InstallWxSoundMessageForwarder(true);
        savedDevice = *GetDeviceSettings();
        savedMeter = *Get2Ch3OctSettings();
        // Equal full scales of 1000 mV leave the gains to set the channels apart. The offset is 20
        // log10(F / G / 1000): 0 dB on the left with gain 1, 20 log10(2) = 6.02 dB on the right
        // with gain 0.5.
        DeviceSettings& d = *GetDeviceSettings();
        d.PcmFormat = 5;
        d.LineInFSmV = 1000;
        d.RightLineInFSmV = 1000;
        d.ExtLeftGain = 1;
        d.ExtRightGain = 0.5f;  // the right input reads 6.02 dB higher
        *Get2Ch3OctSettings() = *GetDefault2Ch3OctSettings();
        Get2Ch3OctSettings()->AveragingMode = 1;  // Fast
        Get2Ch3OctSettings()->Weighting = 'Z';
        // The overlay set outlives a dialog, and the tests count its entries from empty.
        DeleteAllThirdOct2ChOverlays();
    }
    void TearDown() override {
        // The streams are closed while the loopback is still the backend, before it is taken away
        // below.
        SoundCloseInputIfOpen();
        SoundCloseOutputIfOpen();
        InstallWxSoundMessageForwarder(false);
        WdmSetBackend(nullptr);
        *GetDeviceSettings() = savedDevice;
        *Get2Ch3OctSettings() = savedMeter;
        DeleteAllThirdOct2ChOverlays();
    }
    // Starts a fresh measurement, waits for the given number of blocks and stops it even when the
    // wait runs out. False means the start was refused or the blocks did not come in time.
    static bool Measure(CDlgChLevels& dialog, int blocks) {
        if (!dialog.RecordReset()) return false;
        // A block is a tenth of a second of signal, and the device delivers eight times slower
        // than real time, so 12 blocks take about 9.6 s, well inside the 20 s limit.
        const bool done = WaitUntil([&] { return dialog.BlocksProcessed() >= blocks; }, 20000);
        dialog.Stop();
        return done;
    }

    DeviceSettings savedDevice;
    TwoCh3OctSettings savedMeter;
    RecordingMessages messages;
};

}  // namespace

// One long sequence in which later steps rest on earlier ones: the measured record is what gets
// saved, reopened, kept through the refused file and used for the overlays.
TEST_F(ChLevelsWindow, MeasuresSavesReopensAndRefusesABadFile) {
    TempFolder folder;
    CDlgChLevels dialog(nullptr);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Level Meter and Third Octave Analyser (Untitled.VL3)");
        ASSERT_TRUE(Measure(dialog, 12));
        const CThirdOct2ChData& r = dialog.Record();
        const double tone = 20 * std::log10(0.1 / std::sqrt(2.0));  // -23.01 dBV
        // Index 17 is the 1 kHz band, as centres follow 1000 * 10^((k - 17) / 10). Twelve blocks
        // are 1.2 s, over nine Fast time constants of 0.125 s, so the reading has settled.
        EXPECT_NEAR(r.leftLevel[17], tone, 0.2);
        EXPECT_NEAR(r.rightLevel[17], tone + 6.02, 0.2);
        EXPECT_NEAR(r.leftLevelW, tone, 0.2);
        EXPECT_NEAR(r.rightLevelW, tone + 6.02, 0.2);
        EXPECT_LT(r.leftLevel[10], tone - 30);  // 200 Hz
        EXPECT_EQ(r.weightChar, 'Z');
        EXPECT_EQ(r.intgTime, 0.125);
        EXPECT_EQ(dialog.LeftText()->GetText(), ChannelLevelText(r, 0));
        EXPECT_NE(dialog.RightText()->GetText().find("dBV(Z)"), wxString::npos);

        const std::string path = (folder / "bench.VL3").string();
        ASSERT_TRUE(dialog.SaveFile(path));
        EXPECT_EQ(dialog.GetTitle(), "Third octave voltage levels (bench.VL3)");
        const std::string bytes = ReadWholeFile(path);
        // Opening and saving again under another name must give the same bytes, which catches a
        // field lost or altered on the way through the file.
        ASSERT_TRUE(dialog.OpenFile(path));
        ASSERT_TRUE(dialog.SaveFile((folder / "again.VL3").string()));
        EXPECT_EQ(ReadWholeFile(folder / "again.VL3"), bytes);

        // A refused file: the message, and title, record and graph keep what they had.
        WriteWholeFile(folder / "bad.VL3", "VL3\x01 not a record");
        // Copied out before the refused open, so that a change to the record would show against
        // it.
        const double kept = dialog.Record().leftLevel[17];
        EXPECT_FALSE(dialog.OpenFile((folder / "bad.VL3").string()));
        EXPECT_EQ(messages.shown.back(), "Bad .VL3 file signature");
        EXPECT_EQ(dialog.GetTitle(), "Third octave voltage levels (again.VL3)");
        EXPECT_EQ(dialog.View()->DocumentTitle(), "again.VL3");
        EXPECT_EQ(dialog.Record().leftLevel[17], kept);

        // Overlays: a failed load adds none.
        dialog.View()->AddOverlayFromCurrent();
        EXPECT_FALSE(dialog.LoadOverlay((folder / "bad.VL3").string()));
        // The one entry is the overlay made from the current record just above.
        EXPECT_EQ(ThirdOct2ChOverlays().size(), 1u);
        EXPECT_TRUE(dialog.LoadOverlay(path));
        EXPECT_EQ(ThirdOct2ChOverlays().size(), 2u);
        EXPECT_EQ(ThirdOct2ChOverlays()[1]->overlayName, "bench.VL3");

        dialog.SetDisplayMode(kShowRightMinusLeft);
        EXPECT_EQ(Get2Ch3OctSettings()->DisplayMode, kShowRightMinusLeft);
        EXPECT_EQ(dialog.View()->Levels().TitleText(), "Right/Left channels 1/3-octave level differences");
        // The tone's own level cancels in the difference: -16.99 - (-23.01) = 6.02 dB.
        EXPECT_NEAR(dialog.View()->Levels().AllSeries()[0].levels[17], 6.02, 0.1);

        // A picture of the graph with both channels and the two overlays, kept as an artifact.
        dialog.SetDisplayMode(kShowBoth);
        dialog.View()->Fit();
        // Saving the picture does not create its folder, so it is made first; an existing one is
        // no error.
        std::filesystem::create_directories(KELVO_BINARY_DIR "/artifacts");
        EXPECT_TRUE(dialog.View()->RenderBitmap(wxSize(640, 400))
                        .SaveFile(KELVO_BINARY_DIR "/artifacts/two-channel-levels.png", wxBITMAP_TYPE_PNG));
        dialog.CloseAndStore();
    });
}

TEST_F(ChLevelsWindow, WeightingKeptAcrossACloseAndEnterDoesNotClose) {
    {
        // This dialog is destroyed at the end of the block, so the second one can learn the
        // weighting only from the settings record. SetUp left 'Z' there, so a 'C' must come from
        // the choice made here.
        CDlgChLevels dialog(nullptr);
        RunModal(dialog, [&] {
            Select(dialog, IDC_CHL_WEIGHTING, 1);  // "C"
            // A wxDialog's default handling of this button event ends the modal loop; still being
            // modal right after it shows that the dialog handled Enter itself.
            wxCommandEvent enter(wxEVT_BUTTON, wxID_OK);
            dialog.GetEventHandler()->ProcessEvent(enter);
            EXPECT_TRUE(dialog.IsModal());
            dialog.CloseAndStore();
        });
    }
    EXPECT_EQ(Get2Ch3OctSettings()->Weighting, 'C');
    CDlgChLevels again(nullptr);
    RunModal(again, [&] {
        auto* weighting = dynamic_cast<wxChoice*>(again.FindWindow(IDC_CHL_WEIGHTING));
        ASSERT_NE(weighting, nullptr);
        EXPECT_EQ(weighting->GetStringSelection(), "C");
        again.CloseAndStore();
    });
}

TEST_F(ChLevelsWindow, OverrunStopsAndLocksReleased) {
    CDlgChLevels dialog(nullptr);
    RunModal(dialog, [&] {
        ASSERT_TRUE(dialog.RecordReset());
        EXPECT_FALSE(dialog.FindWindow(IDC_CHL_RATE)->IsEnabled());
        EXPECT_FALSE(dialog.FindWindow(IDC_CHL_WEIGHTING)->IsEnabled());
        // Set once the measurement is running, so the overrun strikes in mid-run. Nothing here
        // calls Stop(): the dialog has to stop by itself, report why and unlock its controls.
        loopback.xrunOnNextRead = true;
        EXPECT_TRUE(WaitUntil([&] { return !dialog.Running(); }, 10000));
        EXPECT_EQ(messages.shown.back(), "This computer is too slow for realtime 1/3-octave filtering");
        EXPECT_TRUE(dialog.FindWindow(IDC_CHL_RATE)->IsEnabled());
        dialog.CloseAndStore();
    });
}
