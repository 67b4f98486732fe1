// Tarvi's CSV-format, audio-devices and calibration commands open the shared dialogs over
// Tarvi's own records: the separator they store is the one Tarvi's CSV exports write with,
// OK of the devices dialog writes Tarvi's device record and selects the back-end its engine
// plays through, and the calibration dialog reads Tarvi's capture when Tarvi's engine says
// the block is ready, and its peaks when it posts them. The application core's records stay
// as they were throughout.
#include "audio/AudioDevicesDlg.h"
#include "audio/PeakMeter.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "core/SettingsRecords.h"
#include "ir/ProgramStartup.h"
#include "platform/SettingsStore.h"
#include "tarvi/TarviAudioDevicesDlg.h"
#include "tarvi/TarviCalibrateDlg.h"
#include "steppedsine/TarviCalibrationRecords.h"
#include "tarvi/TarviCsvFormatDlg.h"
#include "tarvi/TarviDoc.h"
#include "steppedsine/TarviEngine.h"
#include "tarvi/TarviMainFrame.h"
#include "steppedsine/TarviSettings.h"
#include "tarvi/TarviView.h"
#include "support/DeviceListsShown.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "DialogControls.h"
#include "steppedsine/TarviRecordBytes.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

using namespace tarvi;

namespace {

// One wave device of each direction beyond "default", and one sound server with four
// channels each way.
class FakeDevices : public AudioDeviceSource {
public:
    std::vector<std::string> WaveDeviceNames(bool capture) override {
        return {"default", capture ? "hw:1 capture" : "hw:1 playback"};
    }
    int DriverCount() override { return 1; }
    bool DriverName(int, std::string& name) override {
        name = "tarvi_server";
        return true;
    }
    SoundDeviceInfo ProbeDriver(int) override {
        SoundDeviceInfo info;
        info.probed = true;
        info.inputChannels = info.outputChannels = 4;
        return info;
    }
    bool ShowDriverControlPanel(int, std::string&) override { return true; }
};

class TarviDeviceDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        InitAllTarviSettings();
        ASSERT_EQ(AllocGlobalBuffers(), 1);
        MeasurementRunning = 0;
        coreDevices_ = *::GetDeviceSettings();
        coreSeparator_ = ::GetDecimalSeparatorChar();
    }
    void TearDown() override {
        MeasurementRunning = 0;
        ::SoundSetDriverType(0);
        EXPECT_EQ(::GetDecimalSeparatorChar(), coreSeparator_);
        EXPECT_EQ(::GetDeviceSettings()->LineInFSmV, coreDevices_.LineInFSmV);
        EXPECT_EQ(::GetDeviceSettings()->DeviceDriverType, coreDevices_.DeviceDriverType);
        EXPECT_EQ(::GetDeviceSettings()->UseMic, coreDevices_.UseMic);
    }

    ::DeviceSettings coreDevices_;
    int coreSeparator_ = '.';
};

}  // namespace

