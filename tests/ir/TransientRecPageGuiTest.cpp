// The measurement sheet with its external excitation page, driven through the page's own
// controls while the engine records from the in-process loopback device, whose input
// plays a test-given signal: triggered records averaged and closing the sheet as OK, an
// early stop that averages what was recorded, an untriggered record without a lost
// sample, the edits' refusals, a refused input, Cancel, and the lists with Default.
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

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "audio/WaveLayer.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "ir/PirMeasSheet.h"
#include "ir/TransientRecPage.h"
#include "support/RecordingMessages.h"

namespace {

constexpr int kRate = 48000;

// The loopback's input hands out its source as fast as it is asked; this one delivers
// at `factor` times real time, as a sound card would, so the rings never overflow.
std::function<float(long)> Paced(std::function<float(long)> signal, double factor) {
    auto start = std::make_shared<std::chrono::steady_clock::time_point>();
    return [signal, factor, start](long frame) {
        if (frame == 0) *start = std::chrono::steady_clock::now();
        if (frame % 256 == 0)
            std::this_thread::sleep_until(*start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                       std::chrono::duration<double>(frame / (kRate * factor))));
        return signal(frame);
    };
}

// Pulses every 24000 frames from frame 12000 on, falling linearly from their height to 0
// over 10 frames; the heights repeat in the order given.
std::function<float(long)> Pulses(std::vector<float> heights) {
    return [heights](long k) {
        if (k < 12000) return 0.0f;
        const long pulse = (k - 12000) / 24000, offset = (k - 12000) % 24000;
        return offset < 10 ? heights[std::size_t(pulse) % heights.size()] * (1.0f - 0.1f * float(offset)) : 0.0f;
    };
}

class TransientRecPageTest : public SheetPageTest<CTransientRecPage> {
protected:
    void SetUp() override {
        SheetPageTest::SetUp();
        if (HasFatalFailure()) return;
        PirMeasurementSettings& s = *GetPirMeasurementSettings();
        s.TrAcqLen = 16384;
        s.SampleRate = kRate;
        s.InputChannel = 0;
        s.InvertPhase = 0;
        s.ExtAverages = 1;
        s.TriggeredAcq = 1;
        s.TriggerChannel = 0;
        s.TriggerSlope = 0;
        s.TriggerValFS = 0.3f;
        s.TriggerPreDelaySamples = 10;
        s.TriggerWaitTime = 100;
        s.CloseOnRecording = 0;
        OpenSheet("External excitation");
    }
    void Type(int id, const wxString& text) { Control<wxTextCtrl>(id)->ChangeValue(text); }
    void Press(wxWindow* button, int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->HandleWindowEvent(event);
    }
    std::string TimeText() { return Control<wxStaticText>(IDC_TR_TIME_CONSTANT)->GetLabel().ToStdString(); }
    bool Recording() { return Control<wxToggleButton>(IDC_TR_RECORD)->GetValue(); }
};

