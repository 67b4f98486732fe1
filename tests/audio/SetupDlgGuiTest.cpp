// The setup, calibration, generator-save and multitone-filter dialogs on screen: what they
// show when they open, what OK stores, which inputs they refuse, and the files they write.
#include "audio/CalibrationDlg.h"
#include "audio/GeneratorSaveDlg.h"
#include "audio/MultitoneFilterDlg.h"
#include "audio/SetupDialogs.h"
#include "audio/WavFile.h"
#include "core/GraphColors.h"
#include "core/SampleBuffers.h"
#include "dsp/Multitone.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <memory>

namespace {

// Drives four dialogs inside the test process. The helpers find a control by id, fill it and hand
// the dialog the event that a user's click or choice would cause; the tests then read labels,
// enabled states and the process-wide settings records. Those events go straight to the dialog's
// event handler, so the handler has finished before the next line runs and no event loop is
// needed. Refusals are read from the RecordingMessages object that a test creates before its
// dialog. The fixture puts the settings records back after each test, since OK writes into them.
template <typename T>
T* Control(wxWindow* dialog, int id)
{
    T* control = dynamic_cast<T*>(dialog->FindWindow(id));
    // A wrong id and a control of another class both end here, because the cast gives null for
    // either. It is EXPECT because gtest's ASSERT macros return without a value and so cannot
    // stand in a function that returns one.
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

void Press(wxWindow* dialog, int id)
{
    wxCommandEvent press(wxEVT_BUTTON, id);
    press.SetEventObject(dialog->FindWindow(id));
    dialog->GetEventHandler()->ProcessEvent(press);
}

void Choose(wxWindow* dialog, int id, int index)
{
    auto* choice = Control<wxChoice>(dialog, id);
    // SetSelection changes the choice without sending an event, so the event is built by hand
    // below; without it the dialog would not react to the new index.
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetInt(index);
    event.SetEventObject(choice);
    dialog->GetEventHandler()->ProcessEvent(event);
}

// ChangeValue sends no text event, unlike SetValue, so the dialog learns of the new text only when
// it next reads the edit.
void Type(wxWindow* dialog, int id, const char* text) { Control<wxTextCtrl>(dialog, id)->ChangeValue(text); }

std::string Label(wxWindow* dialog, int id) { return Control<wxStaticText>(dialog, id)->GetLabel().utf8_string(); }

// Keeps the process-wide records as they were.
struct RecordsGuard : ::testing::Test {
    void SetUp() override
    {
        rta = *GetRtaSettings();
        generator = *GetGeneratorSettings();
        devices = *GetDeviceSettings();
        calibration = *GetCalibrationSettings();
    }
    // Runs after a failed ASSERT in the test body too, so a test that stops halfway does not pass
    // its settings on to the next one.
    void TearDown() override
    {
        *GetRtaSettings() = rta;
        *GetGeneratorSettings() = generator;
        *GetDeviceSettings() = devices;
        *GetCalibrationSettings() = calibration;
    }
    AnalyzerSettings rta;
    // Also serves as the expected value where a test checks that the shared generator record was
    // left alone.
    GeneratorSettings generator;
    DeviceSettings devices;
    CalibrationSettings calibration;
};

using SetupDlgGui = RecordsGuard;

}  // namespace

// The order matters: a refused OK first, then an accepted one on the same dialog, then Default.
// The message count stays at 1 through the accepted OK, which shows that it was silent.
TEST_F(SetupDlgGui, AnalysisSetupStoresOnOkAndRefusesABadCount)
{
    RecordingMessages messages;
    // This length is not among the dialog's choices, so the list opens with nothing selected, and
    // it doubles as the mark that the refused OK stored nothing.
    GetRtaSettings()->FftLength = 262144;
    CAnalysisSetup dialog(nullptr);
    dialog.Show();
    EXPECT_EQ(Control<wxChoice>(&dialog, CAnalysisSetup::ID_FFT_SIZE)->GetSelection(), wxNOT_FOUND);

    Type(&dialog, CAnalysisSetup::ID_MAX_AVERAGES, "0");
    Press(&dialog, wxID_OK);
    // ASSERT stops the test here if no message came, as the next line reads the first element.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Please enter an integer between 1 and 100000.");
    EXPECT_EQ(GetRtaSettings()->FftLength, 262144);  // nothing stored
    EXPECT_TRUE(dialog.IsShown());

    Type(&dialog, CAnalysisSetup::ID_MAX_AVERAGES, "64");
    Choose(&dialog, CAnalysisSetup::ID_WINDOW, 4);
    Choose(&dialog, CAnalysisSetup::ID_SAMPLE_RATE, 9);
    Press(&dialog, wxID_OK);
    EXPECT_EQ(GetRtaSettings()->FftLength, 8192);  // no choice made: the fallback
    EXPECT_EQ(GetRtaSettings()->NumAverages, 64);
    EXPECT_EQ(GetRtaSettings()->WindowType, 4);
    EXPECT_EQ(GetRtaSettings()->SampleRate, 192000);
    EXPECT_EQ(messages.shown.size(), 1u);

    // Default shows the default record.
    Press(&dialog, CAnalysisSetup::ID_DEFAULT);
    // Default is checked through the edit alone and against the default record itself, so a
    // changed default does not break the test.
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, CAnalysisSetup::ID_MAX_AVERAGES)->GetValue(),
              std::to_string(GetDefaultRtaSettings()->NumAverages));
}

