// The signal generation and recording dialog driven through its controls on the
// in-process loopback device, whose input returns what the output plays: a linked pulse
// generator triggers two averaged records that close the dialog as OK; and the controls
// without a recording (time text, information text, spins, Default, refusals, Cancel),
// and the generator started by hand.
#include "../audio/LoopbackPcm.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "audio/GeneratorPlayback.h"
#include "audio/SamplesLostText.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "audio/WaveLayer.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "ir/SigRecDlg.h"
#include "support/GuiWait.h"
#include "support/RecordingMessages.h"

namespace {

LoopbackPcm loopback;


class SigRecDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
        SetGeneratorOutputBuffers();
        InstallGeneratorPlayback();
        loopback.Reset();
        loopback.paceFactor = 4.0;
        WdmSetBackend(&loopback);
        SoundSetDriverType(0);
        InstallWxSoundMessageForwarder(true);
        savedDevice = *GetDeviceSettings();
        savedSettings = *GetPirMeasurementSettings();
        savedDefaults = *GetDefaultPirMeasurementSettings();
        savedGenerator = *GetTranGeneratorSettings();
        GetDeviceSettings()->PcmFormat = 5;
        GetDeviceSettings()->LineInFSmV = 1000;
        GetDeviceSettings()->ExtLeftGain = 1;
        PirMeasurementSettings& s = *GetPirMeasurementSettings();
        s.TrAcqLen = 16384;
        s.SampleRate = 48000;
        s.InputChannel = 0;
        s.InvertPhase = 0;
        s.NumAverages = 1;
        s.TriggeredAcq = 0;
        s.TriggerChannel = 0;
        s.TriggerSlope = 0;
        s.TriggerValFS = 0.5f;
        s.TriggerPreDelaySamples = 0;
        s.TriggerWaitTime = 100;
        s.CloseOnRecording = 0;
        GeneratorSettings& g = *GetTranGeneratorSettings();
        g.GenKind = 0;
        g.SpectrumGenType = 0;
        g.LinkGenAndRec = 0;
        g.TotalLength = 16384;
        g.LeadingZeros = 32;
        g.PulseLevel = 0;
        g.PulseSamples = 1;
        g.BurstCycles = 5;
        dialog = new CSigRecDlg(nullptr);
    }
    void TearDown() override {
        DestroyAndWait(dialog);
        SoundCloseInputIfOpen();
        SoundCloseOutputIfOpen();
        InstallWxSoundMessageForwarder(false);
        WdmSetBackend(nullptr);
        *GetDeviceSettings() = savedDevice;
        *GetPirMeasurementSettings() = savedSettings;
        *GetDefaultPirMeasurementSettings() = savedDefaults;
        *GetTranGeneratorSettings() = savedGenerator;
    }

    template <typename T>
    T* Control(int id) {
        return dynamic_cast<T*>(dialog->FindWindow(id));
    }
    void Toggle(int id, bool on) {
        auto* button = Control<wxToggleButton>(id);
        button->SetValue(on);
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, id);
        event.SetEventObject(button);
        event.SetInt(on ? 1 : 0);
        button->HandleWindowEvent(event);
    }
    void Select(int id, int index) {
        auto* list = Control<wxChoice>(id);
        list->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, id);
        event.SetEventObject(list);
        event.SetInt(index);
        list->HandleWindowEvent(event);
    }
    void Type(int id, const wxString& text) { Control<wxTextCtrl>(id)->ChangeValue(text); }
    void Press(int id) {
        wxWindow* button = dialog->FindWindow(id);
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        if (button)
            button->HandleWindowEvent(event);
        else
            dialog->HandleWindowEvent(event);
    }
    std::string Label(int id) { return Control<wxStaticText>(id)->GetLabel().ToStdString(); }
    int RunDialog(std::function<void()> script) {
        wxTheApp->CallAfter([script] { script(); });
        return dialog->ShowModal();
    }

    DeviceSettings savedDevice;
    PirMeasurementSettings savedSettings, savedDefaults;
    GeneratorSettings savedGenerator;
    CSigRecDlg* dialog = nullptr;
};

