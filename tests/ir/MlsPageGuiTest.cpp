// The measurement sheet with its MLS page, driven through its own controls while the
// engine plays into the in-process loopback device: a finished measurement closes the
// sheet as OK with the response at sample 300, OK while summing keeps the sheet open
// and stops the averaging, the settling wait leaves the page responsive, Cancel closes
// both sides, and an output that cannot play leaves Record unchecked with nothing measured.
#include "SheetTestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include <chrono>
#include <cmath>
#include <functional>

#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "audio/WaveLayer.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "ir/MlsPage.h"
#include "ir/PirMeasSheet.h"
#include "support/RecordingMessages.h"

namespace {

class MlsPageTest : public SheetPageTest<CMlsPage> {
protected:
    void SetUp() override {
        SheetPageTest::SetUp();
        if (HasFatalFailure()) return;
        PirMeasurementSettings& s = *GetPirMeasurementSettings();
        s.MlsLength = 16383;
        s.SampleRate = 48000;
        s.NumAverages = 1;
        s.InputChannel = 0;
        s.DualChannel = 0;
        s.InvertPhase = 0;
        s.CloseOnRecording = 0;
        OpenSheet("MLS");
    }
};

// Averages 0 in the edit measure one average and the edit then shows 1; "Close after
// recording" closes the sheet as OK; the loopback's identity response comes back at
// sample 300 with the default calibration of 1.
TEST_F(MlsPageTest, RecordMeasuresAndClosesTheSheetAsOk) {
    bool finished = false;
    const int code = RunSheet([&] {
        Control<wxTextCtrl>(IDC_MLS_AVERAGES)->ChangeValue("0");
        Control<wxCheckBox>(IDC_MLS_CLOSE_AFTER)->SetValue(true);
        Toggle(IDC_MLS_RECORD, true);
        EXPECT_EQ(Control<wxTextCtrl>(IDC_MLS_AVERAGES)->GetValue(), "1");
        EXPECT_TRUE(page->Averaging());
        EXPECT_FALSE(Control<wxChoice>(IDC_MLS_LENGTH)->IsEnabled());
        EXPECT_TRUE(Control<wxToggleButton>(IDC_MLS_RECORD)->IsEnabled());
        finished = WaitUntil([&] { return page->ResultReady == 1; }, 20000);
        if (!finished) PressSheetButton(wxID_CANCEL);  // the sheet closed itself otherwise
    });
    ASSERT_TRUE(finished);
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(sheet->ActivePage, page);
    EXPECT_EQ(sheet->ActivePageIndex, 0);
    EXPECT_EQ(page->ResultHeader.NumAverages, 1);
    EXPECT_EQ(page->ResultHeader.NumSamples, 16383);
    EXPECT_EQ(page->ResultHeader.ExcitationType, 12);
    EXPECT_EQ(page->ResultHeader.MarkerPos, -1);
    EXPECT_EQ(page->ResultSamples, GetGeneratorWorkBuffer());
    EXPECT_NEAR(page->ResultSamples[300], 1.0f, 1e-5f);
    EXPECT_NEAR(page->ResultSamples[301], -1.0f / 16383, 1e-5f);
    EXPECT_GT(page->MaxLeftPeak, 0.2f);  // the MLS at 0.25 came back
    EXPECT_FALSE(SoundIsInputOpen());
    EXPECT_FALSE(SoundIsOutputOpen());
    EXPECT_TRUE(Control<wxChoice>(IDC_MLS_LENGTH)->IsEnabled());
    EXPECT_EQ(GetPirMeasurementSettings()->NumAverages, 1) << "leaving the page stores its settings";
}

// OK while periods are being summed: the page refuses to be left and asks the engine to
// stop; the measurement then finishes with the periods summed so far, and the next OK
// closes the sheet.
TEST_F(MlsPageTest, OkWhileSummingKeepsTheSheetOpenAndStops) {
    bool stopped = false, closedEarly = false;
    loopback.paceFactor = 4.0;  // 50 periods take about 4 s: the stop always comes first
    const int code = RunSheet([&] {
        Control<wxTextCtrl>(IDC_MLS_AVERAGES)->ChangeValue("50");
        Toggle(IDC_MLS_RECORD, true);
        if (!WaitUntil([&] { return page->BlockCount() >= 2; }, 20000)) {
            ADD_FAILURE() << "no periods summed";
            PressSheetButton(wxID_CANCEL);
            return;
        }
        PressSheetButton(wxID_OK);
        closedEarly = !sheet->IsModal() || !sheet->IsShown();
        stopped = WaitUntil([&] { return page->ResultReady == 1; }, 20000);
        PressSheetButton(wxID_OK);
    });
    EXPECT_FALSE(closedEarly);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(code, wxID_OK);
    EXPECT_GE(page->ResultHeader.NumAverages, 2);
    EXPECT_LT(page->ResultHeader.NumAverages, 50);
    EXPECT_NEAR(page->ResultSamples[300], 1.0f, 1e-5f);
}

// The settling wait runs by timer: Record returns at once with the MLS playing and the
// settings locked, the page handles events meanwhile, and releasing Record during the
// wait drops the run: both sides close, and the averaging never starts.
TEST_F(MlsPageTest, SettlingWaitKeepsThePageResponsive) {
    // The longest wait, 2400 ms less one period of 341 ms: a Record that waited through it
    // would take twice the second that a busy machine may take to open the streams.
    GetDeviceSettings()->ADDAtransientsIdx = 8;
    bool quick = false, stillSettling = false, averagedLater = true;
    const int code = RunSheet([&] {
        const auto start = std::chrono::steady_clock::now();
        Toggle(IDC_MLS_RECORD, true);
        quick = std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1000);
        stillSettling = !WaitUntil([&] { return page->FlowState() != PirFlowState::Starting; }, 400);
        EXPECT_TRUE(SoundIsOutputOpen());
        EXPECT_FALSE(SoundIsInputOpen());
        EXPECT_FALSE(Control<wxChoice>(IDC_MLS_LENGTH)->IsEnabled());
        EXPECT_TRUE(Control<wxToggleButton>(IDC_MLS_RECORD)->IsEnabled());

        Toggle(IDC_MLS_RECORD, false);
        EXPECT_EQ(page->FlowState(), PirFlowState::Idle);
        EXPECT_FALSE(SoundIsOutputOpen());
        EXPECT_TRUE(Control<wxChoice>(IDC_MLS_LENGTH)->IsEnabled());
        averagedLater = WaitUntil([] { return SoundIsInputOpen(); }, 1000);
        PressSheetButton(wxID_OK);
    });
    EXPECT_TRUE(quick) << "Record does not wait for the converters";
    EXPECT_TRUE(stillSettling);
    EXPECT_FALSE(averagedLater) << "the dropped wait does not start the averaging";
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(page->ResultReady, 0);
}