TEST_F(TarviDeviceDialogs, CsvFormatCommandChangesWhatTarvisCsvExportsWrite) {
    CProgramDocManager manager;
    new wxDocTemplate(&manager, "Tarvi Files (*.hsw)", "*.hsw", "", "hsw", "Tarvi.Document", "Tarvi.View",
                      CLASSINFO(CTarviDoc), CLASSINFO(CTarviView));
    SettingsStore profile;
    auto* frame = new CMainFrame(&manager, &profile);
    wxTheApp->SetTopWindow(frame);
    auto* doc = dynamic_cast<CTarviDoc*>(manager.CreateDocument(wxString(), wxDOC_NEW));
    ASSERT_NE(doc, nullptr);
    doc->m_current = MakeRecord(4, 4);
    TempFolder folder;
    auto exported = [&](TarviExport kind, const char* name) {
        doc->Export(kind, (folder / name).string());
        return ReadWholeFile(folder / name);
    };
    const std::string dotPhase = exported(TarviExport::MagnPhaseCsv, "dot.csv");
    const std::string dotDistortion = exported(TarviExport::MagnDistCsv, "dotd.csv");
    ASSERT_NE(dotPhase.find('.'), std::string::npos);
    ASSERT_EQ(dotPhase.find(';'), std::string::npos);

    auto command = [&](int index, int button) {
        return InNextModal<CCSVformat>(
            [&] {
                wxCommandEvent event(wxEVT_MENU, ID_CSV_FORMAT);
                frame->ProcessWindowEvent(event);
            },
            [&](CCSVformat& d) {
                // Tarvi's own dialog, with its own words.
                EXPECT_EQ(d.GetId(), 178);
                EXPECT_EQ(d.GetTitle(), "CSV decimal format");
                std::vector<std::string> texts;
                for (wxWindow* child : d.GetChildren())
                    if (auto* text = dynamic_cast<wxStaticText*>(child))
                        texts.push_back(text->GetLabel().utf8_string());
                EXPECT_EQ(texts, std::vector<std::string>{"CSV (Excel) file decimal separator character"});
                EXPECT_EQ(d.FindWindow(IDC_CURSOR_POLICY), nullptr);  // Tarvi loads no impulse responses
                d.SeparatorChoice()->SetSelection(index);
                Click(d, button);
            });
    };
    ASSERT_TRUE(command(1, wxID_CANCEL));
    EXPECT_EQ(tarvi::GetDecimalSeparatorChar(), '.');
    EXPECT_EQ(exported(TarviExport::MagnPhaseCsv, "cancelled.csv"), dotPhase);

    ASSERT_TRUE(command(1, wxID_OK));
    EXPECT_EQ(tarvi::GetDecimalSeparatorChar(), ',');
    // The same numbers, with semicolons between them and commas for points.
    auto localised = [](std::string text) {
        for (char& c : text)
            c = c == ',' ? ';' : c == '.' ? ',' : c;
        return text;
    };
    EXPECT_EQ(exported(TarviExport::MagnPhaseCsv, "comma.csv"), localised(dotPhase));
    EXPECT_EQ(exported(TarviExport::MagnDistCsv, "commad.csv"), localised(dotDistortion));
    // The dialog opens on the stored choice.
    ASSERT_TRUE(InNextModal<CCSVformat>(
        [&] {
            wxCommandEvent event(wxEVT_MENU, ID_CSV_FORMAT);
            frame->ProcessWindowEvent(event);
        },
        [](CCSVformat& d) { EXPECT_EQ(d.SeparatorChoice()->GetSelection(), 1); }));

    wxTheApp->SetTopWindow(nullptr);
    manager.CloseDocuments(true);
    delete frame;
}

TEST_F(TarviDeviceDialogs, AudioDevicesOkKeepsTheStoredServerThatIsNotRunning) {
    FakeDevices machine;
    tarvi::DeviceSettings& d = *tarvi::GetDeviceSettings();
    d.DeviceDriverType = 1;  // the place "tarvi_server" holds now
    d.AsioDeviceNum = 0;
    d.AsioDeviceName = "studio";
    d.AsioOutOffset = 2;
    ASSERT_TRUE(InNextModal<mmdevice>([&] { ShowTarviAudioDevicesDialog(nullptr, machine); }, [&](mmdevice& dialog) {
        ASSERT_TRUE(WaitForDeviceLists(dialog));
        EXPECT_EQ(wxDynamicCast(dialog.FindWindow(mmdevice::kDriver), wxChoice)->GetStringSelection(),
                  "studio (not running)");
        Type(dialog, mmdevice::kMicSens, "12.5");
        Click(dialog, wxID_OK);
    }));
    EXPECT_EQ(d.DeviceDriverType, 1);
    EXPECT_EQ(d.AsioDeviceNum, 0);
    EXPECT_EQ(d.AsioDeviceName, "studio");
    EXPECT_EQ(d.AsioOutOffset, 2);
    EXPECT_EQ(d.MicSens, 12.5f);
    EXPECT_EQ(::SoundGetDriverType(), 1);
}