// "Pulse" with "Link": Record starts the generator, whose 5-sample pulses (one per 16384
// samples, at 0 dBFS less the generator's 1 dB, 10^(-1/20) = 0.8913) come back on the
// left input and trigger at 0.5. Two records with a pre-delay of 10 are averaged: the
// pulse lies at samples 10 .. 14, in volts (1000 mV full scale). "Close after recording"
// stops the generator and closes the dialog as OK, which stores both records.
TEST_F(SigRecDlgTest, LinkedPulseTriggersAveragedRecordsAndClosesAsOk) {
    bool delivered = false;
    const int code = RunDialog([&] {
        Control<wxRadioButton>(IDC_SR_PULSE)->SetValue(true);
        Type(IDC_SR_PULSE_WIDTH, "5");
        Control<wxComboBox>(IDC_SR_REPETITION)->ChangeValue("16384");
        Control<wxCheckBox>(IDC_SR_LINK)->SetValue(true);
        Control<wxCheckBox>(IDC_SR_WAIT_FOR_TRIGGER)->SetValue(true);
        Type(IDC_SR_AVERAGES, "2");
        Type(IDC_SR_PREDELAY, "10");
        Control<wxCheckBox>(IDC_SR_CLOSE_AFTER)->SetValue(true);
        Toggle(IDC_SR_RECORD, true);
        EXPECT_TRUE(dialog->Recording());
        EXPECT_TRUE(Control<wxToggleButton>(IDC_SR_GENERATE)->GetValue());
        EXPECT_TRUE(SoundIsOutputOpen());
        for (int id : {IDC_SR_LENGTH, IDC_SR_RATE, IDC_SR_INPUT_CHANNEL, IDC_SR_TRIGGER_SLOPE, IDC_SR_LINK,
                       IDC_SR_CLOSE_AFTER})
            EXPECT_FALSE(dialog->FindWindow(id)->IsEnabled()) << id;
        delivered = WaitUntil([&] { return dialog->Deliveries() == 1; }, 20000);
        if (!delivered) Press(wxID_CANCEL);  // the dialog closed itself otherwise
    });
    ASSERT_TRUE(delivered);
    EXPECT_EQ(code, wxID_OK);
    EXPECT_FALSE(SoundIsOutputOpen());
    EXPECT_FALSE(SoundIsInputOpen());
    EXPECT_EQ(dialog->Recorder().RecordsAveraged(), 2);
    const float pulse = float(std::pow(10.0, -1.0 / 20.0));
    const float* r = dialog->Recorder().Result();
    for (int i = 10; i < 15; ++i) EXPECT_NEAR(r[i], pulse, 1e-4f) << i;
    EXPECT_EQ(r[9], 0.0f);
    EXPECT_EQ(r[15], 0.0f);
    EXPECT_EQ(r[16383], 0.0f);
    const PirHeader& h = dialog->Recorder().Header();
    EXPECT_EQ(h.NumSamples, 16384);
    EXPECT_EQ(h.NumAverages, 1);
    EXPECT_EQ(h.RecordKind, kRecordSignal);
    EXPECT_NEAR(dialog->Recorder().MaxLeftPeak(), pulse, 1e-4f);
    EXPECT_TRUE(Control<wxChoice>(IDC_SR_LENGTH)->IsEnabled());
    // OK stored both groups.
    EXPECT_EQ(GetPirMeasurementSettings()->NumAverages, 2);
    EXPECT_EQ(GetPirMeasurementSettings()->TriggerPreDelaySamples, 10);
    EXPECT_EQ(GetPirMeasurementSettings()->CloseOnRecording, 1);
    EXPECT_EQ(GetTranGeneratorSettings()->GenKind, kSigRecPulse);
    EXPECT_EQ(GetTranGeneratorSettings()->PulseSamples, 5);
    EXPECT_EQ(GetTranGeneratorSettings()->LinkGenAndRec, 1);
}

