// The audio devices dialog on screen: what it lists on this machine (the sound server the
// tests measure through, and the ALSA devices), what OK
// writes back, the refusals that keep it open, and ".cal" files through its controls.
#include "audio/AudioDevicesDlg.h"
#include "audio/SoundEngine.h"
#include "core/SettingsRecords.h"
#include "support/DeviceListsShown.h"
#include "support/ModalDialogs.h"
#include "support/OneServerMachine.h"
#include "support/RecordingMessages.h"
#include "support/SlowListingMachine.h"
#include "support/SoundServer.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <string>

namespace {

// Each test starts from default device settings and puts back what it found, because the dialog
// writes to process-wide records. The defaults are part of the expectations below: 1000 mV line
// input, PcmFormat 2 and a power amplifier gain of 1 mean "nothing was stored".
class AudioDevicesDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedDevices_ = *GetDeviceSettings();
        // The generator settings are only saved and restored. Unlike the device settings they
        // aren't reset to defaults, so a test sees whatever values they had before it.
        savedGenerator_ = *GetGeneratorSettings();
        *GetDeviceSettings() = DeviceSettings();
        // Has to be in place before a dialog lists the wave devices, since that is when ALSA is
        // asked for them and its configuration matters.
        setenv("ALSA_CONFIG_PATH", KELVO_FIXTURE_DIR "/asound-jack.conf", 1);
    }
    void TearDown() override {
        *GetDeviceSettings() = savedDevices_;
        *GetGeneratorSettings() = savedGenerator_;
        // OK on a server entry leaves the engine on driver type 1. Going back to 0, the wave
        // devices, keeps that choice from leaking into later tests.
        SoundSetDriverType(0);
    }

    // The casts here and in Text are unchecked: the id must belong to a control of that class in
    // this dialog, or the result can't be used.
    static wxChoice* Choice(wxDialog& d, int id) { return static_cast<wxChoice*>(d.FindWindow(id)); }
    static wxTextCtrl* Text(wxDialog& d, int id) { return static_cast<wxTextCtrl*>(d.FindWindow(id)); }
    // SetSelection sends no event in wxWidgets, so the choice event is built by hand. The dialog's
    // handler has run when this returns, but device lists may still be on their way, so callers
    // wait for them after changing the driver.
    static void Select(wxDialog& d, int id, int index) {
        Choice(d, id)->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, id);
        event.SetInt(index);
        event.SetEventObject(Choice(d, id));
        d.GetEventHandler()->ProcessEvent(event);
    }
    // SetValue is silent as well. The event carries the new state as its int, which is what a
    // handler reads through IsChecked, so both must be given the same value.
    static void Check(wxDialog& d, int id, bool on) {
        auto* box = static_cast<wxCheckBox*>(d.FindWindow(id));
        box->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, id);
        event.SetInt(on);
        event.SetEventObject(box);
        d.GetEventHandler()->ProcessEvent(event);
    }
    // The event goes straight to the dialog's handler, without a modal loop and whether or not the
    // button is enabled. The handler has finished on return, so the return code and messages can
    // be read at once.
    static void Click(wxDialog& d, int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(d.FindWindow(id));
        d.GetEventHandler()->ProcessEvent(event);
    }

    // Tests compare the whole list of shown texts, so a second, unexpected message fails them too.
    // Loops over several cases must clear it before each one.
    RecordingMessages messages;

private:
    DeviceSettings savedDevices_;
    GeneratorSettings savedGenerator_;
};

}  // namespace

