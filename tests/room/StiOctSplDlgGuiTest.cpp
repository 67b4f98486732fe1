// The speech and noise octave-level meter driven through its controls on the in-process
// loopback device: the noise from the device's source, the speech noise it plays coming
// back, OK without both levels (the window stays), the hand-over through "Apply to STI",
// the .osn file saved and opened again, an overrun, a refused rate, and the locked controls.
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
#include "room/StiLevels.h"
#include "room/StiOctSplDlg.h"
#include "room/StiOctSplView.h"
#include "support/GuiWait.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "ui/DialogHelpers.h"

#include <wx/checkbox.h>
#include <wx/choice.h>

#include <cmath>

namespace {

LoopbackPcm loopback;

class StiMeterWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
        SetGeneratorOutputBuffers();
        InstallGeneratorPlayback();
        loopback.Reset();
        loopback.paceFactor = 8.0;
        loopback.source = [](long frame) { return float(0.1 * std::sin(2 * kPi * 1000 * frame / 48000.0)); };
        WdmSetBackend(&loopback);
        SoundSetDriverType(0);
        InstallWxSoundMessageForwarder(true);
        savedDevice = *GetDeviceSettings();
        savedMeter = *GetStiOctSplSettings();
        savedOct = *GetOctSplSettings();
        DeviceSettings& d = *GetDeviceSettings();
        d.PcmFormat = 5;
        d.LineInFSmV = 1000;
        d.ExtLeftGain = 1;
        d.MicSens = 5;  // 140 dB SPL at full scale
        d.MicChannel = 0;
        GetStiOctSplSettings()->UseSpeechLevel = 0;
        GetStiOctSplSettings()->SampleRate = 48000;
        ResetStiLevels();
    }
    void TearDown() override {
        SoundCloseInputIfOpen();
        SoundCloseOutputIfOpen();
        InstallWxSoundMessageForwarder(false);
        WdmSetBackend(nullptr);
        *GetDeviceSettings() = savedDevice;
        *GetStiOctSplSettings() = savedMeter;
        *GetOctSplSettings() = savedOct;
        ResetStiLevels();
    }
    // Runs the meter until it has taken `blocks` blocks, then stops it.
    static bool Measure(CStiOctSplDlg& dialog, int blocks) {
        dialog.RecordReset();
        if (!dialog.Running()) return false;
        const bool done = WaitUntil([&] { return dialog.BlocksProcessed() >= blocks; }, 20000);
        dialog.Stop();
        return done;
    }

    DeviceSettings savedDevice;
    StiOctSplSettings savedMeter;
    OctSplSettings savedOct;
    RecordingMessages messages;
};

}  // namespace

TEST_F(StiMeterWindow, NoiseThenSpeechThenApplyToSti) {
    TempFolder folder;
    CStiOctSplDlg dialog(nullptr, true);
    const int result = RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Octave SPL (Untitled.osn)");
        EXPECT_EQ(dialog.FindWindow(wxID_OK)->GetLabel(), "Apply to STI");
        // The noise: the device's 1 kHz tone of 0.1 peak, 116.99 dB SPL by the calibration.
        dialog.SetGenerateSpeech(false);
        ASSERT_TRUE(Measure(dialog, 12));
        const CStiOctSplData& d = dialog.Meter().data;
        EXPECT_EQ(d.noiseValid, 1);
        EXPECT_EQ(d.signalValid, 0);
        EXPECT_NEAR(d.noiseLevel[5], 10 * std::log10(0.005) + 140, 0.2);
        EXPECT_NEAR(d.noiseLevelA, 10 * std::log10(0.005) + 140, 0.2);
        EXPECT_EQ(dialog.NoiseText()->GetText(), StiOctSplMeter::LevelText(d.noiseLevelA));

        // OK without the speech: the message, and the window stays with its measurement.
        dialog.Ok();
        EXPECT_EQ(messages.shown.back(), "Please, record both: the level of noise and level of speech signal!");
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_EQ(dialog.Meter().data.noiseValid, 1);

        // The speech noise it plays comes back through the loopback device.
        dialog.SetGenerateSpeech(true);
        ASSERT_TRUE(Measure(dialog, 12));
        EXPECT_EQ(d.signalValid, 1);
        EXPECT_GT(d.signalLevel[4], 80);  // 500 Hz, well above silence
        EXPECT_FALSE(SoundIsOutputOpen());  // Stop closed the generator too

        // Saved and opened again, byte for byte the same record.
        const std::string path = (folder / "hall.osn").string();
        ASSERT_TRUE(dialog.SaveFile(path));
        EXPECT_EQ(dialog.GetTitle(), "Octave SPL (hall.osn)");
        const std::string bytes = ReadWholeFile(path);
        ASSERT_TRUE(dialog.OpenFile(path));
        ASSERT_TRUE(dialog.SaveFile((folder / "again.osn").string()));
        EXPECT_EQ(ReadWholeFile(folder / "again.osn"), bytes);
        dialog.Ok();
    });
    EXPECT_EQ(result, wxID_OK);
    const CStiOctSplData& d = dialog.Meter().data;
    for (int j = 0; j < 7; ++j) {
        EXPECT_FLOAT_EQ(GetStiSpeechLevel()[j], float(d.signalLevel[j + 2])) << j;
        EXPECT_FLOAT_EQ(GetStiNoiseLevel()[j], float(d.noiseLevel[j + 2])) << j;
    }
    EXPECT_NEAR(GetRastiSnr()[0], d.signalLevel[4] - d.noiseLevel[4], 1e-3);
    EXPECT_EQ(GetStiOctSplSettings()->SampleRate, 48000);
}