TEST_F(MlsPageTest, CancelClosesBothSides) {
    bool playing = false;
    const int code = RunSheet([&] {
        Toggle(IDC_MLS_GENERATE, true);
        // The input is watched once the MLS has played for a moment.
        playing = WaitUntil([] { return SoundIsOutputOpen() && SoundIsInputOpen(); }, 2000);
        WaitUntil([&] { return page->MaxLeftPeak > 0.2f; }, 300);
        PressSheetButton(wxID_CANCEL);
    });
    EXPECT_TRUE(playing) << "Generate MLS plays the MLS and monitors the input";
    EXPECT_EQ(code, wxID_CANCEL);
    EXPECT_FALSE(SoundIsOutputOpen());
    EXPECT_FALSE(SoundIsInputOpen());
}

// The output cannot be opened: the engine says why, Record unchecks itself, nothing is
// averaged and no result is delivered.
TEST_F(MlsPageTest, RecordWithoutAPlayingOutputDeliversNothing) {
    RecordingMessages shown;
    loopback.failOutputOpen = true;
    const int code = RunSheet([&] {
        Toggle(IDC_MLS_RECORD, true);
        EXPECT_FALSE(Control<wxToggleButton>(IDC_MLS_RECORD)->GetValue());
        EXPECT_FALSE(SoundIsInputOpen());
        EXPECT_FALSE(page->Averaging());
        // Nothing arrives later either: what the engine posted is delivered and handled.
        SoundWaitMessagesForwarded(5000);
        WaitUntilIdle();
        PressSheetButton(wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(page->ResultReady, 0);
    EXPECT_EQ(shown.shown.size(), 1u);
}

// The lists write the settings when the page is left; the length and rate lists update
// the time constant, a new rate makes the next Record wait the full settling time, and
// Default shows the default record without touching the page's settings.
TEST_F(MlsPageTest, ListsTimeConstantAndDefault) {
    GetDefaultPirMeasurementSettings()->NumAverages = 7;
    const int code = RunSheet([&] {
        auto* text = Control<wxStaticText>(IDC_MLS_TIME_CONSTANT);
        EXPECT_EQ(text->GetLabel(), "341.31 ms");
        auto select = [&](int id, int index) {
            auto* list = Control<wxChoice>(id);
            list->SetSelection(index);
            wxCommandEvent event(wxEVT_CHOICE, id);
            event.SetEventObject(list);
            event.SetInt(index);
            list->HandleWindowEvent(event);
        };
        select(IDC_MLS_LENGTH, 5);  // 524287
        EXPECT_EQ(text->GetLabel(), "10922.65 ms");
        select(IDC_MLS_RATE, 8);    // 96000
        EXPECT_EQ(text->GetLabel(), "5461.32 ms");
        EXPECT_EQ(page->FirstRecordWait(), 1);
        select(IDC_MLS_VOLUME, 6);
        Control<wxCheckBox>(IDC_MLS_INVERT)->SetValue(true);
        PressSheetButton(wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    const PirMeasurementSettings& s = *GetPirMeasurementSettings();
    EXPECT_EQ(s.MlsLength, 524287);
    EXPECT_EQ(s.Length, 524288);
    EXPECT_EQ(s.SampleRate, 96000);
    EXPECT_EQ(s.OutVolume, -6.0f);
    EXPECT_EQ(s.InvertPhase, 1);

    wxCommandEvent press(wxEVT_BUTTON, IDC_MLS_DEFAULT);
    press.SetEventObject(page->FindWindow(IDC_MLS_DEFAULT));
    page->FindWindow(IDC_MLS_DEFAULT)->HandleWindowEvent(press);
    EXPECT_EQ(Control<wxChoice>(IDC_MLS_LENGTH)->GetSelection(), 1);  // the default 32767
    EXPECT_EQ(Control<wxChoice>(IDC_MLS_RATE)->GetSelection(), 6);    // 48000
    EXPECT_EQ(Control<wxTextCtrl>(IDC_MLS_AVERAGES)->GetValue(), "7");
    EXPECT_FALSE(Control<wxCheckBox>(IDC_MLS_INVERT)->GetValue());
    EXPECT_EQ(Control<wxStaticText>(IDC_MLS_TIME_CONSTANT)->GetLabel(), "682.65 ms");
    GetDefaultPirMeasurementSettings()->NumAverages = 1;
}

}  // namespace