TEST_F(AudioDevicesDlgTest, ListsThisMachinesDevicesAndOkStoresTheChosenServer) {
    // The server must run before the dialog lists the drivers.
    const std::string server = jacktest::SharedServer();
    // The server's name is needed again further down, to find its entry in the driver list.
    KELVO_NEED_SOUND_SERVER(server);
    jacktest::SharedServerLock lock; // the dialog's port lists come from a client of it
    mmdevice dialog(nullptr);
    dialog.InitDialog();
    ASSERT_TRUE(WaitForDeviceLists(dialog));
    wxChoice* driver = Choice(dialog, mmdevice::kDriver);
    ASSERT_GE(driver->GetCount(), 1u);
    EXPECT_EQ(driver->GetString(0), "ALSA - sound card devices");
    EXPECT_EQ(driver->GetSelection(), 0);
    // The wave devices: ALSA's, the default device first.
    ASSERT_GE(Choice(dialog, mmdevice::kInputDevice)->GetCount(), 1u);
    EXPECT_EQ(Choice(dialog, mmdevice::kInputDevice)->GetString(0), "default");
    EXPECT_EQ(Choice(dialog, mmdevice::kOutputDevice)->GetString(0), "default");
    EXPECT_EQ(Choice(dialog, mmdevice::kInputDevice)->GetSelection(), 0);
    EXPECT_TRUE(Choice(dialog, mmdevice::kWaveFormat)->IsEnabled());
    // The microphone channel is open for choice only once the microphone is in use, which the test
    // switches on later.
    EXPECT_FALSE(Choice(dialog, mmdevice::kMicChannel)->IsEnabled());

    // The second argument asks for a case-sensitive match. The index found is also the value OK is
    // expected to store as the driver type.
    const int serverIndex = driver->FindString(server, true);
    ASSERT_NE(serverIndex, wxNOT_FOUND) << "the running server " << server << " is not listed";

    Select(dialog, mmdevice::kDriver, serverIndex);
    ASSERT_TRUE(WaitForDeviceLists(dialog));
    // The wave format belongs to the wave devices alone, so its list is disabled for a server, yet
    // keeps its selection.
    EXPECT_FALSE(Choice(dialog, mmdevice::kWaveFormat)->IsEnabled());
    // The dummy driver's two playback and two capture ports.
    ASSERT_EQ(Choice(dialog, mmdevice::kOutputDevice)->GetCount(), 1u);
    // Two ports make one stereo entry, hence a single line "1 / 2" rather than two.
    EXPECT_EQ(Choice(dialog, mmdevice::kOutputDevice)->GetString(0), "1 / 2");
    EXPECT_EQ(Choice(dialog, mmdevice::kInputDevice)->GetString(0), "1 / 2");
    // Back to the wave devices and on to the server again: the lists follow.
    Select(dialog, mmdevice::kDriver, 0);
    ASSERT_TRUE(WaitForDeviceLists(dialog));
    EXPECT_TRUE(Choice(dialog, mmdevice::kWaveFormat)->IsEnabled());
    EXPECT_EQ(Choice(dialog, mmdevice::kInputDevice)->GetString(0), "default");
    // The test must end on the server, since this is the choice OK has to store.
    Select(dialog, mmdevice::kDriver, serverIndex);
    ASSERT_TRUE(WaitForDeviceLists(dialog));

    // ChangeValue sends no text event, so these values reach the settings only if OK reads the
    // controls itself.
    Text(dialog, mmdevice::kLineInFS)->ChangeValue("2000");
    Text(dialog, mmdevice::kLrDiff)->ChangeValue("6.02");
    Text(dialog, mmdevice::kMicSens)->ChangeValue("12.5");
    Text(dialog, mmdevice::kPowerAmpGain)->ChangeValue("20");
    Check(dialog, mmdevice::kUseMic, true);
    EXPECT_TRUE(Choice(dialog, mmdevice::kMicChannel)->IsEnabled());
    Choice(dialog, mmdevice::kMicChannel)->SetSelection(1);
    Choice(dialog, mmdevice::kTransientTime)->SetSelection(4);
    Click(dialog, wxID_OK);

    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    const DeviceSettings* d = GetDeviceSettings();
    EXPECT_EQ(d->DeviceDriverType, serverIndex);
    // Entry 0 of the driver list is ALSA, so servers count from entry 1: list index 1 is server
    // number 0.
    EXPECT_EQ(d->AsioDeviceNum, serverIndex - 1);
    EXPECT_EQ(d->AsioInpOffset, 0);
    EXPECT_EQ(d->AsioOutOffset, 0);
    // The engine knows only wave devices (0) or a server (1). It stays 1 for a server further down
    // the list too, as the test with driver type 2 shows.
    EXPECT_EQ(SoundGetDriverType(), 1);
    EXPECT_EQ(d->LineInFSmV, 2000.0f);
    // Derived from the left value and the difference: 2000 / 10^(6.02 / 20) is about 1000.07 mV,
    // hence the tolerance.
    EXPECT_NEAR(d->RightLineInFSmV, 1000.0f, 0.2f);
    EXPECT_FLOAT_EQ(d->LRdiffdB, 6.02f);
    EXPECT_EQ(d->MicSens, 12.5f);
    EXPECT_EQ(d->PowerAmpGain, 20.0f);
    EXPECT_EQ(d->UseMic, 1);
    EXPECT_EQ(d->MicChannel, 1);
    EXPECT_EQ(d->ADDAtransientsIdx, 4);
    EXPECT_EQ(d->PcmFormat, 2); // the format shown, although its list was disabled
}