TEST_F(StiMeterWindow, FromTheMainFrameOkHandsNothingOver) {
    CStiOctSplDlg dialog(nullptr, false);
    const int result = RunModal(dialog, [&] {
        EXPECT_EQ(dialog.FindWindow(wxID_OK)->GetLabel(), "OK");
        dialog.Meter().data.signalLevel[0] = 60;
        dialog.Meter().data.noiseLevel[0] = 40;
        dialog.Ok();
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(GetStiSpeechLevel()[0], 57.6f);
}

TEST_F(StiMeterWindow, OverrunRefusedRateAndLockedControls) {
    CStiOctSplDlg dialog(nullptr, true);
    RunModal(dialog, [&] {
        dialog.SetGenerateSpeech(false);
        dialog.RecordReset();
        ASSERT_TRUE(dialog.Running());
        EXPECT_FALSE(dialog.FindWindow(IDC_SOS_RATE)->IsEnabled());
        EXPECT_FALSE(dialog.FindWindow(IDC_SOS_GENERATE)->IsEnabled());
        EXPECT_TRUE(dialog.FindWindow(IDC_SOS_SPEECH_TYPE)->IsEnabled());
        loopback.xrunOnNextRead = true;
        EXPECT_TRUE(WaitUntil([&] { return !dialog.Running(); }, 10000));
        EXPECT_EQ(messages.shown.back(), "This computer is slow for realtime octave filtering");
        EXPECT_FALSE(SoundIsInputOpen());
        EXPECT_TRUE(dialog.FindWindow(IDC_SOS_RATE)->IsEnabled());

        // A rate the device refuses: the engine's message, and the meter stays idle.
        messages.shown.clear();
        loopback.refusedRate = 44100;
        Select(dialog, IDC_SOS_RATE, 0);
        dialog.RecordReset();
        EXPECT_FALSE(dialog.Running());
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_TRUE(dialog.FindWindow(IDC_SOS_RATE)->IsEnabled());
    });
}

TEST_F(StiMeterWindow, SpeechPlusNoiseCheckFollowsTheRecord) {
    CStiOctSplDlg dialog(nullptr, true);
    RunModal(dialog, [&] {
        auto* check = dynamic_cast<wxCheckBox*>(dialog.FindWindow(IDC_SOS_SPEECH_PLUS_NOISE));
        ASSERT_NE(check, nullptr);
        EXPECT_FALSE(check->GetValue());
        EXPECT_EQ(dialog.FindWindow(IDC_SOS_SIGNAL_GROUP)->GetLabel(), "Speech A-weighted SPL");
        dialog.SetSignalIncludesNoise(true);
        EXPECT_EQ(dialog.Meter().data.signalIncludesNoise, 1);
        EXPECT_EQ(dialog.FindWindow(IDC_SOS_SIGNAL_GROUP)->GetLabel(), "Speech+noise A-weighted SPL");
        dialog.ToggleThickGrid();
        EXPECT_EQ(GetStiOctSplSettings()->MeterValue, 1);
        EXPECT_TRUE(dialog.View()->ThickGrid());
        dialog.ToggleThickGrid();
        dialog.Cancel();
    });
    EXPECT_EQ(GetStiOctSplSettings()->UseSpeechLevel, 1);
}