TEST_F(TarviDeviceDialogs, AudioDevicesOkWritesTarvisRecordAndSelectsTheEnginesBackEnd) {
    FakeDevices machine;
    tarvi::DeviceSettings& d = *tarvi::GetDeviceSettings();
    d.ExtLeftGain = 2;

    // A sound server, its second channel pair each way, the microphone on the right.
    RecordingMessages messages;
    ASSERT_TRUE(InNextModal<mmdevice>([&] { ShowTarviAudioDevicesDialog(nullptr, machine); }, [&](mmdevice& dialog) {
        ASSERT_TRUE(WaitForDeviceLists(dialog));
        EXPECT_EQ(dialog.GetId(), 130);
        EXPECT_EQ(dialog.FindWindow(mmdevice::kTransientTime), nullptr);  // Tarvi has no settling choice
        for (int id : {mmdevice::kLoadSetup, mmdevice::kSaveSetup})
            EXPECT_NE(dialog.FindWindow(id), nullptr) << id;
        EXPECT_EQ(wxDynamicCast(dialog.FindWindow(mmdevice::kLeftGain), wxTextCtrl)->GetValue(), "2");
        EXPECT_EQ(wxDynamicCast(dialog.FindWindow(mmdevice::kDriver), wxChoice)->GetString(0),
                  "ALSA - sound card devices");
        Choose(dialog, mmdevice::kDriver, 1);
        ASSERT_TRUE(WaitForDeviceLists(dialog));
        Choose(dialog, mmdevice::kInputDevice, 1);
        Choose(dialog, mmdevice::kOutputDevice, 1);
        Type(dialog, mmdevice::kLineInFS, "2000");
        Type(dialog, mmdevice::kMicSens, "12.5");
        Tick(dialog, mmdevice::kUseMic, true);
        Choose(dialog, mmdevice::kMicChannel, 1);
        Click(dialog, wxID_OK);
    }));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(d.DeviceDriverType, 1);
    EXPECT_EQ(d.AsioDeviceNum, 0);
    EXPECT_EQ(d.AsioInpOffset, 2);
    EXPECT_EQ(d.AsioOutOffset, 2);
    EXPECT_EQ(::SoundGetDriverType(), 1);
    EXPECT_EQ(d.LineInFSmV, 2000.0f);
    EXPECT_EQ(d.MicSens, 12.5f);
    EXPECT_EQ(d.ExtLeftGain, 2.0f);
    EXPECT_EQ(d.UseMic, 1);
    EXPECT_EQ(d.micChannel, 1);

    // Back to the wave devices: the second device each way and the float format (index + 2).
    ASSERT_TRUE(InNextModal<mmdevice>([&] { ShowTarviAudioDevicesDialog(nullptr, machine); }, [&](mmdevice& dialog) {
        ASSERT_TRUE(WaitForDeviceLists(dialog));
        EXPECT_TRUE(wxDynamicCast(dialog.FindWindow(mmdevice::kUseMic), wxCheckBox)->GetValue());
        Choose(dialog, mmdevice::kDriver, 0);
        ASSERT_TRUE(WaitForDeviceLists(dialog));
        Choose(dialog, mmdevice::kInputDevice, 1);
        Choose(dialog, mmdevice::kOutputDevice, 0);
        Choose(dialog, mmdevice::kWaveFormat, 3);
        Tick(dialog, mmdevice::kUseMic, false);
        Click(dialog, wxID_OK);
    }));
    EXPECT_EQ(d.DeviceDriverType, 0);
    EXPECT_EQ(d.WDMInpDeviceNum, 1);
    EXPECT_EQ(d.WDMOutDeviceNum, 0);
    EXPECT_EQ(d.PcmFormat, 5);
    EXPECT_EQ(d.UseMic, 0);
    EXPECT_EQ(::SoundGetDriverType(), 0);

    // Cancel and a refused value store nothing.
    ASSERT_TRUE(InNextModal<mmdevice>([&] { ShowTarviAudioDevicesDialog(nullptr, machine); }, [&](mmdevice& dialog) {
        ASSERT_TRUE(WaitForDeviceLists(dialog));
        Choose(dialog, mmdevice::kWaveFormat, 0);
        Type(dialog, mmdevice::kLrDiff, "-60");
        Click(dialog, wxID_OK);
        EXPECT_TRUE(dialog.IsModal());
        Click(dialog, wxID_CANCEL);
    }));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Please enter a number between -50 and 50."});
    EXPECT_EQ(d.PcmFormat, 5);
    EXPECT_EQ(d.LRdiffdB, 0.0f);
}