TEST_F(AudioDevicesDlgTest, RefusedValueKeepsTheDialogOpenAndStoresNothing) {
    struct Case { int control; const char* text; const char* message; };
    // One bad value per case: outside its range, inside its range but giving a derived value
    // outside its own, not a number, and empty. For -50 dB the derived value is 1000 / 10^(-50 /
    // 20) = 316228 mV.
    const Case cases[] = {
        {mmdevice::kLineInFS, "0.5", "Please enter a number between 1 and 100000."},
        {mmdevice::kLrDiff, "-60", "Please enter a number between -50 and 50."},
        // Within its range, but the right full scale it gives the left one's 1000 mV is 316228 mV.
        {mmdevice::kLrDiff, "-50", "The right input's full scale these give, 316228 mV, is out of range (1 to 100000 mV)!"},
        {mmdevice::kRightGain, "0", "Please enter a number between 1e-07 and 1e+07."},
        {mmdevice::kMicSens, "abc", "Please enter a number."},
        {mmdevice::kLineOutFS, "", "Please enter a number."},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        mmdevice dialog(nullptr);
        dialog.InitDialog();
        // Acceptable changes made beside the bad value. If OK stored control by control instead of
        // checking everything first, these would reach the settings before the refusal.
        Select(dialog, mmdevice::kWaveFormat, 3);
        Text(dialog, mmdevice::kPowerAmpGain)->ChangeValue("30");
        Text(dialog, c.control)->ChangeValue(c.text);
        Click(dialog, wxID_OK);
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.text;
        EXPECT_NE(dialog.GetReturnCode(), wxID_OK) << c.text;
        EXPECT_EQ(GetDeviceSettings()->PowerAmpGain, 1.0f) << c.text;
        EXPECT_EQ(GetDeviceSettings()->PcmFormat, 2) << c.text;
    }
}