// Three triggered pulses of heights 0.5, 0.7 and 0.9 are averaged, with 10 samples kept
// before each trigger: the mean height 0.7 lands at sample 10, in volts (a full scale of
// 2000 mV behind an external gain of 4 is 0.5 V). The text counts the records, and
// "Close after recording" closes the sheet as OK.
TEST_F(TransientRecPageTest, TriggeredRecordsAreAveragedAndCloseTheSheet) {
    GetDeviceSettings()->LineInFSmV = 2000;
    GetDeviceSettings()->ExtLeftGain = 4;
    loopback.source = Paced(Pulses({0.5f, 0.7f, 0.9f}), 2.0);  // a record each 250 ms: each count is seen
    std::set<std::string> texts;
    bool finished = false;
    const int code = RunSheet([&] {
        Type(IDC_TR_AVERAGES, "3");
        Control<wxCheckBox>(IDC_TR_CLOSE_AFTER)->SetValue(true);
        Toggle(IDC_TR_RECORD, true);
        EXPECT_TRUE(page->Recording());
        EXPECT_FALSE(Control<wxChoice>(IDC_TR_LENGTH)->IsEnabled());
        EXPECT_FALSE(Control<wxChoice>(IDC_TR_TRIGGER_SLOPE)->IsEnabled());
        EXPECT_FALSE(Control<wxCheckBox>(IDC_TR_CLOSE_AFTER)->IsEnabled());
        EXPECT_TRUE(Control<wxToggleButton>(IDC_TR_RECORD)->IsEnabled());
        finished = WaitUntil(
            [&] {
                texts.insert(TimeText());
                return page->ResultReady == 1;
            },
            20000);
        if (!finished) PressSheetButton(wxID_CANCEL);  // the sheet closed itself otherwise
    });
    ASSERT_TRUE(finished);
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(sheet->ActivePage, page);
    for (const char* text : {"Avgs:1", "Avgs:2", "Avgs:3"}) EXPECT_TRUE(texts.count(text)) << text;
    EXPECT_EQ(TimeText(), "Avgs:3");
    EXPECT_EQ(page->ResultSamples, GetGeneratorWorkBuffer());
    EXPECT_NEAR(page->ResultSamples[10], 0.7f * 0.5f, 1e-6f);
    EXPECT_NEAR(page->ResultSamples[14], 0.7f * 0.6f * 0.5f, 1e-6f);
    EXPECT_EQ(page->ResultSamples[9], 0.0f);
    EXPECT_EQ(page->ResultSamples[20], 0.0f);
    const PirHeader& h = page->ResultHeader;
    EXPECT_EQ(h.NumAverages, 1);
    EXPECT_EQ(h.NumSamples, 16384);
    EXPECT_EQ(h.RecordKind, kRecordSignal);
    EXPECT_EQ(h.ExcitationType, 0);
    EXPECT_EQ(h.SampleRate, kRate);
    EXPECT_EQ(h.MarkerPos, -1);
    EXPECT_FALSE(SoundIsInputOpen());
    EXPECT_FALSE(Recording());
    EXPECT_TRUE(Control<wxChoice>(IDC_TR_LENGTH)->IsEnabled());
    EXPECT_EQ(GetPirMeasurementSettings()->ExtAverages, 3) << "leaving the page stores its settings";
}

// Record unchecked after two of five triggered records: the two are averaged.
TEST_F(TransientRecPageTest, UncheckingRecordAveragesTheRecordsDone) {
    loopback.source = Paced(Pulses({0.4f, 0.8f}), 1.0);  // the stop comes long before a third record
    bool two = false;
    const int code = RunSheet([&] {
        Type(IDC_TR_AVERAGES, "5");
        Toggle(IDC_TR_RECORD, true);
        two = WaitUntil([&] { return page->AveragesDone() >= 2; }, 20000);
        EXPECT_EQ(page->AveragesDone(), 2);
        Toggle(IDC_TR_RECORD, false);
        EXPECT_EQ(page->ResultReady, 1);
        EXPECT_FALSE(SoundIsInputOpen());
        EXPECT_TRUE(Control<wxChoice>(IDC_TR_LENGTH)->IsEnabled());
        PressSheetButton(wxID_OK);
    });
    ASSERT_TRUE(two);
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(page->ResultReady, 1);
    EXPECT_NEAR(page->ResultSamples[10], 0.6f, 1e-6f);
    EXPECT_EQ(page->ResultHeader.NumAverages, 1);
}

