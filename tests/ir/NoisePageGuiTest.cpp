// The measurement sheet with its periodic noise page, driven through its own controls
// while the engine plays into the in-process loopback device (output comes back on both
// inputs unchanged, so the measured response is a unit impulse): time-domain averaging
// in one and two channels, frequency-domain averaging with a fresh noise per block and
// its early stop, OK while summing, the failures that must leave no result, and the
// lists, edits and Default.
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

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <set>

#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "audio/WaveLayer.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "ir/NoisePage.h"
#include "ir/PirMeasSheet.h"
#include "support/RecordingMessages.h"

namespace {

constexpr int kN = 16384;

class NoisePageTest : public SheetPageTest<CNoisePage> {
protected:
    void SetUp() override {
        SheetPageTest::SetUp();
        if (HasFatalFailure()) return;
        GetDeviceSettings()->ADDAtransientsIdx = 1;
        PirMeasurementSettings& s = *GetPirMeasurementSettings();
        s.Length = kN;
        s.MlsLength = kN - 1;
        s.SampleRate = 48000;
        s.NoiseSpectrum = 0;
        s.OutVolume = 0;
        s.NumAverages = 1;
        s.InputChannel = 0;
        s.DualChannel = 0;
        s.InvertPhase = 0;
        s.FrAveraging = 0;
        s.FilterDualChannel = 0;
        s.CloseOnRecording = 0;
        OpenSheet("Periodic Noise");
    }
    // Records and waits for the result; false when none came.
    bool Measure() {
        Toggle(IDC_NOISE_RECORD, true);
        return WaitUntil([&] { return page->ResultReady == 1; }, 20000);
    }
    // The loop's unit impulse, placed at 300: 1 there and nothing elsewhere (the division
    // drops the DC bin, 1/N per sample).
    void ExpectUnitImpulseAt300(const char* what) {
        const float* r = page->ResultSamples;
        EXPECT_NEAR(r[300], 1.0f, 1e-3f) << what;
        int stray = 0;
        for (int k = 0; k < kN; ++k) stray += k != 300 && std::fabs(r[k]) > 1e-3f;
        EXPECT_EQ(stray, 0) << what;
    }
};

// Averages 0 measure one average and the edit shows 1; a pink cut-off of 5 becomes 20;
// "Close after recording" closes the sheet as OK; the loop's impulse comes back at 300.
TEST_F(NoisePageTest, RecordMeasuresAndClosesTheSheetAsOk) {
    bool finished = false;
    const int code = RunSheet([&] {
        Control<wxTextCtrl>(IDC_NOISE_AVERAGES)->ChangeValue("0");
        Control<wxTextCtrl>(IDC_NOISE_PINK_CUTOFF)->ChangeValue("5");
        Control<wxChoice>(IDC_NOISE_SPECTRUM)->SetSelection(1);
        Control<wxCheckBox>(IDC_NOISE_CLOSE_AFTER)->SetValue(true);
        Toggle(IDC_NOISE_RECORD, true);
        EXPECT_EQ(Control<wxTextCtrl>(IDC_NOISE_AVERAGES)->GetValue(), "1");
        EXPECT_EQ(Control<wxTextCtrl>(IDC_NOISE_PINK_CUTOFF)->GetValue(), "   20");
        EXPECT_TRUE(page->Measuring());
        EXPECT_FALSE(Control<wxChoice>(IDC_NOISE_LENGTH)->IsEnabled());
        EXPECT_FALSE(Control<wxToggleButton>(IDC_NOISE_GENERATE)->IsEnabled());
        EXPECT_TRUE(Control<wxToggleButton>(IDC_NOISE_RECORD)->IsEnabled());
        finished = WaitUntil([&] { return page->ResultReady == 1; }, 20000);
        if (!finished) PressSheetButton(wxID_CANCEL);
    });
    ASSERT_TRUE(finished);
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(sheet->ActivePage, page);
    const PirHeader& h = page->ResultHeader;
    EXPECT_EQ(h.NumAverages, 1);
    EXPECT_EQ(h.NumSamples, kN);
    EXPECT_EQ(h.SampleRate, 48000);
    EXPECT_EQ(h.RecordKind, 1);
    EXPECT_EQ(h.ExcitationType, 4);
    EXPECT_EQ(h.MarkerPos, -1);
    EXPECT_EQ(page->ResultSamples, GetGeneratorWorkBuffer());
    ExpectUnitImpulseAt300("single channel");
    EXPECT_GT(page->MaxLeftPeak, 0.2f);
    EXPECT_FALSE(SoundIsInputOpen());
    EXPECT_FALSE(SoundIsOutputOpen());
    EXPECT_TRUE(Control<wxChoice>(IDC_NOISE_LENGTH)->IsEnabled());
    EXPECT_EQ(GetPirMeasurementSettings()->PinkCutOff, 20.0f) << "leaving the page stores its settings";
    EXPECT_EQ(GetPirMeasurementSettings()->NumAverages, 1);
}

// Dual mode with "Male PN[2020]" and the low-pass: the two inputs hear the same, so the
// response is the filter itself centred at 300; the header names the speech variant and
// the dual-channel kind. "Frequency domain 2Ch averaging" is enabled only in dual mode.
TEST_F(NoisePageTest, DualChannelWithFilterCentresTheResponse) {
    bool finished = false;
    RunSheet([&] {
        EXPECT_FALSE(Control<wxCheckBox>(IDC_NOISE_FR_AVERAGING)->IsEnabled());
        Click(IDC_NOISE_DUAL, true);
        EXPECT_TRUE(Control<wxCheckBox>(IDC_NOISE_FR_AVERAGING)->IsEnabled());
        Click(IDC_NOISE_FILTER, true);
        Select(IDC_NOISE_SPECTRUM, 4);
        Control<wxTextCtrl>(IDC_NOISE_AVERAGES)->ChangeValue("2");
        finished = Measure();
        EXPECT_TRUE(Control<wxCheckBox>(IDC_NOISE_FR_AVERAGING)->IsEnabled()) << "enabled again after the measurement";
        PressSheetButton(finished ? wxID_OK : wxID_CANCEL);
    });
    ASSERT_TRUE(finished);
    const PirHeader& h = page->ResultHeader;
    EXPECT_EQ(h.RecordKind, 2);
    EXPECT_EQ(h.ExcitationType, 5);
    EXPECT_EQ(h.ExcitationVariant, 2);
    EXPECT_EQ(h.NumAverages, 2);
    const float* r = page->ResultSamples;
    double sum = 0;
    for (int k = -32; k <= 32; ++k) {
        sum += r[300 + k];
        EXPECT_NEAR(r[300 - k], r[300 + k], 1e-5f) << k;
    }
    EXPECT_NEAR(sum, 1.0, 0.01);
    EXPECT_GT(r[300], 0.8f);
}

// Frequency-domain averaging with 4 averages: four blocks, each captured with a noise
// period of its own, and the streams closed between blocks; the result is the loop's
// impulse at 300.
TEST_F(NoisePageTest, FrequencyDomainPlaysAFreshNoisePerBlock) {
    loopback.paceFactor = 3.0;  // a block takes about a quarter of a second
    std::set<std::array<float, 4>> periods;
    bool finished = false;
    RunSheet([&] {
        Click(IDC_NOISE_DUAL, true);
        Click(IDC_NOISE_FR_AVERAGING, true);
        Control<wxTextCtrl>(IDC_NOISE_AVERAGES)->ChangeValue("4");
        Toggle(IDC_NOISE_RECORD, true);
        const float* x = GetExcitationBuffer();
        int seen = -1;
        finished = WaitUntil(
            [&] {
                if (page->ResultReady == 1) return true;
                if (page->BlockCount() != seen) {
                    seen = page->BlockCount();
                    periods.insert({x[0], x[1], x[2], x[3]});
                }
                return false;
            },
            20000);
        PressSheetButton(finished ? wxID_OK : wxID_CANCEL);
    });
    ASSERT_TRUE(finished);
    EXPECT_EQ(periods.size(), 4u) << "one noise period per block";
    EXPECT_EQ(page->ResultHeader.NumAverages, 4);
    EXPECT_EQ(page->ResultHeader.RecordKind, 2);
    ExpectUnitImpulseAt300("frequency domain");
    EXPECT_FALSE(SoundIsInputOpen());
    EXPECT_FALSE(SoundIsOutputOpen());
}

// Unchecking Record in the frequency domain after two blocks finishes at once with those
// two blocks.
TEST_F(NoisePageTest, FrequencyDomainStopsWithTheBlocksSoFar) {
    loopback.paceFactor = 3.0;
    bool twoBlocks = false;
    int countAtStop = -1;
    RunSheet([&] {
        Click(IDC_NOISE_DUAL, true);
        Click(IDC_NOISE_FR_AVERAGING, true);
        Control<wxTextCtrl>(IDC_NOISE_AVERAGES)->ChangeValue("50");
        Toggle(IDC_NOISE_RECORD, true);
        twoBlocks = WaitUntil([&] { return page->BlockCount() >= 2; }, 20000);
        countAtStop = page->BlockCount();
        Toggle(IDC_NOISE_RECORD, false);
        EXPECT_EQ(page->ResultReady, 1) << "finished without waiting for another block";
        EXPECT_FALSE(SoundIsInputOpen());
        EXPECT_FALSE(SoundIsOutputOpen());
        EXPECT_TRUE(Control<wxChoice>(IDC_NOISE_LENGTH)->IsEnabled());
        PressSheetButton(wxID_OK);
    });
    ASSERT_TRUE(twoBlocks);
    EXPECT_EQ(countAtStop, 2);
    EXPECT_EQ(page->ResultHeader.NumAverages, 2);
    ExpectUnitImpulseAt300("two blocks");
}

// OK in the frequency domain once a block is summed: the page refuses to be left, finishes
// after the block in progress instead of capturing all 50, and the next OK closes. Default
// pressed meanwhile changes the controls, not the running measurement.
TEST_F(NoisePageTest, OkInTheFrequencyDomainFinishesAfterTheBlockInProgress) {
    loopback.paceFactor = 3.0;
    bool closedEarly = false, finished = false;
    int countAtOk = -1;
    const int code = RunSheet([&] {
        Click(IDC_NOISE_DUAL, true);
        Click(IDC_NOISE_FR_AVERAGING, true);
        Control<wxTextCtrl>(IDC_NOISE_AVERAGES)->ChangeValue("50");
        Toggle(IDC_NOISE_RECORD, true);
        if (!WaitUntil([&] { return page->BlockCount() >= 1; }, 20000)) {
            ADD_FAILURE() << "no block captured";
            PressSheetButton(wxID_CANCEL);
            return;
        }
        countAtOk = page->BlockCount();
        wxCommandEvent press(wxEVT_BUTTON, IDC_NOISE_DEFAULT);
        press.SetEventObject(page->FindWindow(IDC_NOISE_DEFAULT));
        page->FindWindow(IDC_NOISE_DEFAULT)->HandleWindowEvent(press);
        PressSheetButton(wxID_OK);
        closedEarly = !sheet->IsModal() || !sheet->IsShown();
        finished = WaitUntil([&] { return page->ResultReady == 1; }, 20000);
        PressSheetButton(finished ? wxID_OK : wxID_CANCEL);  // a page still measuring refuses OK
    });
    EXPECT_FALSE(closedEarly);
    ASSERT_TRUE(finished);
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(page->ResultHeader.NumAverages, countAtOk + 1);
    EXPECT_EQ(page->ResultHeader.RecordKind, 2);
    ExpectUnitImpulseAt300("stopped after the block in progress");
    EXPECT_EQ(GetPirMeasurementSettings()->DualChannel, 0) << "the controls, as Default set them, are stored";
}

// OK while periods are being summed: the page refuses to be left and asks the engine to
// stop; the measurement finishes with the periods so far and the next OK closes the sheet.
TEST_F(NoisePageTest, OkWhileSummingKeepsTheSheetOpenAndStops) {
    bool stopped = false, closedEarly = false;
    loopback.paceFactor = 4.0;
    const int code = RunSheet([&] {
        Control<wxTextCtrl>(IDC_NOISE_AVERAGES)->ChangeValue("50");
        Toggle(IDC_NOISE_RECORD, true);
        if (!WaitUntil([&] { return page->BlockCount() >= 2; }, 20000)) {
            ADD_FAILURE() << "no periods summed";
            PressSheetButton(wxID_CANCEL);
            return;
        }
        PressSheetButton(wxID_OK);
        closedEarly = !sheet->IsModal() || !sheet->IsShown();
        stopped = WaitUntil([&] { return page->ResultReady == 1; }, 20000);
        PressSheetButton(stopped ? wxID_OK : wxID_CANCEL);
    });
    EXPECT_FALSE(closedEarly);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(code, wxID_OK);
    EXPECT_GE(page->ResultHeader.NumAverages, 2);
    EXPECT_LT(page->ResultHeader.NumAverages, 50);
    ExpectUnitImpulseAt300("stopped early");
}

// Failures leave no result: an output that cannot play unchecks Record at once and drops
// the result measured before (its buffer was used to build the noise); an input that
// cannot start reports and measures nothing.
TEST_F(NoisePageTest, ErrorsLeaveNoResult) {
    RecordingMessages shown;
    bool first = false;
    const int code = RunSheet([&] {
        first = Measure();
        loopback.failOutputOpen = true;
        Toggle(IDC_NOISE_RECORD, true);
        EXPECT_FALSE(Control<wxToggleButton>(IDC_NOISE_RECORD)->GetValue());
        EXPECT_FALSE(page->Measuring());
        EXPECT_FALSE(SoundIsInputOpen());
        EXPECT_EQ(page->ResultReady, 0);
        EXPECT_EQ(shown.shown.size(), 1u);

        loopback.failOutputOpen = false;
        loopback.failInputStart = true;
        Toggle(IDC_NOISE_RECORD, true);
        WaitUntil([&] { return !page->Measuring(); }, 5000);  // the input starts after the settling
        EXPECT_FALSE(page->Measuring());
        EXPECT_GE(shown.shown.size(), 2u);
        EXPECT_TRUE(Control<wxChoice>(IDC_NOISE_LENGTH)->IsEnabled());
        // Nothing arrives later either: what the engine posted is delivered and handled.
        SoundWaitMessagesForwarded(5000);
        WaitUntilIdle();
        EXPECT_EQ(page->ResultReady, 0);
        Toggle(IDC_NOISE_RECORD, false);
        PressSheetButton(wxID_OK);
    });
    EXPECT_TRUE(first);
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(page->ResultReady, 0);
    EXPECT_FALSE(SoundIsOutputOpen());
}

// Generate plays the noise and monitors the input; a new spectrum while it plays builds
// and plays a new period; Cancel closes both sides.
TEST_F(NoisePageTest, GenerateRestartsOnANewSpectrumAndCancelCloses) {
    bool playing = false, replaying = false, changed = false;
    const int code = RunSheet([&] {
        Toggle(IDC_NOISE_GENERATE, true);
        // The input is watched once the noise has played for a moment.
        playing = WaitUntil([] { return SoundIsOutputOpen() && SoundIsInputOpen(); }, 2000);
        WaitUntil([&] { return page->MaxLeftPeak > 0.2f; }, 300);
        const float before = GetExcitationBuffer()[0];
        Select(IDC_NOISE_SPECTRUM, 2);
        changed = GetExcitationBuffer()[0] != before;
        replaying = SoundIsOutputOpen();
        PressSheetButton(wxID_CANCEL);
    });
    EXPECT_TRUE(playing);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(replaying);
    EXPECT_EQ(code, wxID_CANCEL);
    EXPECT_FALSE(SoundIsOutputOpen());
    EXPECT_FALSE(SoundIsInputOpen());
}

// Generate on the sound server's driver with a chosen server that is not there: the refusal
// is said once, though the input that would be watched is on the same server.
TEST_F(NoisePageTest, GenerateOnAServerThatIsNotThereIsRefusedOnce) {
    RecordingMessages shown;
    SoundSetDriverType(1);
    AsioSetDevice("no server has this name", 0, 0);
    const int code = RunSheet([&] {
        Toggle(IDC_NOISE_GENERATE, true);
        // Long enough for the input's start after the excitation's lead.
        WaitUntil([] { return false; }, 1000);
        PressSheetButton(wxID_CANCEL);
    });
    SoundSetDriverType(0);
    AsioSetDevice("", 0, 0);
    EXPECT_EQ(code, wxID_CANCEL);
    EXPECT_EQ(shown.shown, std::vector<std::string>{"The sound server no server has this name is not running."});
    EXPECT_FALSE(SoundIsOutputOpen());
    EXPECT_FALSE(SoundIsInputOpen());
}

// The lists write the settings when the page is left; length and rate update the time
// constant and a new rate makes the next Record wait the full settling time. Default shows
// the default record (with FD averaging enabled by its dual mode) without touching the
// page's settings.
TEST_F(NoisePageTest, ListsTimeConstantAndDefault) {
    GetDefaultPirMeasurementSettings()->NumAverages = 7;
    const int code = RunSheet([&] {
        auto* text = Control<wxStaticText>(IDC_NOISE_TIME_CONSTANT);
        EXPECT_EQ(text->GetLabel(), "341.33 ms");
        Select(IDC_NOISE_LENGTH, 5);
        EXPECT_EQ(text->GetLabel(), "10922.67 ms");
        Select(IDC_NOISE_RATE, 8);  // 96000
        EXPECT_EQ(text->GetLabel(), "5461.33 ms");
        EXPECT_EQ(page->FirstRecordWait(), 1);
        Select(IDC_NOISE_VOLUME, 6);
        Select(IDC_NOISE_SPECTRUM, 3);
        Control<wxTextCtrl>(IDC_NOISE_PINK_CUTOFF)->ChangeValue("5000");
        Click(IDC_NOISE_DUAL, true);
        Click(IDC_NOISE_FR_AVERAGING, true);
        PressSheetButton(wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(Control<wxTextCtrl>(IDC_NOISE_PINK_CUTOFF)->GetValue(), " 2000");
    const PirMeasurementSettings& s = *GetPirMeasurementSettings();
    EXPECT_EQ(s.Length, 524288);
    EXPECT_EQ(s.MlsLength, 524287);
    EXPECT_EQ(s.SampleRate, 96000);
    EXPECT_EQ(s.OutVolume, -6.0f);
    EXPECT_EQ(s.NoiseSpectrum, 3);
    EXPECT_EQ(s.PinkCutOff, 2000.0f);
    EXPECT_EQ(s.DualChannel, 1);
    EXPECT_EQ(s.FrAveraging, 1);

    wxCommandEvent press(wxEVT_BUTTON, IDC_NOISE_DEFAULT);
    press.SetEventObject(page->FindWindow(IDC_NOISE_DEFAULT));
    page->FindWindow(IDC_NOISE_DEFAULT)->HandleWindowEvent(press);
    EXPECT_EQ(Control<wxChoice>(IDC_NOISE_LENGTH)->GetSelection(), 1);  // the default 32768
    EXPECT_EQ(Control<wxChoice>(IDC_NOISE_RATE)->GetSelection(), 6);    // 48000
    EXPECT_EQ(Control<wxChoice>(IDC_NOISE_SPECTRUM)->GetSelection(), 1);  // pink
    EXPECT_EQ(Control<wxTextCtrl>(IDC_NOISE_PINK_CUTOFF)->GetValue(), "   50");
    EXPECT_EQ(Control<wxTextCtrl>(IDC_NOISE_AVERAGES)->GetValue(), "7");
    EXPECT_FALSE(Control<wxCheckBox>(IDC_NOISE_DUAL)->GetValue());
    EXPECT_FALSE(Control<wxCheckBox>(IDC_NOISE_FR_AVERAGING)->GetValue());
    EXPECT_FALSE(Control<wxCheckBox>(IDC_NOISE_FR_AVERAGING)->IsEnabled());
    EXPECT_EQ(Control<wxStaticText>(IDC_NOISE_TIME_CONSTANT)->GetLabel(), "682.67 ms");
    EXPECT_EQ(GetPirMeasurementSettings()->SampleRate, 96000) << "Default leaves the settings alone";
}

}  // namespace