// The dialog edits its own Record, built from the source passed in, and OK fills that Record only.
// The level moves through the spins first, so that the refused OK has a changed level it must not
// store.
TEST_F(SetupDlgGui, GeneratorSetupShowsTheVoltageAndStepsTheLevel)
{
    RecordingMessages messages;
    GetDeviceSettings()->LineOutFSmV = 2000;
    GeneratorSettings source;
    source.SineLevelFS = -20;
    CGenSetup dialog(source, nullptr);
    dialog.Show();
    // 2000 mV is the peak at full scale: 2 V / sqrt(2) = 1.4142 V rms, and -20 dB makes it 0.1414
    // V. The opening text has no space after the colon; the text refreshed by a spin has one.
    EXPECT_EQ(Label(&dialog, kGenRmsVoltageText), "RMS Voltage:0.1414 V");

    Type(&dialog, kGenSineLevelEdit, "0");
    dialog.OnSineLevelSpin(-1);  // raise at 0 dBFS
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, kGenSineLevelEdit)->GetValue(), "0");
    Type(&dialog, kGenSineLevelEdit, "-100");
    dialog.OnSineLevelSpin(1);  // lower at -100 dBFS
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, kGenSineLevelEdit)->GetValue(), "-100");
    // The level stayed at its limit, yet the text was still refreshed from the edit: 1.4142 V
    // times 10^-5 is 14.142 uV.
    EXPECT_EQ(Label(&dialog, kGenRmsVoltageText), "RMS Voltage: 14.142 uV");
    Type(&dialog, kGenSineLevelEdit, "-41");
    // Steps -41 up to -40, which gives 1.4142 V / 100 = 14.142 mV. The edit keeps -40, the value
    // the accepted OK stores further down.
    dialog.OnSineLevelSpin(-1);
    EXPECT_EQ(Label(&dialog, kGenRmsVoltageText), "RMS Voltage: 14.142 mV");

    Type(&dialog, kGenPinkCutOffEdit, "5");
    Press(&dialog, wxID_OK);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Please enter a number between 10 and 500.");
    // One bad edit holds back the whole record: the level edit already reads -40, but Record still
    // has the source's -20.
    EXPECT_EQ(dialog.Record.SineLevelFS, -20.0f);

    Type(&dialog, kGenPinkCutOffEdit, "50");
    Choose(&dialog, kGenMultitoneResCombo, 2);
    Press(&dialog, wxID_OK);
    EXPECT_EQ(dialog.Record.SineLevelFS, -40.0f);
    EXPECT_EQ(dialog.Record.PinkCutOff, 50.0f);
    // The list starts at 1 per octave, so index 2 is stored as 3.
    EXPECT_EQ(dialog.Record.MultitoneRes, 3);
    EXPECT_EQ(GetGeneratorSettings()->PinkCutOff, generator.PinkCutOff);  // the caller decides
}