// Without "Wait for trigger" one record finishes, whatever the number of averages. The
// source is a ramp of 1/2^20 per frame, so every recorded sample names its frame: none
// is lost or repeated between the engine's blocks, and inversion gives the negative.
TEST_F(TransientRecPageTest, UntriggeredRecordKeepsEverySample) {
    loopback.source = Paced([](long k) { return float(k) / 1048576.0f; }, 8.0);
    bool finished = false;
    const int code = RunSheet([&] {
        Control<wxCheckBox>(IDC_TR_WAIT_FOR_TRIGGER)->SetValue(false);
        Control<wxCheckBox>(IDC_TR_INVERT)->SetValue(true);
        Select(IDC_TR_LENGTH, 1);  // 32k
        Type(IDC_TR_AVERAGES, "5");
        Toggle(IDC_TR_RECORD, true);
        finished = WaitUntil([&] { return page->ResultReady == 1; }, 20000);
        PressSheetButton(wxID_OK);
    });
    ASSERT_TRUE(finished);
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(TimeText(), "Avgs:1");
    EXPECT_EQ(page->ResultHeader.NumSamples, 32768);
    const float* r = page->ResultSamples;
    const long first = long(-r[0] * 1048576.0f);
    EXPECT_GT(first, 0) << "the engine skips the first buffer";
    for (int i = 0; i < 32768; ++i) ASSERT_EQ(-r[i] * 1048576.0f, float(first + i)) << i;
    EXPECT_GT(page->MaxLeftPeak, float(first) / 1048576.0f);
    EXPECT_LE(page->MaxLeftPeak, float(first + 32768 + 4096 * 32) / 1048576.0f);
}

// An edit outside its range, or not a number, stops Record with the framework's message;
// nothing records.
TEST_F(TransientRecPageTest, EditsAreCheckedWhenRecordIsPressed) {
    struct Case {
        int id;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {IDC_TR_AVERAGES, "0", "Please enter an integer between 1 and 1000."},
        {IDC_TR_AVERAGES, "1001", "Please enter an integer between 1 and 1000."},
        {IDC_TR_TRIGGER_VALUE, "1.01", "Please enter a number between -1 and 1."},
        {IDC_TR_TRIGGER_VALUE, "x", "Please enter a number."},
        {IDC_TR_PREDELAY, "-2001", "Please enter an integer between -2000 and 2000."},
        {IDC_TR_PREDELAY, "12.5", "Please enter an integer."},
        {IDC_TR_WAIT_TIME, "-1", "Please enter a number between 0 and 10000."},
    };
    loopback.source = Paced([](long) { return 0.0f; }, 1.0);
    const int code = RunSheet([&] {
        for (const Case& c : cases) {
            RecordingMessages shown;
            const wxString before = Control<wxTextCtrl>(c.id)->GetValue();
            Type(c.id, c.text);
            Toggle(IDC_TR_RECORD, true);
            EXPECT_EQ(shown.shown, std::vector<std::string>{c.message}) << c.text;
            EXPECT_FALSE(Recording()) << c.text;
            EXPECT_FALSE(SoundIsInputOpen()) << c.text;
            EXPECT_TRUE(Control<wxChoice>(IDC_TR_LENGTH)->IsEnabled()) << c.text;
            Type(c.id, before);
        }
        PressSheetButton(wxID_CANCEL);
    });
    EXPECT_EQ(code, wxID_CANCEL);
    EXPECT_EQ(page->ResultReady, 0);
}