// Save setup writes only what OK would take, so that its own Load setup never refuses the file.
TEST_F(AudioDevicesDlgTest, SaveSetupRefusesWhatOkRefusesAndWritesNothing) {
    TempFolder folder;
    // A null message means that only the number of messages is checked, not the wording.
    struct Case { int control; const char* text; const char* message; };
    const Case cases[] = {
        {mmdevice::kLineInFS, "1e9", "Please enter a number between 1 and 100000."},
        {mmdevice::kLrDiff, "60", "Please enter a number between -50 and 50."},
        {mmdevice::kMicSens, "0", nullptr},
        {mmdevice::kPowerAmpGain, "nan", nullptr},
        {mmdevice::kLineOutFS, "", "Please enter a number."},
    };
    for (const Case& c : cases) {
        const std::string path = (folder / "refused.cal").string();
        messages.shown.clear();
        mmdevice dialog(nullptr);
        dialog.InitDialog();
        Text(dialog, c.control)->ChangeValue(c.text);
        EXPECT_FALSE(dialog.SaveSetupTo(path)) << c.text;
        // Stops the test unless there is exactly one message, which also makes reading element 0
        // below valid.
        ASSERT_EQ(messages.shown.size(), 1u) << c.text;
        if (c.message) {
            EXPECT_EQ(messages.shown[0], c.message) << c.text;
        }
        // Not even an empty file may remain, so the values have to be checked before the file is
        // opened for writing.
        EXPECT_FALSE(std::filesystem::exists(path)) << c.text;
    }
    // At the bounds the file is written and read back as it was shown (the right channel's
    // full scale they give, 316 mV, within its range too).
    const std::string path = (folder / "bounds.cal").string();
    mmdevice dialog(nullptr);
    dialog.InitDialog();
    // Both values are the upper ends of their ranges, so the test also fixes that the limits
    // themselves are accepted.
    Text(dialog, mmdevice::kLineInFS)->ChangeValue("100000");
    Text(dialog, mmdevice::kLrDiff)->ChangeValue("50");
    messages.shown.clear();
    ASSERT_TRUE(dialog.SaveSetupTo(path));
    // A different value in between, so that the 100000 expected below can only have come from the
    // file.
    Text(dialog, mmdevice::kLineInFS)->ChangeValue("333");
    ASSERT_TRUE(dialog.LoadSetupFrom(path));
    EXPECT_EQ(Text(dialog, mmdevice::kLineInFS)->GetValue(), "100000");
    EXPECT_EQ(Text(dialog, mmdevice::kLrDiff)->GetValue(), "50");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AudioDevicesDlgTest, CalibrationFilesSaveAndLoadTheShownValues) {
    TempFolder folder;
    const std::string path = (folder / "chain.cal").string();
    mmdevice dialog(nullptr);
    dialog.InitDialog();
    // These values must agree with the fixture compared below; changing one means making that file
    // anew. The fractions are exact in binary, so they return as the same text.
    Text(dialog, mmdevice::kLineInFS)->ChangeValue("775.5");
    Text(dialog, mmdevice::kLineOutFS)->ChangeValue("1234.25");
    Text(dialog, mmdevice::kLrDiff)->ChangeValue("-0.5");
    Text(dialog, mmdevice::kLeftGain)->ChangeValue("10");
    Text(dialog, mmdevice::kRightGain)->ChangeValue("20");
    Text(dialog, mmdevice::kPowerAmpGain)->ChangeValue("3.5");
    Text(dialog, mmdevice::kMicSens)->ChangeValue("12.5");
    Check(dialog, mmdevice::kUseMic, true);
    Choice(dialog, mmdevice::kMicChannel)->SetSelection(1);
    ASSERT_TRUE(dialog.SaveSetupTo(path));
    // Byte for byte the reference script's record of the same values.
    EXPECT_EQ(ReadWholeFile(path), ReadWholeFile(KELVO_FIXTURE_DIR "/cal_v256.cal"));

    for (int id : {mmdevice::kLineInFS, mmdevice::kLineOutFS, mmdevice::kMicSens})
        Text(dialog, id)->ChangeValue("100");
    // With the box cleared, loading has to tick it again and also enable the channel list that
    // depends on it.
    Check(dialog, mmdevice::kUseMic, false);
    ASSERT_TRUE(dialog.LoadSetupFrom(path));
    EXPECT_EQ(Text(dialog, mmdevice::kLineInFS)->GetValue(), "775.5");
    EXPECT_EQ(Text(dialog, mmdevice::kLineOutFS)->GetValue(), "1234.25");
    EXPECT_EQ(Text(dialog, mmdevice::kMicSens)->GetValue(), "12.5");
    EXPECT_TRUE(static_cast<wxCheckBox*>(dialog.FindWindow(mmdevice::kUseMic))->GetValue());
    EXPECT_TRUE(Choice(dialog, mmdevice::kMicChannel)->IsEnabled());
    EXPECT_EQ(Choice(dialog, mmdevice::kMicChannel)->GetSelection(), 1);
    // The settings change only with OK.
    EXPECT_EQ(GetDeviceSettings()->LineInFSmV, 1000.0f);

    struct Case { const char* file; const char* message; };
    for (Case c : {Case{"cal_v257.cal", "Can't read newer version of .cal file!"},
                   Case{"cal_bad_signature.cal", "This is not a calibration file!"},
                   Case{"cal_short.cal", "Unexpected file format."}, Case{"missing.cal", "Can't open the file"}}) {
        messages.shown.clear();
        // A marker value: a refused load must leave the control as it was, also when the file
        // opens but turns out to be too short.
        Text(dialog, mmdevice::kLineInFS)->ChangeValue("333");
        EXPECT_FALSE(dialog.LoadSetupFrom(std::string(KELVO_FIXTURE_DIR "/") + c.file)) << c.file;
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.file;
        EXPECT_EQ(Text(dialog, mmdevice::kLineInFS)->GetValue(), "333") << c.file;
    }
    messages.shown.clear();
    // The parent folder doesn't exist. Saving must report that and not create it.
    EXPECT_FALSE(dialog.SaveSetupTo((folder / "no folder" / "x.cal").string()));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't open the file"});
}