// Follows the calibration in its order: estimate and accept the output, then use that known signal
// to estimate and accept the input. Accepted values stay in the dialog until OK writes them to the
// device settings.
TEST_F(SetupDlgGui, CalibrationEstimatesAcceptsAndStores)
{
    // The capture below is written straight into the global buffers, so they must exist first.
    ASSERT_TRUE(AllocGlobalBuffers());
    RecordingMessages messages;
    GetDeviceSettings()->LineInFSmV = 1000;
    GetDeviceSettings()->LRdiffdB = 0;
    GetCalibrationSettings()->SampleRate = 48000;
    CCalibrateDlg dialog(nullptr);
    dialog.Show();
    EXPECT_FALSE(dialog.FindWindow(CCalibrateDlg::ID_ACCEPT_OUTPUT)->IsEnabled());
    EXPECT_FALSE(dialog.FindWindow(CCalibrateDlg::ID_ESTIMATE_OUTPUT)->IsEnabled());

    Choose(&dialog, CCalibrateDlg::ID_LEVEL, 1);  // -6 dB
    Type(&dialog, CCalibrateDlg::ID_VOLTMETER, "1000");
    dialog.OnEstimateOutput();
    // 1000 mV rms is a peak of 1414.21 mV, and the -6 dB choice counts as exactly one half, so
    // full scale is 2828.43 mV. With 10^(-6/20) = 0.5012 it would be about 2821.7.
    EXPECT_EQ(Label(&dialog, CCalibrateDlg::ID_EST_OUTPUT), "2828.43");
    EXPECT_TRUE(dialog.FindWindow(CCalibrateDlg::ID_ACCEPT_OUTPUT)->IsEnabled());
    dialog.OnAcceptOutput();
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, CCalibrateDlg::ID_KNOWN_INPUT)->GetValue(), "1000");

    // A finished loop-back capture: a tone of RMS 0.5 on the left input.
    dialog.Model.Mode = CalibrationModel::kInputEstimate;
    float* left = GetLeftCaptureBuffer();
    // An amplitude of 0.5 * sqrt(2) gives an RMS of 0.5. At 48000 Hz, the rate set above, 400 Hz
    // takes exactly 120 samples a cycle.
    for (int i = 0; i < kCalibrationCaptureLength; ++i)
        left[i] = static_cast<float>(0.5 * std::sqrt(2.0) * std::sin(2 * M_PI * 400.0 * i / 48000.0));
    dialog.OnCaptureReady();
    // The known 1000 mV read as an RMS of 0.5 puts full scale at 1000 / 0.5 = 2000 mV. Only the
    // first four characters are compared, so 2000.4 would pass and 1999.9 would not.
    EXPECT_EQ(Label(&dialog, CCalibrateDlg::ID_EST_LEFT).substr(0, 4), "2000");
    EXPECT_TRUE(dialog.FindWindow(CCalibrateDlg::ID_ACCEPT_INPUT)->IsEnabled());
    dialog.OnAcceptInput();

    Type(&dialog, CCalibrateDlg::ID_MIC_GAIN, "0");
    Press(&dialog, wxID_OK);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Please enter a number between 0.0001 and 100000.");
    // Both estimates are accepted by now, but the refused gain keeps the old 1000 mV in the device
    // settings.
    EXPECT_EQ(GetDeviceSettings()->LineInFSmV, 1000.0f);

    Type(&dialog, CCalibrateDlg::ID_MIC_GAIN, "1");
    Press(&dialog, wxID_OK);
    EXPECT_NEAR(GetDeviceSettings()->LineOutFSmV, 2828.43f, 0.01f);
    EXPECT_NEAR(GetDeviceSettings()->LineInFSmV, 2000.0f, 1.0f);
    EXPECT_EQ(GetCalibrationSettings()->SampleRate, 48000);
}

// The label and box checks come first, and their last choices, mono and type 11, are the ones the
// file is written with.
TEST_F(SetupDlgGui, GeneratorSaveWritesTheChosenFile)
{
    TempFolder folder;
    RecordingMessages messages;
    GetGeneratorSettings()->SpectrumGenType = 6;
    GetGeneratorSettings()->SineFr = 1000;
    CDlgGenSave dialog(nullptr);
    dialog.Show();
    EXPECT_EQ(Label(&dialog, kGenSaveInfoText), " F = 1000.00Hz");
    EXPECT_FALSE(dialog.FindWindow(kGenSaveChannelBoxIds[2])->IsEnabled());

    Choose(&dialog, kGenSaveChannelCombo, 2);  // 5.1 enables all six boxes
    for (int id : kGenSaveChannelBoxIds) EXPECT_TRUE(dialog.FindWindow(id)->IsEnabled()) << id;
    Choose(&dialog, kGenSaveChannelCombo, 0);  // mono disables them
    for (int id : kGenSaveChannelBoxIds) EXPECT_FALSE(dialog.FindWindow(id)->IsEnabled()) << id;
    Choose(&dialog, kGenSaveTypeCombo, 12);
    EXPECT_EQ(Label(&dialog, kGenSaveInfoText), "Logarithmic sweep");
    Choose(&dialog, kGenSaveTypeCombo, 11);

    Choose(&dialog, kGenSaveFormatCombo, 1);  // 24-bit
    Choose(&dialog, kGenSaveRateCombo, 0);    // 8000 Hz
    Type(&dialog, kGenSaveMinutesEdit, "0.1");
    const std::string file = (folder / "sig.wav").string();
    // Replaces the question for a file name, so that saving runs without a file dialog waiting for
    // an answer.
    dialog.AskFileName = [&] { return file; };
    ASSERT_TRUE(dialog.OnSaveWav());
    CWavFile wav;
    ASSERT_EQ(wav.OpenRead(file), kWavOk);
    EXPECT_EQ(wav.GetChannels(), 1);
    EXPECT_EQ(wav.GetBitsPerSample(), 24);
    EXPECT_EQ(wav.GetSampleRate(), 8000);
    // 0.1 minutes at 8000 Hz is 48000 frames, or 23.4 blocks of 2048; the length is rounded up to
    // 24 whole blocks, 49152 frames.
    EXPECT_EQ(wav.GetFrameCount(), 24 * 2048);

    Type(&dialog, kGenSaveLevelEdit, "3");
    EXPECT_FALSE(dialog.OnSaveWav());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Please enter a number between -100 and 0.");
    Type(&dialog, kGenSaveLevelEdit, "-2.5");
    // The fraction is dropped before the step: -2.5 becomes -2, then -1.
    dialog.OnLevelSpin(-1);  // the integer part, one up
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, kGenSaveLevelEdit)->GetValue(), "-1");
}