TEST_F(TarviDeviceDialogs, CalibrationTakesTarvisCaptureOnTarvisBlockReadyMessage) {
    tarvi::GetCalibrationSettings()->sampleRate = 44100;
    tarvi::GetDeviceSettings()->LineInFSmV = 1000;
    // What Tarvi's engine left in its right capture buffer: a 500 mV rms sine read as 0.25 peak.
    float* right = GetRightCaptureBuffer();
    for (int i = 0; i < kTarviCalibrationLength; ++i)
        right[i] = 0.25f * static_cast<float>(std::sin(2 * M_PI * 400.0 * i / 44100.0));
    CCalibrateDlg dialog(nullptr, TarviCalibrationHost());
    EXPECT_EQ(dialog.Model.WorkingRate(), 44100);
    EXPECT_FLOAT_EQ(dialog.Model.CurrentLeft, 1000.0f);
    Choose(dialog, CCalibrateDlg::ID_INPUT_CHANNEL, 1);

    auto post = [&](int message) {
        wxThreadEvent event(wxEVT_SOUND_ENGINE_MESSAGE);
        event.SetInt(message);
        dialog.GetEventHandler()->ProcessEvent(event);
    };
    post(0x713);  // another engine's number: nothing happens
    EXPECT_FLOAT_EQ(dialog.Model.EstimatedRight, 1000.0f);
    post(tarvi::WM_SOUND_BLOCK_READY);
    const double expected = 500 / (0.25 / std::sqrt(2.0));
    EXPECT_NEAR(dialog.Model.EstimatedRight, expected, expected * 1e-3);
    EXPECT_NEAR(dialog.Model.EstimatedDiff, 20 * std::log10(1000 / expected), 0.01);
    EXPECT_TRUE(dialog.FindWindow(CCalibrateDlg::ID_ACCEPT_INPUT)->IsEnabled());

    // Tarvi's peaks message shows Tarvi's engine's peaks on the meter.
    auto* meter = dynamic_cast<CPeakMeter*>(dialog.FindWindow(CCalibrateDlg::ID_METER));
    ASSERT_NE(meter, nullptr);
    GetTarviEngineState().leftPeak.store(0.5f);
    GetTarviEngineState().rightPeak.store(0.1f);
    post(tarvi::WM_SOUND_PEAKS);
    EXPECT_NEAR(meter->Levels().LeftDb(), 20 * std::log10(0.5), 0.01);
    EXPECT_NEAR(meter->Levels().RightDb(), -20.0, 0.01);

    Click(dialog, CCalibrateDlg::ID_ACCEPT_INPUT);
    RunModal(dialog, [&] { Click(dialog, wxID_OK); });
    EXPECT_NEAR(tarvi::GetDeviceSettings()->LRdiffdB, 20 * std::log10(1000 / expected), 0.01);
    EXPECT_EQ(tarvi::GetCalibrationSettings()->sampleRate, 44100);
}
