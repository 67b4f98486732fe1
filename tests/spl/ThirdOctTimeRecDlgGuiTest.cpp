// The third-octave time recorder driven through its controls on the in-process loopback
// device: a steady 1 kHz sine recorded until the ring wraps, read at its level; the set saved,
// reopened during a recording (which stops first) and saved again byte for byte; a refused file
// that leaves title and set alone; a file without records showing a fresh record; the three
// views kept as pictures; and the graph parameters' validation, Default and Cancel.
#include "BandMeterWindowFixture.h"
#include "ui/GraphDrawing.h"
#include "../ir/GraphWindowTestSupport.h"

#include "core/MeterSettingsRecords.h"
#include "spl/ThirdOctTimeRecDlg.h"
#include "spl/ThirdOctTimeRecView.h"
#include "spl/ThirdOctTimeRecViewParams.h"
#include "support/GuiWait.h"
#include "support/TempFolder.h"
#include "ui/DialogHelpers.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Fixture for the recorder's window tests. Its settings give one record a block in a ring of 25,
// so a test can work out count and position from the block counter alone.
class TimeRecorderWindow : public BandMeterWindow<TrOct3SplSettings> {
protected:
    // Real time: thirty bands must keep up in any build.
    TimeRecorderWindow() : BandMeterWindow(GetTrOct3SplSettings, GetDefaultTrOct3SplSettings, [] {}, 1.0) {}
    // The recorder's own settings come after the base's set-up, so that nothing done there can
    // replace them, and before a test creates its dialog.
    void SetUp() override {
        BandMeterWindow::SetUp();
        InitGraphColorsFromSystem();
        TrOct3SplSettings& s = *GetTrOct3SplSettings();
        s.AveragingMode = 1;  // Fast
        s.StepTimeIdx = 1;    // a record every block
        s.NumStepsIdx = 0;    // 25 records
    }
    // Starts a new recording and waits up to 30 s for the given number of blocks. On true the
    // recorder is still running, and the caller has to stop it. More blocks than asked for may
    // have arrived by then, so tests compare with the counter itself.
    bool RecordBlocks(CThirdOctTimeRecDlg& dialog, int blocks) {
        if (!dialog.RecordReset())
            return false;
        // The wait also ends when the recording stops by itself, which saves sitting out the time
        // limit. The second look at Running() turns that case into a failure.
        return WaitUntil([&] { return dialog.Recorder().BlockCounter() >= blocks || !dialog.Running(); }, 30000) &&
               dialog.Running();
    }
};

}  // namespace