// Without a trigger and without "Link", Record makes one record of what the input hears
// and leaves the generator alone; releasing Record before any record closes the input
// and delivers nothing.
TEST_F(SigRecDlgTest, UntriggeredRecordAndEarlyRelease) {
    loopback.source = [](long k) { return float(k % 1000) / 2000.0f; };
    bool delivered = false;
    const int code = RunDialog([&] {
        Select(IDC_SR_LENGTH, 2);  // 64k: more than a second at 4 times real time
        Toggle(IDC_SR_RECORD, true);
        EXPECT_TRUE(dialog->Recording());
        EXPECT_FALSE(SoundIsOutputOpen());
        Toggle(IDC_SR_RECORD, false);
        EXPECT_FALSE(dialog->Recording());
        EXPECT_FALSE(SoundIsInputOpen());
        EXPECT_EQ(dialog->Deliveries(), 0);
        EXPECT_TRUE(Control<wxChoice>(IDC_SR_LENGTH)->IsEnabled());

        Select(IDC_SR_LENGTH, 0);
        Type(IDC_SR_AVERAGES, "3");
        Toggle(IDC_SR_RECORD, true);
        delivered = WaitUntil([&] { return dialog->Deliveries() == 1; }, 20000);
        EXPECT_FALSE(Control<wxToggleButton>(IDC_SR_RECORD)->GetValue());
        Press(wxID_OK);
    });
    ASSERT_TRUE(delivered);
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(dialog->Recorder().RecordsAveraged(), 1);
    // Consecutive samples of the saw, whatever frame the record began at.
    const float* r = dialog->Recorder().Result();
    for (int i = 1; i < 16384; ++i) {
        const float step = r[i] - r[i - 1];
        ASSERT_TRUE(std::fabs(step - 0.0005f) < 1e-6f || std::fabs(step + 0.4995f) < 1e-6f) << i;
    }
}

// Under a recording that waits for its trigger, the device loses samples (an xrun) or stops
// working (every read fails): the recording ends at once with no record and the one word on
// it, and the next Record records.
TEST_F(SigRecDlgTest, ADeviceThatLosesSamplesOrStopsWorkingEndsTheRecordingWithOneWord) {
    struct Case {
        const char* name;
        std::function<void()> disturb;
        std::function<void()> mend;
        std::string said;  // what the one word begins with
    };
    const Case cases[] = {
        {"samples lost", [] { loopback.xrunOnNextRead = true; }, [] {}, kSamplesLostText},
        {"device lost", [] { loopback.readError = -EIO; }, [] { loopback.readError = 0; },
         "The sound device loopback has stopped working ("},
    };
    loopback.source = [](long) { return 0.0f; };  // silence: no trigger
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessages messages;
        bool stopped = false, recordedAgain = false;
        const int deliveriesBefore = dialog->Deliveries();
        RunDialog([&] {
            Control<wxCheckBox>(IDC_SR_WAIT_FOR_TRIGGER)->SetValue(true);
            Toggle(IDC_SR_RECORD, true);
            EXPECT_TRUE(dialog->Recording());
            WaitUntil([] { return false; }, 200);
            c.disturb();
            stopped = WaitUntil([&] { return !dialog->Recording() && !SoundIsInputOpen(); }, 5000);
            WaitUntil([] { return false; }, 300);  // a second word would have come by now
            c.mend();
            EXPECT_FALSE(Control<wxToggleButton>(IDC_SR_RECORD)->GetValue());
            EXPECT_TRUE(Control<wxChoice>(IDC_SR_LENGTH)->IsEnabled());
            EXPECT_EQ(dialog->Deliveries(), deliveriesBefore);

            Control<wxCheckBox>(IDC_SR_WAIT_FOR_TRIGGER)->SetValue(false);
            Toggle(IDC_SR_RECORD, true);
            recordedAgain = WaitUntil([&] { return dialog->Deliveries() == deliveriesBefore + 1; }, 20000);
            Press(wxID_OK);
        });
        EXPECT_TRUE(stopped);
        EXPECT_TRUE(recordedAgain);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].rfind(c.said, 0), 0u) << messages.shown[0];
    }
}

