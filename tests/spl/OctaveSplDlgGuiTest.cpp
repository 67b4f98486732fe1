// The octave SPL meter driven through its controls on the in-process loopback device: a
// steady 1 kHz sine read in its band and wideband, the texts, an overrun, a refused rate,
// the stored choices; and its small dialogs: the information text kept on OK only, the
// graph setup's Default, and the overlay manager's rows and check boxes over the set.
#include "BandMeterWindowFixture.h"
#include "ui/GraphDrawing.h"
#include "../ir/GraphWindowTestSupport.h"

#include "core/MeterSettingsRecords.h"
#include "spl/MeterInfoDlg.h"
#include "spl/OctSplOvrMngDlg.h"
#include "spl/OctaveSplDlg.h"
#include "spl/OctaveSplView.h"
#include "support/GuiWait.h"
#include "support/TempFolder.h"
#include "ui/DialogHelpers.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <cmath>

namespace {

class OctaveMeterWindow : public BandMeterWindow<OctSplSettings> {
protected:
    OctaveMeterWindow() : BandMeterWindow(GetOctSplSettings, GetDefaultOctSplSettings, DeleteAllOctSplOverlays) {}
};

}  // namespace

TEST_F(OctaveMeterWindow, ASteadySineReadsItsLevelAndTheTextsFollow) {
    GetOctSplSettings()->Weighting = 'C';
    GetOctSplSettings()->AveragingMode = 1;  // Fast
    GetOctSplSettings()->NoiseRatingType = 2;
    COctaveSplDlg dialog(nullptr);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Octave SPL (Untitled.oc1)");
        EXPECT_EQ(dynamic_cast<wxChoice*>(dialog.FindWindow(IDC_OCT_WEIGHTING))->GetSelection(), 1);
        dialog.SetScheme(2);
        EXPECT_EQ(dialog.RatingText()->GetText(), "NC < 15");
        dialog.RecordReset();
        ASSERT_TRUE(dialog.Running());
        EXPECT_FALSE(dialog.FindWindow(IDC_OCT_RATE)->IsEnabled());
        EXPECT_FALSE(dialog.FindWindow(IDC_OCT_TIME_WEIGHTING)->IsEnabled());
        EXPECT_TRUE(dialog.FindWindow(IDC_OCT_RATING_TYPE)->IsEnabled());
        // Fast settles to 0.01 dB within 20 time constants: 2.5 s.
        ASSERT_TRUE(WaitUntil([&] { return dialog.BlocksProcessed() >= 30 || !dialog.Running(); }, 30000));
        ASSERT_TRUE(dialog.Running()) << dialog.BlocksProcessed() << " blocks, "
                                      << (messages.shown.empty() ? "no message" : messages.shown.back());
        dialog.Stop();
        EXPECT_TRUE(dialog.FindWindow(IDC_OCT_RATE)->IsEnabled());
        // The device's 1 kHz tone of 0.1 peak: 116.99 dB SPL by the calibration.
        const double expected = 10 * std::log10(0.005) + 140;
        const COctaveSplData& r = dialog.Meter().data;
        EXPECT_NEAR(r.bandLevel[5], expected, 0.1);
        EXPECT_NEAR(r.widebandLevel, expected, 0.1);  // C is 0 dB at 1 kHz
        EXPECT_LT(r.bandLevel[3], expected - 42.5);   // two octaves below
        EXPECT_EQ(dialog.SplText()->GetText(), wxString::Format("LCF %.2f dB", r.widebandLevel));
        EXPECT_EQ(dialog.RatingText()->GetText(), "NC > 70");  // 117 dB at 1 kHz is above every NC curve
        dialog.CloseAndStore();
    });
    EXPECT_EQ(GetOctSplSettings()->Weighting, 'C');
    EXPECT_EQ(GetOctSplSettings()->AveragingMode, 1);
}

TEST_F(OctaveMeterWindow, AnOverrunStopsAndARefusedRateLeavesItIdle) {
    COctaveSplDlg dialog(nullptr);
    RunModal(dialog, [&] {
        dialog.RecordReset();
        ASSERT_TRUE(dialog.Running());
        loopback.xrunOnNextRead = true;
        EXPECT_TRUE(WaitUntil([&] { return !dialog.Running(); }, 10000));
        EXPECT_EQ(messages.shown.back(), "This computer is slow for realtime octave filtering");
        EXPECT_FALSE(SoundIsInputOpen());
        EXPECT_TRUE(dialog.FindWindow(IDC_OCT_RATE)->IsEnabled());

        messages.shown.clear();
        loopback.refusedRate = 44100;
        Select(dialog, IDC_OCT_RATE, 0);
        dialog.RecordReset();
        EXPECT_FALSE(dialog.Running());
        EXPECT_FALSE(messages.shown.empty());
        EXPECT_TRUE(dialog.FindWindow(IDC_OCT_RATE)->IsEnabled());
        dialog.CloseAndStore();
    });
}

TEST_F(OctaveMeterWindow, TheInformationTextIsKeptOnOkAfterAnEditOnly) {
    COctaveSplData record;
    record.info = "before";
    record.intgTime = 2.0;
    {
        COctSplInfo info(nullptr, &record);
        EXPECT_NE(info.Report()->GetValue().Find("Integration time: 2.00 s"), wxNOT_FOUND);
        EXPECT_EQ(info.UserInfo()->GetValue(), "before");
        info.UserInfo()->SetValue("edited");
        info.UserInfo()->MarkDirty();
        info.Ok();
    }
    EXPECT_EQ(record.info, "edited");
    {
        COctSplInfo info(nullptr, &record);
        info.UserInfo()->SetValue("discarded");
        // Escape: nothing taken.
    }
    EXPECT_EQ(record.info, "edited");
}

TEST_F(OctaveMeterWindow, GraphSetupDefaultAndTheOverlayManagerOverTheSet) {
    COctaveSplDlg dialog(nullptr);
    RunModal(dialog, [&] {
        GetOctSplSettings()->MagnTop = 60;
        GetOctSplSettings()->MagnRange = 20;
        {
            COctSplViewParams params(&dialog, dialog.View());
            wxCommandEvent press(wxEVT_BUTTON, IDC_OCT_PARAMS_DEFAULT);
            params.FindWindow(IDC_OCT_PARAMS_DEFAULT)->GetEventHandler()->ProcessEvent(press);
        }
        EXPECT_EQ(GetOctSplSettings()->MagnTop, 100);
        EXPECT_EQ(GetOctSplSettings()->MagnRange, 100);

        dialog.View()->AddOverlay();
        dialog.Meter().data.path = "/data/second.oc1";
        dialog.View()->AddOverlay();
        {
            COctSplOvrMngDlg manager(&dialog, dialog.View());
            ASSERT_EQ(manager.List()->GetItemCount(), 2);
            EXPECT_EQ(manager.List()->GetItemText(0), "Untitled.oc1");
            EXPECT_EQ(manager.List()->GetItemText(1), "second.oc1");
            manager.Model().OnCheck(0, false);
            EXPECT_EQ(GetOctSplOverlayArray().At(0).shown, 0);
            // The graph draws the record and the one overlay still shown.
            EXPECT_EQ(dialog.View()->Octaves().Strokes().size(), 2u);
            EXPECT_EQ(dialog.View()->CopyHeaderOverlays().size(), 1u);
        }
        dialog.CloseAndStore();
    });
    // The overlays belong to the process, not the window.
    EXPECT_EQ(GetOctSplOverlayArray().Count(), 2);
}
