// The measurement sheet with its sweep page, driven through its own controls while the
// engine plays into the in-process loopback device: a finished measurement closes the
// sheet as OK with the loop's identity at sample 300, dual-channel mode divides by the
// second channel, stopping early (by Record, or by OK, which keeps the sheet open) sums
// what was measured, Cancel closes both sides, a refused output leaves Record unpressed,
// and the lists, the centre-peak enabling and Default behave as the page shows them.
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

#include "audio/GeneratorPlayback.h"
#include "audio/SoundEngine.h"
#include "audio/SoundEngineState.h"
#include "audio/SoundMessagesWx.h"
#include "audio/WaveLayer.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "dsp/GeneratorOutput.h"
#include "ir/PirMeasSheet.h"
#include "ir/SweepPage.h"
#include "support/RecordingMessages.h"

namespace {

class SweepPageTest : public SheetPageTest<CSweepPage> {
protected:
    void SetUp() override {
        SheetPageTest::SetUp();
        if (HasFatalFailure()) return;
        previousOutput = SetGeneratorOutput(nullptr);
        InstallGeneratorPlayback();
        GetDeviceSettings()->ADDAtransientsIdx = 0;
        PirMeasurementSettings& s = *GetPirMeasurementSettings();
        s.Length = 16384;
        s.SampleRate = 48000;
        s.SweepAverages = 1;
        s.InputChannel = 0;
        s.DualChannel = 0;
        s.InvertPhase = 0;
        s.CentrePeak = 0;
        s.LogFrSweep = 1;
        s.CloseOnRecording = 0;
        OpenSheet("Sweep");
    }
    void TearDown() override {
        SheetPageTest::TearDown();
        SoundSetSweepGenerator(nullptr);
        SetGeneratorOutput(previousOutput);
    }