// "&Generate" by hand: a sine burst plays until the button is released, and one the
// generator refuses (a burst frequency above half the rate) leaves the button unchecked.
TEST_F(SigRecDlgTest, GenerateByHandAndRefusedGenerator) {
    const int code = RunDialog([&] {
        Control<wxRadioButton>(IDC_SR_BURST)->SetValue(true);
        Type(IDC_SR_BURST_FREQUENCY, "1000");
        Toggle(IDC_SR_GENERATE, true);
        EXPECT_TRUE(Control<wxToggleButton>(IDC_SR_GENERATE)->GetValue());
        EXPECT_TRUE(SoundIsOutputOpen());
        EXPECT_EQ(GetTranGeneratorSettings()->GenKind, kSigRecBurst);
        Toggle(IDC_SR_GENERATE, false);
        EXPECT_FALSE(SoundIsOutputOpen());

        RecordingMessages shown;
        Type(IDC_SR_BURST_FREQUENCY, "30000");
        Toggle(IDC_SR_GENERATE, true);
        EXPECT_EQ(shown.shown, std::vector<std::string>{"Generator setup error: burst sine frequency < samplerate/2"});
        EXPECT_FALSE(Control<wxToggleButton>(IDC_SR_GENERATE)->GetValue());
        EXPECT_FALSE(SoundIsOutputOpen());
        Press(wxID_CANCEL);
    });
    EXPECT_EQ(code, wxID_CANCEL);
}

// The controls on their own: the time text follows length and rate, the information
// text the signal type, the spins step periods and level, Default reloads the recording
// controls, a refused edit keeps OK from closing, and Cancel stores nothing.
TEST_F(SigRecDlgTest, ControlsTextsSpinsDefaultAndCancel) {
    GetDefaultPirMeasurementSettings()->NumAverages = 7;
    GetDefaultPirMeasurementSettings()->TriggerPreDelaySamples = -30;
    const int code = RunDialog([&] {
        EXPECT_EQ(Label(IDC_SR_TIME_CONSTANT), "341.33 ms");
        Select(IDC_SR_LENGTH, 5);  // 512k
        Select(IDC_SR_RATE, 0);    // 8000
        EXPECT_EQ(Label(IDC_SR_TIME_CONSTANT), "65536.00 ms");
        EXPECT_EQ(Label(IDC_SR_INFO), " Please set signal type!");
        Select(IDC_SR_SIGNAL_TYPE, 2);
        EXPECT_EQ(Label(IDC_SR_INFO), " Continuous\n pink noise");

        dialog->OnPeriodsSpin(-1);
        EXPECT_EQ(Control<wxTextCtrl>(IDC_SR_PERIODS)->GetValue(), "6");
        Type(IDC_SR_LEVEL, "-6.5");
        dialog->OnLevelSpin(1);
        EXPECT_EQ(Control<wxTextCtrl>(IDC_SR_LEVEL)->GetValue(), "-7");

        Type(IDC_SR_AVERAGES, "12");
        Press(IDC_SR_DEFAULT);
        EXPECT_EQ(Control<wxTextCtrl>(IDC_SR_AVERAGES)->GetValue(), "7");
        EXPECT_EQ(Control<wxTextCtrl>(IDC_SR_PREDELAY)->GetValue(), "-30");

        {
            RecordingMessages shown;
            Type(IDC_SR_PULSE_WIDTH, "9000");
            Press(wxID_OK);
            EXPECT_EQ(shown.shown, std::vector<std::string>{"Please enter an integer between 1 and 8192."});
            EXPECT_TRUE(dialog->IsModal());
        }
        Press(wxID_CANCEL);
    });
    EXPECT_EQ(code, wxID_CANCEL);
    EXPECT_EQ(GetPirMeasurementSettings()->NumAverages, 1);
    EXPECT_EQ(GetPirMeasurementSettings()->TrAcqLen, 16384);
}

}  // namespace
