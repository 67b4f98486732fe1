// The "Spectrum" window of a signal record, modal over a document: caption and controls, the
// mode radios and axis combos, the spins, the set-up dialog's "Update" then "Cancel", the
// overlay commands with their messages, the accelerators it leaves out, and a failed export.
#include "analyser/TranSpectrumDlg.h"
#include "analyser/TranSpectrumViewPar.h"
#include "core/SampleBuffers.h"
#include "ir/RecordSpectrum.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include "../ir/GraphWindowTestSupport.h"
#include "TranSpectrumTestSignals.h"

#include <wx/checkbox.h>
#include <filesystem>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace {

// The view settings, the analysis settings, the sample buffers and the overlay are shared by the
// whole process, so the fixture sets them up before a dialog is built. A fatal failure in SetUp
// skips the test body, but TearDown still runs.
class SpectrumWindow : public RecordWindowTest {
protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
        // A copy by value, which TearDown writes back, so that changes made through the dialog do
        // not reach later tests.
        savedView = *GetTranViewSettings();
        *GetTranViewSettings() = TranViewSettings{};
        SetUpDocument("hum.pir", 16384, 0);
        doc.Header.RecordKind = kRecordSignal;
        doc.Header.InputDevice = 0;
        doc.Header.Sensitivity = 1;
        // The sine fills the first 8192 of the 16384 samples, exactly one FFT length.
        const std::vector<float> sine = Sine(8192, 1000, 48000);
        std::copy(sine.begin(), sine.end(), doc.Samples);
        GetPirAnalysisSettings()->FftLength = 8192;
        GetPirAnalysisSettings()->SpectrumWindow = 1;
        const GateSource source{doc.Samples, 16384, 0, -1, 48000, 48};
        ASSERT_TRUE(PrepareRecordSpectrum(source, *GetPirAnalysisSettings(), false, GetExcitationBuffer(),
                                          GetGeneratorWorkBuffer()));
        // An overlay left by an earlier test would make the "not defined" message and the stroke
        // count fail.
        RecordSpectrumOverlay().Free();
    }
    void TearDown() override {
        *GetTranViewSettings() = savedView;
        RecordSpectrumOverlay().Free();
        RecordWindowTest::TearDown();
    }
    TranViewSettings savedView;
};

TEST_F(SpectrumWindow, ShowsTheRecordAndRunsItsControls) {
    CTranSpectrumDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Spectrum (hum.pir)");
        CTranSpectrumView* view = dialog.View();
        EXPECT_EQ(view->GetId(), IDC_TRAN_GRAPH);
        // A reference into the view, so the captions read below follow each command without
        // fetching the model again.
        TranSpectrumModel& m = view->Model();
        ASSERT_EQ(m.FftLength(), 8192);
        // 1000 Hz at 48 kHz lies between bins; the highest bin reads close to 0 dBFS.
        EXPECT_NEAR(m.MaxLevel(), 0, 1.5);
        EXPECT_EQ(m.WindowLabel(), "W:Hanning");

        wxRadioButton* psd = wxDynamicCast(dialog.FindWindow(IDC_TRAN_PSD), wxRadioButton);
        ASSERT_NE(psd, nullptr);
        psd->SetValue(true);
        // SetValue on a wxRadioButton sends no event, so the test builds the event and hands it to
        // the dialog itself.
        wxCommandEvent radio(wxEVT_RADIOBUTTON, IDC_TRAN_PSD);
        radio.SetEventObject(psd);
        dialog.ProcessWindowEvent(radio);
        EXPECT_EQ(GetTranViewSettings()->SpectrumMode, 2);
        EXPECT_EQ(m.YCaption(), "Spectral density (dBV/sqrt(Hz))");

        Select(dialog, IDC_TRAN_AXIS_TYPE, 3);
        EXPECT_EQ(GetTranViewSettings()->FrAxisType, 3);
        // The axis combo's index is the stored value, but smoothing is stored one higher: index 0
        // becomes 1, which the caption shows as 1/1 oct.
        Select(dialog, IDC_TRAN_SMOOTHING, 0);
        EXPECT_EQ(GetTranViewSettings()->Smoothing, 1);
        EXPECT_EQ(m.YCaption(), "Spectral density (dBV/sqrt(Hz) - 1/1 oct)");
        Select(dialog, IDC_TRAN_LEVEL_UNITS, 1);
        EXPECT_EQ(GetTranViewSettings()->LevelUnits, 1);

        // The settings start at top 0, range 140 and low limit 20, so one click on each arrow
        // gives 20, 160 and 30. The key presses further down go on from there: top 20 back to 0,
        // range 160 to 180.
        Spin(dialog, IDC_TRAN_TOP_SPIN, true);  // the up arrow raises the top
        EXPECT_EQ(GetTranViewSettings()->Top, 20);
        Spin(dialog, IDC_TRAN_RANGE_SPIN, true);  // ... and widens the range
        EXPECT_EQ(GetTranViewSettings()->Range, 160);
        Spin(dialog, IDC_TRAN_LOW_SPIN, true);
        EXPECT_EQ(GetTranViewSettings()->LowFr, 30);
        wxCommandEvent check(wxEVT_CHECKBOX, IDC_TRAN_THICK_LINE);
        check.SetEventObject(dialog.FindWindow(IDC_TRAN_THICK_LINE));
        dialog.ProcessWindowEvent(check);
        EXPECT_EQ(GetTranViewSettings()->ThickLines, 1);
        EXPECT_TRUE(view->ThickLines());

        // The graph answers its keys.
        Key(*view, WXK_DOWN, false);
        EXPECT_EQ(GetTranViewSettings()->Top, 0);
        Key(*view, WXK_UP, true);
        EXPECT_EQ(GetTranViewSettings()->Range, 180);

        // The picture of the window is kept among the artefacts.
        std::filesystem::create_directories(KELVO_BINARY_DIR "/artifacts");
        // The check is that the file could be written; no pixels are compared.
        EXPECT_TRUE(view->RenderBitmap(view->GetClientSize())
                        .SaveFile(KELVO_BINARY_DIR "/artifacts/kelvo-record-spectrum.png", wxBITMAP_TYPE_PNG));
    });
}