TEST_F(AudioDevicesDlgTest, OkWithTheStoredServerNotRunningKeepsItAndTheCalibrationChange) {
    DeviceSettings* d = GetDeviceSettings();
    // A consistent stored choice: list index 2 is server number 1. The offsets are not zero, so a
    // reset to the first ports would be noticed.
    d->DeviceDriverType = 2;
    d->AsioDeviceNum = 1;
    d->AsioDeviceName = "studio";
    d->AsioInpOffset = 2;
    d->AsioOutOffset = 4;
    OneServerMachine machine("other");  // the only server is not the one the settings chose
    // The machine is declared before the dialog that uses it, so it is destroyed after it.
    mmdevice dialog(nullptr, machine);
    dialog.InitDialog();
    ASSERT_TRUE(WaitForDeviceLists(dialog));
    wxChoice* driver = Choice(dialog, mmdevice::kDriver);
    // ALSA, the running server, and an extra entry for the stored server, which the machine
    // doesn't report.
    ASSERT_EQ(driver->GetCount(), 3u);
    EXPECT_EQ(driver->GetString(1), "other");
    EXPECT_EQ(driver->GetStringSelection(), "studio (not running)");
    Text(dialog, mmdevice::kLineInFS)->ChangeValue("2000");
    Click(dialog, wxID_OK);

    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(d->DeviceDriverType, 2);
    EXPECT_EQ(d->AsioDeviceNum, 1);
    // The "(not running)" ending is for display only and must not get into the stored name.
    EXPECT_EQ(d->AsioDeviceName, "studio");
    EXPECT_EQ(d->AsioInpOffset, 2);
    EXPECT_EQ(d->AsioOutOffset, 4);
    EXPECT_EQ(d->LineInFSmV, 2000.0f);
    EXPECT_EQ(SoundGetDriverType(), 1);
}

TEST_F(AudioDevicesDlgTest, ShowsAtOnceWhileTheMachineIsAskedAndFillsWhenItAnswers) {
    DeviceSettings* d = GetDeviceSettings();
    d->DeviceDriverType = 1;
    d->AsioDeviceName = "slow server";
    d->AsioInpOffset = 2;
    // Holds back its answer until Release is called, so the waiting state lasts as long as the
    // checks need.
    SlowListingMachine machine;
    bool shownBeforeTheAnswer = false;
    const auto text = [](wxDialog& dialog, int id) { return Choice(dialog, id)->GetString(0).utf8_string(); };
    // On a timer, which wakes the dialog's loop whether or not the toolkit has events for it.
    WhenModalLoopRuns<mmdevice> inside([&](mmdevice& dialog) {
            // The modal loop runs this while the machine still has not answered.
            shownBeforeTheAnswer = !machine.answered && dialog.IsShown();
            // The name comes from the settings, as no server has been reported yet.
            EXPECT_EQ(Choice(dialog, mmdevice::kDriver)->GetStringSelection(), "slow server");
            EXPECT_EQ(text(dialog, mmdevice::kInputDevice), "Looking\u2026");
            EXPECT_FALSE(Choice(dialog, mmdevice::kDriver)->IsEnabled());
            EXPECT_FALSE(Choice(dialog, mmdevice::kInputDevice)->IsEnabled());
            // Called only after the waiting state was checked; from here on the lists may fill at
            // any moment.
            machine.Release();
            // If the answer doesn't show within ten seconds, ASSERT leaves only this lambda, and
            // the test goes on after ShowModal.
            ASSERT_TRUE(WaitUntil([&] { return text(dialog, mmdevice::kInputDevice) == "1 / 2"; }, 10000));
            EXPECT_TRUE(Choice(dialog, mmdevice::kDriver)->IsEnabled());
            EXPECT_TRUE(Choice(dialog, mmdevice::kInputDevice)->IsEnabled());
            // ALSA and the server: the name shown while waiting is replaced by the reported entry,
            // not listed twice.
            EXPECT_EQ(Choice(dialog, mmdevice::kDriver)->GetCount(), 2u);
            EXPECT_EQ(Choice(dialog, mmdevice::kDriver)->GetStringSelection(), "slow server");
            EXPECT_EQ(text(dialog, mmdevice::kOutputDevice), "1 / 2");
        });
    {
        mmdevice dialog(nullptr, machine);
        dialog.ShowModal();
    }
    // Tells a callback that never ran, whose checks would be missed silently, from a dialog that
    // showed too late.
    EXPECT_TRUE(inside.Ran());
    EXPECT_TRUE(shownBeforeTheAnswer) << "the dialog waited for the machine before it showed";
}