TEST_F(SetupDlgGui, MultitoneFilterLoadsPresetsAndFiles)
{
    TempFolder folder;
    RecordingMessages messages;
    InitGraphColors();  // as the program does at start-up
    CDlgMultitoneFilter dialog(nullptr);
    dialog.Show();
    dialog.OnInitDialog();
    // Compared with the shared index and not with a number, so the check holds whatever range was
    // set before.
    EXPECT_EQ(Control<wxChoice>(&dialog, CDlgMultitoneFilter::ID_RANGE)->GetSelection(), FilterRangeIndex());

    dialog.OnPreset(true);
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, CDlgMultitoneFilter::ID_NAME)->GetValue(), "Filter_IEC60268_21");
    EXPECT_GT(GetMultitoneFilter()->PointCount(), 5);
    EXPECT_EQ(GetMultitoneFilter()->LogCurveFrequencies().size(), 200u);

    // The right arrow key steps 1, then 2 while held.
    CMultitoneFilterGraph* graph = dialog.FilterGraph();
    // The cursor's place after the preset is not fixed here, so the two steps are measured from
    // it: 1 + 2 = 3.
    const int start = GetMultitoneFilter()->Cursor();
    graph->MoveCursor(true);
    graph->MoveCursor(true);
    EXPECT_EQ(GetMultitoneFilter()->Cursor(), start + 3);
    graph->ReleaseKey();

    std::unique_ptr<wxMenu> menu(dialog.CreateGraphMenu());
    // GetItemLabel returns the text with its mnemonic and accelerator, so the ampersand, the tab
    // and the trailing space all count.
    EXPECT_EQ(menu->FindItem(kCmdBwBackground)->GetItemLabel(), "&B/W background color\tCtrl+B ");
    EXPECT_EQ(menu->FindItem(kCmdThickLines)->GetItemLabel(), "Thick &Lines");
    EXPECT_EQ(menu->FindItem(kCmdThickGrid)->GetItemLabel(), "Thick &Grid");

    Choose(&dialog, CDlgMultitoneFilter::ID_RANGE, 6);
    EXPECT_EQ(FilterRangeIndex(), 6);
    // SetValue on a checkbox sends no event, so the handler is called by hand on the next line.
    Control<wxCheckBox>(&dialog, CDlgMultitoneFilter::ID_VALUES)->SetValue(true);
    dialog.OnValues();
    const wxBitmap image = graph->RenderBitmap(wxSize(640, 400));
    EXPECT_TRUE(image.IsOk());

    const std::string curve = (folder / "curve.txt").string();
    WriteWholeFile(curve, "20 -6\n100 -1\n1000 0\n10000 0\n40000 -3\n");
    dialog.AskFileName = [&] { return curve; };
    dialog.OnLoad();
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, CDlgMultitoneFilter::ID_NAME)->GetValue().utf8_string(), curve);
    EXPECT_EQ(graph->Axes().FHigh, 50000);

    const std::string bad = (folder / "bad.txt").string();
    // A single point is refused as a curve. The curve loaded before does not survive it: the name
    // is emptied and no points remain.
    WriteWholeFile(bad, "1000 0\n");
    dialog.AskFileName = [&] { return bad; };
    dialog.OnLoad();
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, CDlgMultitoneFilter::ID_NAME)->GetValue(), "");
    EXPECT_FALSE(messages.shown.empty());
    EXPECT_EQ(GetMultitoneFilter()->PointCount(), 0);
    EXPECT_TRUE(graph->RenderBitmap(wxSize(640, 400)).IsOk());  // an empty curve draws too
    // The choice above moved this shared index to 6; it is set here so that later tests in the
    // process do not start from that.
    FilterRangeIndex() = 4;
}