TEST_F(TimeRecorderWindow, RecordsUntilTheRingWrapsSavesReopensAndExports) {
    TempFolder folder;
    CThirdOctTimeRecDlg dialog(nullptr);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Third Octave SPL and Loudness Time Record (Untitled.otr)");
        // 32 blocks are more than the 25 places, so the ring has certainly wrapped. On failure the
        // last message shown is printed as the likely reason.
        ASSERT_TRUE(RecordBlocks(dialog, 32)) << (messages.shown.empty() ? "no message" : messages.shown.back());
        // The number of steps is locked while recording, because choosing another one empties the
        // set.
        EXPECT_FALSE(dialog.FindWindow(IDC_TR_STEPS)->IsEnabled());
        dialog.Stop();
        EXPECT_TRUE(dialog.FindWindow(IDC_TR_STEPS)->IsEnabled());
        const CThirdOctTimeRecData& set = dialog.Recorder().set;
        EXPECT_EQ(set.RecordCount(), 25);
        // With exactly 32 blocks the position would be 32 % 25 = 7.
        EXPECT_EQ(set.RingPosition(), dialog.Recorder().BlockCounter() % 25) << "wrapped: one record a block";
        // A sine of peak 0.1 has a mean square of 0.1 * 0.1 / 2 = 0.005, which is -23.01 dB, so
        // about 116.99 dB is expected.
        const double expected = 10 * std::log10(0.005) + 140;  // 0.1 peak at 140 dB full scale
        EXPECT_NEAR(dialog.Recorder().current.bandLevel[17], expected, 0.2);
        EXPECT_NEAR(set.GetOrderedRecord(24).widebandLevel, expected, 0.2) << "A is 0 dB at 1 kHz";
        EXPECT_EQ(dialog.LevelText()->GetText(), wxString::Format("LAF %.2f dB", dialog.Recorder().current.widebandLevel));
        EXPECT_TRUE(dialog.LoudnessText()->GetText().StartsWith("N "));

        const std::string path = (folder / "street.otr").string();
        ASSERT_TRUE(dialog.SaveFile(path));
        EXPECT_EQ(dialog.GetTitle(), "Third Octave SPL and Loudness Time Record (street.otr)");
        // These bytes are the reference for the save after reopening.
        const std::string bytes = ReadWholeFile(path);

        // Opening during a recording stops it first, so no live record enters the set read.
        ASSERT_TRUE(dialog.RecordReset());
        // Two live blocks make sure the set differs from the saved file before it is opened.
        ASSERT_TRUE(WaitUntil([&] { return dialog.Recorder().BlockCounter() >= 2; }, 20000));
        ASSERT_TRUE(dialog.OpenFile(path));
        EXPECT_FALSE(dialog.Running());
        // Events still queued are handled before the set is saved again. A late block from the
        // stopped recording would then show up as a difference in the bytes.
        wxTheApp->Yield();
        ASSERT_TRUE(dialog.SaveFile((folder / "again.otr").string()));
        EXPECT_EQ(ReadWholeFile(folder / "again.otr"), bytes);
        EXPECT_EQ(dynamic_cast<wxChoice*>(dialog.FindWindow(IDC_TR_STEPS))->GetStringSelection(), "25");
        // After loading, the current read-outs come from the newest record of the set, the last of
        // its 25.
        EXPECT_EQ(dialog.Recorder().current.widebandLevel, dialog.Recorder().set.GetOrderedRecord(24).widebandLevel);

        // A refused file: the message, and title, graph name and set keep what they had.
        WriteWholeFile(folder / "bad.otr", "OTR\x01 not a record");
        // The fourth byte is 1 where the signature needs a zero, so the file is refused at its
        // first check.
        EXPECT_FALSE(dialog.OpenFile((folder / "bad.otr").string()));
        EXPECT_EQ(messages.shown.back(), "Bad .otr file signature");
        // The name is that of the last save, not of the file opened before it, since saving under
        // a new name renames the document.
        EXPECT_EQ(dialog.GetTitle(), "Third Octave SPL and Loudness Time Record (again.otr)");
        EXPECT_EQ(dialog.View()->DocumentTitle(), "again.otr");
        EXPECT_EQ(dialog.Recorder().set.RecordCount(), 25);

        ASSERT_TRUE(dialog.ExportText((folder / "t.txt").string()));
        const std::string text = ReadWholeFile(folder / "t.txt");
        EXPECT_EQ(text.substr(0, 8), "s / Hz  ");
        // One heading and 25 records make 26 lines.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 26);

        // Three pictures of the recorded set.
        std::filesystem::create_directories(KELVO_BINARY_DIR "/artifacts");
        // The order must match the view modes: 0 is the waterfall, 1 the sonogram and 2 the 2D
        // graph.
        const char* names[] = {"time-record-waterfall.png", "time-record-sonogram.png", "time-record-2d.png"};
        // The loop ends in mode 2, and the checks after it rely on the 2D view having been drawn
        // last.
        for (int mode = 0; mode < 3; ++mode) {
            dialog.SetViewMode(mode);
            EXPECT_TRUE(dialog.View()
                            ->RenderBitmap(wxSize(900, 600))
                            .SaveFile(wxString(KELVO_BINARY_DIR "/artifacts/") + names[mode], wxBITMAP_TYPE_PNG));
        }
        // The mode is already in the settings while the dialog is open, without waiting for it to
        // close.
        EXPECT_EQ(GetTrOct3SplSettings()->ViewMode, 2);
        EXPECT_EQ(dialog.View()->Last2D().readout.substr(0, 8), "Cursor: ");
        EXPECT_FALSE(dialog.View()->LastDrawing().texts.empty());
        dialog.CloseAndStore(true);
    });
    EXPECT_EQ(GetTrOct3SplSettings()->NumStepsIdx, 0);
    EXPECT_EQ(GetTrOct3SplSettings()->StepTimeIdx, 1);
    EXPECT_EQ(GetTrOct3SplSettings()->ViewMode, 2);
}