TEST_F(SpectrumWindow, UpdateThenCancelKeepsWhatUpdateApplied) {
    CTranSpectrumDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        CTranSpectrumView* view = dialog.View();
        // The dialog works on the view's own model and gets an empty callback, so what is checked
        // afterwards came through the model.
        CTranSpectrumViewPar setup(&dialog, &view->Model(), [] {});
        RunModal(setup, [&] {
            // ChangeValue sends no text event, so the four texts wait in their fields until Update
            // is clicked.
            wxDynamicCast(setup.FindWindow(IDC_TRAN_SETUP_TOP), wxTextCtrl)->ChangeValue("-10");
            wxDynamicCast(setup.FindWindow(IDC_TRAN_SETUP_RANGE), wxTextCtrl)->ChangeValue("80");
            wxDynamicCast(setup.FindWindow(IDC_TRAN_SETUP_LOW), wxTextCtrl)->ChangeValue("500");
            wxDynamicCast(setup.FindWindow(IDC_TRAN_SETUP_HIGH), wxTextCtrl)->ChangeValue("100");  // low >= high
            Select(setup, IDC_TRAN_SETUP_WEIGHTING, 1);
            Click(setup, IDC_TRAN_SETUP_UPDATE);
            // Ends the dialog with the cancel result after Update has applied its values; none of
            // them is rolled back.
            setup.EndModal(wxID_CANCEL);
        });
        const TranViewSettings& s = view->Model().Settings();
        EXPECT_EQ(s.Top, -10);
        EXPECT_EQ(s.Range, 80);
        EXPECT_EQ(s.LowFr, 20);  // the pair is refused as a whole
        EXPECT_EQ(s.HighFr, 20000);
        EXPECT_EQ(GetTranViewSettings()->Weighting, 1);
        EXPECT_NE(view->Graph().ReadoutTexts().at(0).find("(A)"), std::string::npos);

        // A text that is no number keeps the dialog open.
        RecordingMessages messages;
        CTranSpectrumViewPar refused(&dialog, &view->Model(), [] {});
        RunModal(refused, [&] {
            wxDynamicCast(refused.FindWindow(IDC_TRAN_SETUP_RANGE), wxTextCtrl)->ChangeValue("wide");
            Click(refused, wxID_OK);
            // Checked inside the callback, while the dialog is still running: an accepted OK would
            // have ended it.
            EXPECT_TRUE(refused.IsModal());
        });
        EXPECT_FALSE(messages.shown.empty());
    });
}

TEST_F(SpectrumWindow, OverlayCommandsAndTheirMessages) {
    RecordingMessages messages;
    TempFolder folder;
    CTranSpectrumDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        CTranSpectrumView* view = dialog.View();
        const std::string path = (folder.Path() / "record.ovs").string();
        // With no overlay taken yet, saving fails. The whole list is compared, so a second message
        // would fail the test too.
        EXPECT_FALSE(view->SaveOverlay(path));
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Overlay curve is not defined!"});
        Command(dialog, ID_TRAN_SET_OVERLAY);
        ASSERT_TRUE(RecordSpectrumOverlay().Exists());
        EXPECT_EQ(view->Graph().Strokes().size(), 2u);
        EXPECT_TRUE(view->SaveOverlay(path));
        // Deleting clears the overlay in memory and leaves the file, so the load that follows must
        // get its curve from the disk.
        Command(dialog, ID_TRAN_DELETE_OVERLAY);
        EXPECT_FALSE(RecordSpectrumOverlay().Exists());
        EXPECT_TRUE(view->LoadOverlay(path)) << (messages.shown.empty() ? "" : messages.shown.back());
        // N is the FFT length, not the number of bins, which is half of it.
        EXPECT_EQ(RecordSpectrumOverlay().N, 8192);
        messages.shown.clear();
        // The folder "missing" is never created, so the file cannot be opened. The list was
        // cleared first because the comparison is exact.
        EXPECT_FALSE(view->ExportTo((folder.Path() / "missing" / "spectrum.txt").string(), false));
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Cant create file"});
    });
    // The overlay outlives the window.
    EXPECT_TRUE(RecordSpectrumOverlay().Exists());
}

}  // namespace