    GeneratorOutput* previousOutput = nullptr;
};

// Averages 0 in the edit measure one average and the edit then shows 1; "Close after
// recording" closes the sheet as OK; the loop's identity comes back at sample 300 in the
// excitation buffer, with the default calibration of 1.
TEST_F(SweepPageTest, RecordMeasuresAndClosesTheSheetAsOk) {
    bool finished = false;
    // At real-time pace the meter sees the sweep for a third of a second; unpaced, the
    // measurement could be over before the first peak message is read, leaving only the
    // silence that ends a period.
    loopback.paceFactor = 1.0;
    const int code = RunSheet([&] {
        Control<wxTextCtrl>(IDC_SWEEP_AVERAGES)->ChangeValue("0");
        Control<wxCheckBox>(IDC_SWEEP_CLOSE_AFTER)->SetValue(true);
        Toggle(IDC_SWEEP_RECORD, true);
        EXPECT_EQ(Control<wxTextCtrl>(IDC_SWEEP_AVERAGES)->GetValue(), "1");
        EXPECT_TRUE(page->Measuring());
        EXPECT_EQ(page->FirstRecordWait(), 0);
        for (int id : {IDC_SWEEP_LENGTH, IDC_SWEEP_RATE, IDC_SWEEP_VOLUME, IDC_SWEEP_CHANNEL})
            EXPECT_FALSE(Control<wxChoice>(id)->IsEnabled()) << id;
        for (int id : {IDC_SWEEP_DUAL, IDC_SWEEP_INVERT, IDC_SWEEP_CENTRE_PEAK, IDC_SWEEP_LOG, IDC_SWEEP_FILTER,
                       IDC_SWEEP_CLOSE_AFTER})
            EXPECT_FALSE(Control<wxCheckBox>(id)->IsEnabled()) << id;
        EXPECT_FALSE(Control<wxTextCtrl>(IDC_SWEEP_AVERAGES)->IsEnabled());
        EXPECT_TRUE(Control<wxToggleButton>(IDC_SWEEP_RECORD)->IsEnabled());
        finished = WaitUntil([&] { return page->ResultReady == 1; }, 20000);
        if (!finished) PressSheetButton(wxID_CANCEL);  // the sheet closed itself otherwise
    });
    ASSERT_TRUE(finished);
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(sheet->ActivePage, page);
    const PirHeader& h = page->ResultHeader;
    EXPECT_EQ(h.NumAverages, 1);
    EXPECT_EQ(h.NumSamples, 16384);
    EXPECT_EQ(h.ExcitationType, 14);
    EXPECT_EQ(h.ExcitationVariant, 5);
    EXPECT_EQ(h.RecordKind, 1);
    EXPECT_EQ(h.MarkerPos, -1);
    EXPECT_EQ(page->ResultSamples, GetExcitationBuffer());
    EXPECT_EQ(FindPeakIndex(page->ResultSamples, 16384), 300);
    EXPECT_NEAR(page->ResultSamples[300], 1.0f, 1e-3f);
    EXPECT_GT(page->MaxLeftPeak, 0.5f);  // the sweep's peak, sqrt(2) x 0.5, came back
    EXPECT_FALSE(SoundIsInputOpen());
    EXPECT_FALSE(SoundIsOutputOpen());
    EXPECT_TRUE(Control<wxChoice>(IDC_SWEEP_LENGTH)->IsEnabled());
    EXPECT_EQ(GetPirMeasurementSettings()->SweepAverages, 1) << "leaving the page stores its settings";
}

// Dual channel: clicking the mode disables centring; the loopback feeds the same sweep
// to both inputs, so the quotient is an impulse, placed at 300 as a dual-channel
// response; with the filter it stays there.
TEST_F(SweepPageTest, DualChannelMeasuresAgainstTheSecondInput) {
    for (bool filter : {false, true}) {
        bool finished = false;
        page->ResultReady = 0;
        const int code = RunSheet([&] {
            EXPECT_TRUE(Control<wxCheckBox>(IDC_SWEEP_CENTRE_PEAK)->IsEnabled());
            Click(IDC_SWEEP_DUAL, true);
            EXPECT_FALSE(Control<wxCheckBox>(IDC_SWEEP_CENTRE_PEAK)->IsEnabled());
            Control<wxCheckBox>(IDC_SWEEP_FILTER)->SetValue(filter);
            Control<wxTextCtrl>(IDC_SWEEP_AVERAGES)->ChangeValue("2");
            Toggle(IDC_SWEEP_RECORD, true);
            finished = WaitUntil([&] { return page->ResultReady == 1; }, 20000);
            EXPECT_FALSE(Control<wxCheckBox>(IDC_SWEEP_CENTRE_PEAK)->IsEnabled()) << "still dual after the finish";
            PressSheetButton(wxID_OK);
        });
        ASSERT_TRUE(finished) << "filter " << filter;
        EXPECT_EQ(code, wxID_OK);
        EXPECT_EQ(page->ResultHeader.RecordKind, 2);
        EXPECT_EQ(page->ResultHeader.NumAverages, 2);
        EXPECT_EQ(page->ResultHeader.DualChFilter, filter ? 1 : 0);
        EXPECT_EQ(FindPeakIndex(page->ResultSamples, 16384), 300) << "filter " << filter;
        if (!filter) {
            EXPECT_NEAR(page->ResultSamples[300], 1.0f, 1e-3f);
        }
        EXPECT_EQ(GetPirMeasurementSettings()->DualChannel, 1);
        // The next round starts from the stored settings: back to single channel.
        GetPirMeasurementSettings()->DualChannel = 0;
    }
}

// Stopping while the sweeps are being summed, by releasing Record or by pressing OK
// (the page then refuses to be left): the engine stops at the next period end, the
// measurement finishes with the periods summed so far, and OK closes the sheet.
TEST_F(SweepPageTest, StopWhileMeasuringFinishesWithThePeriodsSummed) {
    for (bool byOk : {false, true}) {
        bool stopped = false, closedEarly = false;
        page->ResultReady = 0;
        loopback.paceFactor = 4.0;  // 30 periods of 0.68 s take about 5 s: the stop always comes first
        const int code = RunSheet([&] {
            Control<wxTextCtrl>(IDC_SWEEP_AVERAGES)->ChangeValue("30");
            Toggle(IDC_SWEEP_RECORD, true);
            if (!WaitUntil([&] { return page->BlockCount() >= 3; }, 20000)) {
                ADD_FAILURE() << "no periods summed";
                PressSheetButton(wxID_CANCEL);
                return;
            }
            if (byOk) {
                PressSheetButton(wxID_OK);
                closedEarly = !sheet->IsModal() || !sheet->IsShown();
            } else {
                Toggle(IDC_SWEEP_RECORD, false);
            }
            stopped = WaitUntil([&] { return page->ResultReady == 1; }, 20000);
            PressSheetButton(wxID_OK);
        });
        EXPECT_FALSE(closedEarly);
        EXPECT_TRUE(stopped) << "by OK " << byOk;
        EXPECT_EQ(code, wxID_OK);
        EXPECT_GE(page->ResultHeader.NumAverages, 3);
        EXPECT_LT(page->ResultHeader.NumAverages, 30);
        EXPECT_NEAR(page->ResultSamples[300], 1.0f, 1e-3f) << "the sums are divided by the periods in them";
    }
}

TEST_F(SweepPageTest, CancelWhileMeasuringClosesBothSides) {
    bool running = false;
    loopback.paceFactor = 4.0;
    const int code = RunSheet([&] {
        Control<wxTextCtrl>(IDC_SWEEP_AVERAGES)->ChangeValue("30");
        Toggle(IDC_SWEEP_RECORD, true);
        running = SoundIsOutputOpen() && SoundIsInputOpen();
        WaitUntil([&] { return page->BlockCount() >= 2; }, 5000);
        PressSheetButton(wxID_CANCEL);
    });
    EXPECT_TRUE(running);
    EXPECT_EQ(code, wxID_CANCEL);
    EXPECT_FALSE(SoundIsOutputOpen());
    EXPECT_FALSE(SoundIsInputOpen());
    EXPECT_FALSE(page->Measuring());
}

// The output cannot be opened: the engine says why, Record does not stay pressed, the
// controls stay enabled and no result is delivered.
TEST_F(SweepPageTest, RefusedOutputDeliversNothing) {
    RecordingMessages shown;
    loopback.failOutputOpen = true;
    const int code = RunSheet([&] {
        Toggle(IDC_SWEEP_RECORD, true);
        WaitUntil([&] { return !page->Measuring(); }, 5000);  // the sweep starts after the settling
        EXPECT_FALSE(Control<wxToggleButton>(IDC_SWEEP_RECORD)->GetValue());
        EXPECT_FALSE(page->Measuring());
        EXPECT_FALSE(SoundIsInputOpen());
        EXPECT_TRUE(Control<wxChoice>(IDC_SWEEP_LENGTH)->IsEnabled());
        // Nothing arrives later either: what the engine posted is delivered and handled.
        SoundWaitMessagesForwarded(5000);
        WaitUntilIdle();
        PressSheetButton(wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(page->ResultReady, 0);
    EXPECT_FALSE(shown.shown.empty());
}

// The lists write the settings when the page is left; the length and rate lists update
// the time constant, a new rate makes the next Record settle first, and Default shows
// the default record (not its dual-channel filter) without touching the page's settings.
TEST_F(SweepPageTest, ListsTimeConstantAndDefault) {
    GetDefaultPirMeasurementSettings()->SweepAverages = 7;
    GetPirMeasurementSettings()->FilterDualChannel = 1;
    const int code = RunSheet([&] {
        auto* text = Control<wxStaticText>(IDC_SWEEP_TIME_CONSTANT);
        EXPECT_EQ(text->GetLabel(), "341.33 ms");
        EXPECT_EQ(Control<wxChoice>(IDC_SWEEP_LENGTH)->GetString(0), "16k");
        Select(IDC_SWEEP_LENGTH, 5);  // 512k
        EXPECT_EQ(text->GetLabel(), "10922.67 ms");
        Select(IDC_SWEEP_RATE, 1);    // 11025
        EXPECT_EQ(text->GetLabel(), "47554.47 ms");
        EXPECT_EQ(page->FirstRecordWait(), 1);
        Select(IDC_SWEEP_VOLUME, 6);
        Click(IDC_SWEEP_LOG, false);
        Control<wxCheckBox>(IDC_SWEEP_VOICE)->SetValue(true);
        PressSheetButton(wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    const PirMeasurementSettings& s = *GetPirMeasurementSettings();
    EXPECT_EQ(s.Length, 524288);
    EXPECT_EQ(s.MlsLength, 524287);
    EXPECT_EQ(s.SampleRate, 11025);
    EXPECT_EQ(s.OutVolume, -6.0f);
    EXPECT_EQ(s.LogFrSweep, 0);
    EXPECT_EQ(s.SpeechActivation, 1);

    Click(IDC_SWEEP_DUAL, true);
    wxCommandEvent press(wxEVT_BUTTON, IDC_SWEEP_DEFAULT);
    press.SetEventObject(page->FindWindow(IDC_SWEEP_DEFAULT));
    page->FindWindow(IDC_SWEEP_DEFAULT)->HandleWindowEvent(press);
    EXPECT_EQ(Control<wxChoice>(IDC_SWEEP_LENGTH)->GetSelection(), 1);  // the default 32768
    EXPECT_EQ(Control<wxChoice>(IDC_SWEEP_RATE)->GetSelection(), 6);    // 48000
    EXPECT_EQ(Control<wxTextCtrl>(IDC_SWEEP_AVERAGES)->GetValue(), "7");
    EXPECT_TRUE(Control<wxCheckBox>(IDC_SWEEP_LOG)->GetValue());
    EXPECT_FALSE(Control<wxCheckBox>(IDC_SWEEP_VOICE)->GetValue());
    EXPECT_FALSE(Control<wxCheckBox>(IDC_SWEEP_DUAL)->GetValue());
    EXPECT_TRUE(Control<wxCheckBox>(IDC_SWEEP_CENTRE_PEAK)->IsEnabled());
    EXPECT_TRUE(Control<wxCheckBox>(IDC_SWEEP_FILTER)->GetValue()) << "Default leaves the filter option";
    EXPECT_EQ(Control<wxStaticText>(IDC_SWEEP_TIME_CONSTANT)->GetLabel(), "682.67 ms");
    EXPECT_EQ(GetPirMeasurementSettings()->Length, 524288) << "Default changes only the controls";
    GetDefaultPirMeasurementSettings()->SweepAverages = 1;
}

}  // namespace