// A rate the input refuses: the engine says why, Record unchecks itself and the
// controls stay enabled. Cancel during a recording closes the input.
TEST_F(TransientRecPageTest, RefusedInputAndCancel) {
    static std::atomic<long> framesRead;  // outlives the test: the device may read once more
    framesRead = 0;
    loopback.source = Paced([](long frame) { framesRead = frame + 1; return 0.0f; }, 1.0);
    bool recordedAfter = false;
    const int code = RunSheet([&] {
        {
            RecordingMessages shown;
            loopback.refusedRate = kRate;
            Toggle(IDC_TR_RECORD, true);
            EXPECT_EQ(shown.shown.size(), 1u);
            EXPECT_FALSE(Recording());
            EXPECT_FALSE(page->Recording());
            EXPECT_FALSE(SoundIsInputOpen());
            EXPECT_TRUE(Control<wxChoice>(IDC_TR_RATE)->IsEnabled());
            loopback.refusedRate = 0;
        }
        Toggle(IDC_TR_RECORD, true);
        recordedAfter = page->Recording() && SoundIsInputOpen();
        const long framesBefore = framesRead;
        WaitUntil([&] { return framesRead >= framesBefore + kRate / 10; }, 5000);  // a tenth of a second recorded
        PressSheetButton(wxID_CANCEL);
    });
    EXPECT_TRUE(recordedAfter);
    EXPECT_EQ(code, wxID_CANCEL);
    EXPECT_FALSE(SoundIsInputOpen());
    EXPECT_EQ(page->ResultReady, 0);
}

// The length and rate lists show the record's duration; Default restores the default
// record except "Wait for trigger" and the wait time; leaving the page stores the lists,
// check boxes and edits.
TEST_F(TransientRecPageTest, ListsTimeTextDefaultAndStoredSettings) {
    PirMeasurementSettings& d = *GetDefaultPirMeasurementSettings();
    d.ExtAverages = 7;
    d.TriggerPreDelaySamples = -50;
    const int code = RunSheet([&] {
        EXPECT_EQ(TimeText(), "341.33 ms");  // 16384 samples at 48 kHz
        Select(IDC_TR_LENGTH, 3);
        EXPECT_EQ(TimeText(), "2730.67 ms");
        Select(IDC_TR_RATE, 8);  // 96000
        EXPECT_EQ(TimeText(), "1365.33 ms");
        Control<wxCheckBox>(IDC_TR_WAIT_FOR_TRIGGER)->SetValue(false);
        Type(IDC_TR_WAIT_TIME, "12.5");
        Type(IDC_TR_AVERAGES, "4");
        Select(IDC_TR_TRIGGER_SLOPE, 1);
        Press(page->FindWindow(IDC_TR_DEFAULT), IDC_TR_DEFAULT);
        EXPECT_EQ(Control<wxChoice>(IDC_TR_LENGTH)->GetSelection(), 2);  // the default 65536
        EXPECT_EQ(Control<wxChoice>(IDC_TR_RATE)->GetSelection(), 6);    // 48000
        EXPECT_EQ(TimeText(), "1365.33 ms");
        EXPECT_EQ(Control<wxTextCtrl>(IDC_TR_AVERAGES)->GetValue(), "7");
        EXPECT_EQ(Control<wxTextCtrl>(IDC_TR_PREDELAY)->GetValue(), "-50");
        EXPECT_EQ(Control<wxTextCtrl>(IDC_TR_TRIGGER_VALUE)->GetValue(), "0.001");
        EXPECT_EQ(Control<wxChoice>(IDC_TR_TRIGGER_SLOPE)->GetSelection(), 0);
        EXPECT_FALSE(Control<wxCheckBox>(IDC_TR_WAIT_FOR_TRIGGER)->GetValue());
        EXPECT_EQ(Control<wxTextCtrl>(IDC_TR_WAIT_TIME)->GetValue(), "12.5");
        Select(IDC_TR_LENGTH, 5);
        Select(IDC_TR_CHANNEL, 1);
        PressSheetButton(wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    const PirMeasurementSettings& s = *GetPirMeasurementSettings();
    EXPECT_EQ(s.TrAcqLen, 524288);
    EXPECT_EQ(s.SampleRate, 48000);
    EXPECT_EQ(s.InputChannel, 1);
    EXPECT_EQ(s.TriggeredAcq, 0);
    EXPECT_EQ(s.TriggerWaitTime, 12.5f);
    EXPECT_EQ(s.ExtAverages, 7);
    EXPECT_EQ(s.TriggerPreDelaySamples, -50);
    EXPECT_EQ(page->ResultReady, 0);
}

}  // namespace