TEST_F(TimeRecorderWindow, AFileWithoutRecordsShowsAFreshRecordAndStepsEmptyTheSet) {
    TempFolder folder;
    CThirdOctTimeRecData empty;
    // 75 differs from both the default of 50 and the fixture's 25, so seeing it in the choice
    // later proves that it came from the file.
    empty.SetRecordsToKeep(75);
    ASSERT_TRUE(empty.Save((folder / "empty.otr").string()));
    CThirdOctTimeRecDlg dialog(nullptr);
    RunModal(dialog, [&] {
        ASSERT_TRUE(RecordBlocks(dialog, 3));
        dialog.Stop();
        // A real level of about 117 dB must be there first, otherwise the zero after opening would
        // prove nothing.
        EXPECT_GT(dialog.Recorder().current.widebandLevel, 100);
        ASSERT_TRUE(dialog.OpenFile((folder / "empty.otr").string()));
        // With no newest record to show, the dialog falls back to a fresh one: wideband level 0
        // and every band at -200.
        EXPECT_EQ(dialog.Recorder().current.widebandLevel, 0);
        EXPECT_EQ(dialog.Recorder().current.bandLevel[17], -200);
        EXPECT_EQ(dynamic_cast<wxChoice*>(dialog.FindWindow(IDC_TR_STEPS))->GetStringSelection(), "75");
        EXPECT_TRUE(dialog.LevelText()->GetText().EndsWith(" 0.00 dB")) << dialog.LevelText()->GetText();

        // Recording must still work after an empty file was opened, and it gives the set records
        // for the next step to remove.
        ASSERT_TRUE(RecordBlocks(dialog, 3));
        dialog.Stop();
        EXPECT_GT(dialog.Recorder().set.RecordCount(), 0);
        // Index 3 stands for 100 steps, as index 0 does for 25. The recorder is stopped first
        // because the choice is disabled during a recording.
        Select(dialog, IDC_TR_STEPS, 3);
        EXPECT_EQ(dialog.Recorder().set.RecordCount(), 0) << "a new number of steps empties the set";
        EXPECT_EQ(dialog.Recorder().set.RecordsToKeep(), 100);
        dialog.CloseAndStore(false);
    });
    // The dialog was closed with false, so the index can only have been stored by the selection
    // itself.
    EXPECT_EQ(GetTrOct3SplSettings()->NumStepsIdx, 3) << "stored when chosen";
}

TEST_F(TimeRecorderWindow, GraphParametersValidateAndCancelKeepsTheScales) {
    CThirdOctTimeRecDlg dialog(nullptr);
    RunModal(dialog, [&] {
        // The parameter dialog is never shown. Its controls are filled directly and
        // UpdateSettings() is called, which returns false when an entry is refused.
        CThirdOctTimeRecViewParams params(&dialog, dialog.View());
        auto* top = dynamic_cast<wxTextCtrl*>(params.FindWindow(IDC_TRP_TOP));
        auto* range = dynamic_cast<wxTextCtrl*>(params.FindWindow(IDC_TRP_RANGE));
        ASSERT_TRUE(top && range);
        // ChangeValue sets the text without sending a text event, so nothing reacts until
        // UpdateSettings() reads the control.
        top->ChangeValue("250");
        EXPECT_FALSE(params.UpdateSettings());
        EXPECT_EQ(GetTrOct3SplSettings()->MagnTop, 100);
        // The top is made valid first, so the next refusal can only come from the range of 0.5.
        top->ChangeValue("90");
        range->ChangeValue("0.5");
        EXPECT_FALSE(params.UpdateSettings());
        range->ChangeValue("60");
        dynamic_cast<wxCheckBox*>(params.FindWindow(IDC_TRP_STEPPED))->SetValue(true);
        // One accepted call changes both the settings and the open view, which the next three
        // checks read back.
        ASSERT_TRUE(params.UpdateSettings());
        EXPECT_EQ(dialog.View()->View().Top(), 90);
        EXPECT_EQ(dialog.View()->View().Range(), 60);
        EXPECT_TRUE(dialog.View()->View().Stepped());

        CThirdOctTimeRecViewParams again(&dialog, dialog.View());
        // SetDefaults() fills the controls only. Leaving this second dialog without
        // UpdateSettings() amounts to Cancel, so the view keeps its top of 90 and the settings
        // their range of 60.
        again.SetDefaults();
        EXPECT_EQ(dynamic_cast<wxTextCtrl*>(again.FindWindow(IDC_TRP_TOP))->GetValue(), "100");
        EXPECT_EQ(dialog.View()->View().Top(), 90) << "Default alone writes nothing";
        EXPECT_EQ(GetTrOct3SplSettings()->MagnRange, 60);
        dialog.CloseAndStore(false);
    });
}
