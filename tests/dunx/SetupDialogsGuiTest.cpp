// tests/dunx/SetupDialogsGuiTest.cpp — Dunx's Measurement Setup, cable compensation and
// colour dialogs as a user drives them: refusals keep them open, OK stores, Cancel does not;
// the device dialog's "Control Panel"; and the main frame that opens them, stores their
// results and keeps set-up and analyses closed while audio runs.
#include "audio/DeviceListFill.h"
#include "audio/LoopbackPcm.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "audio/WaveLayer.h"
#include "core/GraphColors.h"
#include "dunx/AnalysisSetupDlg.h"
#include "dunx/CableCompDlg.h"
#include "impedance/DesktopSoundSettings.h"
#include "impedance/DunxBuffers.h"
#include "dunx/DunxColorDlg.h"
#include "dunx/DunxDevicesDlg.h"
#include "dunx/DunxDoc.h"
#include "impedance/DunxEngine.h"
#include "dunx/DunxMainFrame.h"
#include "dunx/DunxMeasureBar.h"
#include "impedance/DunxSettings.h"
#include "dunx/DunxView.h"
#include "dunx/EstimationDialogs.h"
#include "dunx/ImpedanceDialogs.h"
#include "ir/RtaDoc.h"
#include "support/DeviceListsShown.h"
#include "support/GuiWait.h"
#include "support/ModalDialogs.h"
#include "support/OneServerMachine.h"
#include "support/RecordingMessages.h"
#include "support/SlowListingMachine.h"
#include "support/TempFolder.h"
#include "ui/ColorDialogs.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

// Inside Dunx's namespace its names come before the shared ones of the same spelling.
namespace dunx {

namespace {

// GoogleTest's ASSERT macros need a function that returns void, so a missing control is reported
// with EXPECT and the null pointer goes back to the caller.
wxTextCtrl* EditOf(wxWindow& dialog, int id) {
    auto* edit = wxDynamicCast(dialog.FindWindow(id), wxTextCtrl);
    EXPECT_NE(edit, nullptr) << id;
    return edit;
}

// SetSelection changes the control without sending an event, so the event a user's choice would
// cause is built here. It carries the index and travels from the control up to the dialog's
// handlers.
void Choose(wxWindow& dialog, int id, int selection) {
    auto* choice = wxDynamicCast(dialog.FindWindow(id), wxChoice);
    ASSERT_NE(choice, nullptr) << id;
    choice->SetSelection(selection);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetInt(selection);
    event.SetEventObject(choice);
    choice->ProcessWindowEvent(event);
}

wxString ChoiceText(wxWindow& dialog, int id) {
    auto* choice = wxDynamicCast(dialog.FindWindow(id), wxChoice);
    // The placeholder text turns a missing control into a failed comparison that can be read in
    // the test output.
    return choice ? choice->GetStringSelection() : wxString("(none)");
}

wxCheckBox* BoxOf(wxWindow& dialog, int id) {
    auto* box = wxDynamicCast(dialog.FindWindow(id), wxCheckBox);
    EXPECT_NE(box, nullptr) << id;
    return box;
}

// A press inside a swatch, as the mouse gives it.
void PressOn(wxWindow* swatch) {
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetEventObject(swatch);
    swatch->ProcessWindowEvent(press);
}

class SetupDialogsGui : public ::testing::Test {
protected:
    // The settings are shared by the whole process and the tests write to them directly, so they
    // are initialised again on both sides of each test.
    void SetUp() override { InitDunxSettings(); }
    void TearDown() override { InitDunxSettings(); }
};

}  // namespace

TEST_F(SetupDialogsGui, MeasurementSetupRefusesASmallResistorThenHandsOnTheChosenIncrement) {
    RecordingMessages messages;
    // The setting holds steps per octave, while the dialog works with a list index: 48 shows as
    // "1/48 octave".
    GetImpMeasurementSettings()->SwResolution = 48;
    CAnalysisSetup dialog(nullptr);
    bool openAfterRefusal = false;
    // RunModal runs the lambda while the dialog is modal and returns the code the dialog ended
    // with. The first OK is refused, so the same lambda can go on to correct the field and press
    // OK again.
    const int result = RunModal(dialog, [&] {
        EXPECT_EQ(ChoiceText(dialog, CAnalysisSetup::IDC_FREQUENCY_INCREMENT), "1/48 octave");
        EXPECT_EQ(ChoiceText(dialog, CAnalysisSetup::IDC_SAMPLE_RATE), "48000");
        EXPECT_EQ(EditOf(dialog, CAnalysisSetup::IDC_INTEGRATION_TIME)->GetValue(), "200");
        EditOf(dialog, CAnalysisSetup::IDC_REFERENCE_RESISTOR)->SetValue("0.05");
        Click(dialog, wxID_OK);
        // The modal state is noted at once, because after the second OK the dialog has closed and
        // a refusal could no longer be told from an acceptance.
        openAfterRefusal = dialog.IsModal();
        Choose(dialog, CAnalysisSetup::IDC_FREQUENCY_INCREMENT, 0);
        EditOf(dialog, CAnalysisSetup::IDC_REFERENCE_RESISTOR)->SetValue("8");
        Click(dialog, wxID_OK);
    });
    EXPECT_TRUE(openAfterRefusal);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Please enter a number between 0.1 and 100000.");
    ASSERT_EQ(result, wxID_OK);
    // The result carries the chosen list index, 0, and not the steps per octave that it stands
    // for.
    EXPECT_EQ(dialog.Setup().resolutionIndex, 0);
    EXPECT_EQ(dialog.Setup().referenceResistor, 8);
    // The dialog hands its fields on; storing them is the frame's.
    EXPECT_EQ(GetImpMeasurementSettings()->SwResolution, 48);
}

TEST_F(SetupDialogsGui, MeasurementSetupDefaultLeavesTheMuteCheckAlone) {
    // The stored value is 1 while the box is cleared by hand below. If Default read the setting
    // again the box would come back checked, so an unchecked box shows that it was left alone.
    SetMuteGenSwitchOff(1);
    GetImpMeasurementSettings()->ReferenceResistor = 47;
    GetImpMeasurementSettings()->FFTLength = 131072;
    CAnalysisSetup dialog(nullptr);
    BoxOf(dialog, CAnalysisSetup::IDC_MUTE_SWITCH_OFF)->SetValue(false);
    // Default has to replace typed text as well as values loaded from the settings: 7 was typed
    // here, while 47 and 131072 came from the store.
    EditOf(dialog, CAnalysisSetup::IDC_MAX_AVERAGES)->SetValue("7");
    Click(dialog, CAnalysisSetup::IDC_DEFAULT);
    EXPECT_FALSE(BoxOf(dialog, CAnalysisSetup::IDC_MUTE_SWITCH_OFF)->GetValue());
    EXPECT_EQ(EditOf(dialog, CAnalysisSetup::IDC_REFERENCE_RESISTOR)->GetValue(), "100");
    EXPECT_EQ(EditOf(dialog, CAnalysisSetup::IDC_MAX_AVERAGES)->GetValue(), "100");
    EXPECT_EQ(ChoiceText(dialog, CAnalysisSetup::IDC_FFT_SIZE), "32768");
    EXPECT_EQ(ChoiceText(dialog, CAnalysisSetup::IDC_REF_CHANNEL), "Right");
}

TEST_F(SetupDialogsGui, CableCompensationStoresHenryShowsNanohenryAndCancelKeepsAll) {
    RecordingMessages messages;
    {
        // The first dialog lives in its own block, so the reopened one further down has to get its
        // values from the settings.
        CDlgCableComp dialog(nullptr);
        EXPECT_EQ(EditOf(dialog, CDlgCableComp::IDC_CABLE_INDUCTANCE)->GetValue(), "0");
        const int result = RunModal(dialog, [&] {
            // A negative resistance is below the limit of 0, so OK shows the range message and the
            // dialog stays modal.
            EditOf(dialog, CDlgCableComp::IDC_CABLE_RESISTANCE)->SetValue("-1");
            Click(dialog, wxID_OK);
            EXPECT_TRUE(dialog.IsModal());
            EditOf(dialog, CDlgCableComp::IDC_CABLE_RESISTANCE)->SetValue("0.2");
            EditOf(dialog, CDlgCableComp::IDC_CABLE_INDUCTANCE)->SetValue("250");
            BoxOf(dialog, CDlgCableComp::IDC_CABLE_SUBTRACT)->SetValue(true);
            Click(dialog, wxID_OK);
        });
        ASSERT_EQ(result, wxID_OK);
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Please enter a number between 0 and 1e+07.");
    // The field is in nanohenry and the setting in henry: 250 x 1e-9 = 2.5e-7. Reopening converts
    // the other way and shows "250" again.
    EXPECT_DOUBLE_EQ(GetCableCompSettings()->CableL, 2.5e-7);
    EXPECT_DOUBLE_EQ(GetCableCompSettings()->CableR, 0.2);
    EXPECT_TRUE(IsCableCompEnabled());

    CDlgCableComp reopened(nullptr);
    const int result = RunModal(reopened, [&] {
        EXPECT_EQ(EditOf(reopened, CDlgCableComp::IDC_CABLE_INDUCTANCE)->GetValue(), "250");
        EXPECT_TRUE(BoxOf(reopened, CDlgCableComp::IDC_CABLE_SUBTRACT)->GetValue());
        // Both a number and the check box are changed before Cancel, so a partial store of either
        // would show in the checks that follow.
        EditOf(reopened, CDlgCableComp::IDC_CABLE_INDUCTANCE)->SetValue("999");
        BoxOf(reopened, CDlgCableComp::IDC_CABLE_SUBTRACT)->SetValue(false);
        Click(reopened, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_DOUBLE_EQ(GetCableCompSettings()->CableL, 2.5e-7);
    EXPECT_TRUE(IsCableCompEnabled());
}

TEST_F(SetupDialogsGui, ColorDialogInBlackAndWhiteEditsOnlyThatSetAndDefaultsToWhite) {
    // This is a copy of the whole structure, not a reference. The byte comparison at the end would
    // otherwise compare the live set with itself.
    const GraphColors normal = *GetGraphColors();
    {  // a swatch takes the chosen colour; Cancel stores nothing
        CColorDlg dialog(nullptr, true);
        ColorRef offered = 0;
        // PickColor stands in for the colour chooser: it receives the swatch's present colour,
        // writes the chosen one through the pointer, and returns true to say that a choice was
        // made. Without it a press would need a user to answer.
        dialog.PickColor = [&](ColorRef initial, ColorRef* chosen) {
            offered = initial;
            *chosen = Rgb(1, 2, 3);
            return true;
        };
        PressOn(dialog.Swatch(0));
        EXPECT_EQ(offered, Rgb(255, 255, 255));  // the black-and-white background
        EXPECT_EQ(dialog.Swatch(0)->GetColor(), Rgb(1, 2, 3));
        // The swatch already shows the new colour, so Cancel must drop an edit that is visible in
        // the dialog while the stored set stays white.
        EXPECT_EQ(RunModal(dialog, [&] { Click(dialog, wxID_CANCEL); }), wxID_CANCEL);
        EXPECT_EQ(GetBwGraphColors()->graphBkg, Rgb(255, 255, 255));
    }
    {  // OK stores the swatch and the dotted grid
        CColorDlg dialog(nullptr, true);
        dialog.PickColor = [](ColorRef, ColorRef* chosen) {
            *chosen = Rgb(9, 8, 7);
            return true;
        };
        PressOn(dialog.Swatch(7));  // "SubGridColor"
        dialog.DottedBox()->SetValue(true);
        EXPECT_EQ(RunModal(dialog, [&] { Click(dialog, wxID_OK); }), wxID_OK);
        EXPECT_EQ(GetBwGraphColors()->subGrid, Rgb(9, 8, 7));
        // The dotted box is stored as grid style 2, and the solid grid after Default reads back as
        // 0.
        EXPECT_EQ(GetGridStyle(), 2);
    }
    {  // Default shows the black-and-white defaults and makes the grid solid, even on Cancel
        CColorDlg dialog(nullptr, true);
        EXPECT_TRUE(dialog.DottedBox()->GetValue());
        EXPECT_EQ(dialog.Swatch(7)->GetColor(), Rgb(9, 8, 7));
        // Default treats its two parts differently. The colours change in the swatches alone and
        // still need OK, while the grid style takes effect at once. That is why, after Cancel, the
        // style is 0 but the stored sub-grid colour is still 9, 8, 7.
        Click(dialog, CColorDlg::IDC_DEFAULT_COLORS);
        EXPECT_EQ(dialog.Swatch(0)->GetColor(), Rgb(255, 255, 255));
        EXPECT_EQ(dialog.Swatch(7)->GetColor(), Rgb(160, 160, 160));
        EXPECT_FALSE(dialog.DottedBox()->GetValue());
        EXPECT_EQ(RunModal(dialog, [&] { Click(dialog, wxID_CANCEL); }), wxID_CANCEL);
        EXPECT_EQ(GetGridStyle(), 0);
        EXPECT_EQ(GetBwGraphColors()->subGrid, Rgb(9, 8, 7));
    }
    EXPECT_EQ(std::memcmp(GetGraphColors(), &normal, sizeof normal), 0);
}

namespace {

// PATH pointed at one folder for the test's time.
class PathOnly {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid once the environment changes.
    explicit PathOnly(const std::filesystem::path& folder) : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        setenv("PATH", folder.c_str(), 1);
    }
    ~PathOnly() { setenv("PATH", saved_.c_str(), 1); }

private:
    std::string saved_;
};

// A stand-in program that writes its arguments beside itself and ends. The file appears
// whole (written aside, then renamed), so that a test that waits for it never reads it empty.
void FakeProgram(const std::filesystem::path& path) {
    // mv is called by its full path because PATH then names just the test's folder, while echo is
    // built into the shell. $0 is the script's own path, so xterm leaves its arguments in
    // xterm.ran.
    WriteWholeFile(path, "#!/bin/sh\necho \"$@\" > \"$0.part\" && /bin/mv \"$0.part\" \"$0.ran\"\n");
    // A newly written file is not executable by default, and the program could not be started
    // without this permission.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

}  // namespace

TEST_F(SetupDialogsGui, ControlPanelStartsTheSoundSettingsOrSaysWhyNot) {
    RecordingMessages messages;
    OneServerMachine machine("server");
    TempFolder bin;
    CDunxDevicesDlg dialog(nullptr, machine);
    // The lists are filled in the background, so the test waits for them before it reads the
    // driver or presses a button.
    ASSERT_TRUE(WaitForDeviceLists(dialog));
    ASSERT_EQ(dialog.Model().Driver(), 0);
    EXPECT_EQ(wxDynamicCast(dialog.FindWindow(CDunxDevicesDlg::kDriver), wxChoice)->GetString(0),
              "ALSA - sound card devices");

    {  // nothing installed: the message
        // The folder is still empty, so a search along PATH finds neither a mixer nor a terminal.
        PathOnly path(bin.Path());
        Click(dialog, CDunxDevicesDlg::kControlPanel);
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], kNoSoundSettingsMessage);

    {  // the console mixer in a terminal, started with its fixed arguments
        FakeProgram(bin / "alsamixer");
        FakeProgram(bin / "xterm");
        PathOnly path(bin.Path());
        Click(dialog, CDunxDevicesDlg::kControlPanel);
        // The terminal is a separate process that runs on after the click returns, so the test
        // waits up to ten seconds for its output file. The wait stays inside the block, while PATH
        // still names the folder.
        EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(bin / "xterm.ran"); }, 10000));
    }
    EXPECT_EQ(ReadWholeFile(bin / "xterm.ran"), "-e alsamixer\n");
    // The count is still the one message from the first press, so a successful start says nothing
    // to the user.
    EXPECT_EQ(messages.shown.size(), 1u);

    // On the sound server its own panel, and its error when that fails. The panel is opened
    // on the worker, after the server's lists were asked for.
    Choose(dialog, CDunxDevicesDlg::kDriver, 1);
    Click(dialog, CDunxDevicesDlg::kControlPanel);
    // The click returns before the panel has been tried, so the error message is what marks the
    // end of the work.
    ASSERT_TRUE(WaitUntil([&] { return messages.shown.size() >= 2; }, 10000));
    EXPECT_FALSE(dialog.Looking());
    // The machine numbers its servers from 0, while the driver list has the sound card at 0 and
    // this server at 1.
    EXPECT_EQ(machine.panels, std::vector<int>{0});
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1], "Error opening control panel for server.");
}

TEST_F(SetupDialogsGui, DevicesOkKeepsTheStoredServerThatIsNotRunning) {
    OneServerMachine machine("server");
    // The reference points into the shared settings, so the checks after the dialog read what OK
    // stored and not a copy.
    ImpDeviceSettings& d = *GetImpDeviceSettings();
    d.DeviceDriverType = 2;
    d.AsioDeviceNum = 1;
    // The machine lists one server, named "server", so this name matches nothing that is running.
    // The dialog must add it as a choice of its own or OK would replace it.
    d.AsioDeviceName = "studio";
    d.AsioInpOffset = 2;
    CDunxDevicesDlg dialog(nullptr, machine);
    const int result = RunModal(dialog, [&] {
        ASSERT_TRUE(WaitForDeviceLists(dialog));
        EXPECT_EQ(ChoiceText(dialog, CDunxDevicesDlg::kDriver), "studio (not running)");
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(d.DeviceDriverType, 2);
    EXPECT_EQ(d.AsioDeviceNum, 1);
    EXPECT_EQ(d.AsioDeviceName, "studio");
    EXPECT_EQ(d.AsioInpOffset, 2);
    // The engine reports 1 where the stored driver type is 2, so the two numbers must not be used
    // for each other.
    EXPECT_EQ(SoundGetDriverType(), 1);
    // The engine's driver type is not part of the stored settings, so it is put back by hand for
    // the tests that follow.
    SoundSetDriverType(0);
}

TEST_F(SetupDialogsGui, DevicesShowAtOnceWhileTheMachineIsAskedAndFillWhenItAnswers) {
    ImpDeviceSettings& d = *GetImpDeviceSettings();
    d.DeviceDriverType = 1;
    d.AsioDeviceName = "slow server";
    SlowListingMachine machine;
    bool shownBeforeTheAnswer = false;
    const auto choice = [](wxWindow& dialog, int id) { return wxDynamicCast(dialog.FindWindow(id), wxChoice); };
    // The text is compared as UTF-8 because the expected "Looking" entry ends in an ellipsis
    // character.
    const auto first = [&](wxWindow& dialog, int id) { return choice(dialog, id)->GetString(0).utf8_string(); };
    // On a timer, which wakes the dialog's loop whether or not the toolkit has events for it.
    WhenModalLoopRuns<CDunxDevicesDlg> inside([&](CDunxDevicesDlg& dialog) {
        // Both halves are needed: the dialog must be on screen, and the machine must not have
        // answered yet. The value is taken before Release, after which it would prove nothing.
        shownBeforeTheAnswer = !machine.answered && dialog.IsShown();
        EXPECT_EQ(ChoiceText(dialog, CDunxDevicesDlg::kDriver), "slow server");
        EXPECT_EQ(first(dialog, CDunxDevicesDlg::kInputDevice), "Looking\u2026");
        EXPECT_EQ(first(dialog, CDunxDevicesDlg::kOutputDevice), "Looking\u2026");
        for (int id : {CDunxDevicesDlg::kDriver, CDunxDevicesDlg::kInputDevice, CDunxDevicesDlg::kOutputDevice,
                       CDunxDevicesDlg::kControlPanel})
            EXPECT_FALSE(dialog.FindWindow(id)->IsEnabled()) << id;
        // Up to here the listing is held back, so the disabled controls and "Looking" entries
        // could be checked without a race. Release lets the answer through, and the wait below
        // sees it arrive.
        machine.Release();
        ASSERT_TRUE(WaitUntil([&] { return first(dialog, CDunxDevicesDlg::kInputDevice) == "1 / 2"; }, 10000));
        for (int id : {CDunxDevicesDlg::kDriver, CDunxDevicesDlg::kInputDevice, CDunxDevicesDlg::kOutputDevice,
                       CDunxDevicesDlg::kControlPanel})
            EXPECT_TRUE(dialog.FindWindow(id)->IsEnabled()) << id;
        // The two entries are the sound card and the one server. The stored server is found by its
        // name and is not added a second time.
        EXPECT_EQ(choice(dialog, CDunxDevicesDlg::kDriver)->GetCount(), 2u);
        EXPECT_EQ(ChoiceText(dialog, CDunxDevicesDlg::kDriver), "slow server");
        EXPECT_EQ(first(dialog, CDunxDevicesDlg::kOutputDevice), "1 / 2");
    });
    {
        CDunxDevicesDlg dialog(nullptr, machine);
        dialog.ShowModal();
    }
    // The expectations inside the callback count for nothing if it did not run, so that is checked
    // on its own.
    EXPECT_TRUE(inside.Ran());
    EXPECT_TRUE(shownBeforeTheAnswer) << "the dialog waited for the machine before it showed";
}

TEST_F(SetupDialogsGui, DevicesOkBeforeTheMachineAnswersKeepsTheStoredDevicesAndTakesTheFormat) {
    // Each stored choice differs from what the machine's answer would select, so that a
    // choice taken from lists filled meanwhile shows.
    struct Case {
        // In both rows the server number is the driver type less one: type 0 goes with -1, and
        // type 3 with 2. The second row stores its server at type 3, although the machine would
        // list it at 1.
        const char* name;
        int driverType;
        const char* server;
        int asioDevice, inputOffset, outputOffset, waveInput, waveOutput;
    };
    const Case cases[] = {
        {"sound card devices", 0, "", -1, 0, 0, 1, 2},
        {"server at a place the list no longer gives it", 3, "slow server", 2, 4, 6, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case changed the format and devices, so each case starts from freshly
        // initialised settings.
        InitDunxSettings();
        ImpDeviceSettings& d = *GetImpDeviceSettings();
        d.DeviceDriverType = c.driverType;
        d.AsioDeviceName = c.server;
        d.AsioDeviceNum = c.asioDevice;
        d.AsioInpOffset = c.inputOffset;
        d.AsioOutOffset = c.outputOffset;
        d.WDMInpDeviceNum = c.waveInput;
        d.WDMOutDeviceNum = c.waveOutput;
        d.WDMSampleFormat = 2;
        // The engine starts from 0 so that the later check can show that the stored type 3 was not
        // passed on to it.
        SoundSetDriverType(0);
        SlowListingMachine machine;
        {
            CDunxDevicesDlg dialog(nullptr, machine);
            const int result = RunModal(dialog, [&] {
                EXPECT_TRUE(dialog.Looking());
                // The list index is not what is stored: entry 3 becomes format 5, in both the
                // device and the generator settings. The stored 2 set above makes the change
                // visible.
                Choose(dialog, CDunxDevicesDlg::kWaveFormat, 3);  // float
                Click(dialog, wxID_OK);
            });
            EXPECT_EQ(result, wxID_OK);
        }
        // Nor did the dialog's end wait for it.
        EXPECT_FALSE(machine.answered) << "the dialog waited for the machine";
        EXPECT_EQ(d.DeviceDriverType, c.driverType);
        EXPECT_EQ(d.AsioDeviceName, c.server);
        EXPECT_EQ(d.AsioDeviceNum, c.asioDevice);
        EXPECT_EQ(d.AsioInpOffset, c.inputOffset);
        EXPECT_EQ(d.AsioOutOffset, c.outputOffset);
        EXPECT_EQ(d.WDMInpDeviceNum, c.waveInput);
        EXPECT_EQ(d.WDMOutDeviceNum, c.waveOutput);
        EXPECT_EQ(d.WDMSampleFormat, 5);
        EXPECT_EQ(GetImpGeneratorSettings()->sampleFormat, 5);
        EXPECT_EQ(SoundGetDriverType(), 0) << "the engine was handed a choice";
        // The question still running uses the machine: it must end before the machine goes.
        machine.Release();
        // The wait keeps the machine alive until the worker count reaches zero. The machine is a
        // local of this loop pass and would otherwise be destroyed while a worker still uses it.
        EXPECT_TRUE(WaitUntil([] { return DeviceListFill::RunningWorkers() == 0; }, 10000));
    }
}

namespace {

// The one-server machine whose server, once listed, keeps its channels waiting until the test
// releases it (at most 2 s), as a server that stopped after the list was made.
class SlowProbeMachine : public OneServerMachine {
public:
    SlowProbeMachine() : OneServerMachine("slow server") {}
    // The predicate makes a probe after Release go straight through and ignores spurious wake-ups.
    // The result of the wait is not looked at, so after two seconds the probe answers anyway and a
    // failing test cannot hang the worker.
    SoundDeviceInfo ProbeDriver(int driver) override {
        std::unique_lock<std::mutex> lock(mutex_);
        released_.wait_for(lock, std::chrono::seconds(2), [this] { return release_; });
        return OneServerMachine::ProbeDriver(driver);
    }
    // The flag is set under the lock that the waiting probe tests it with, so the wake-up cannot
    // be missed. It is not cleared again, which is why the last part of the test gets its answer
    // at once.
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        release_ = true;
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
};

}  // namespace

TEST_F(SetupDialogsGui, DevicesOfAChosenDriverLookThenFillAndTheLatestChoiceWins) {
    SlowProbeMachine machine;
    CDunxDevicesDlg dialog(nullptr, machine);
    ASSERT_TRUE(WaitForDeviceLists(dialog));  // the sound card devices, asked of nothing slow
    const auto first = [&](int id) {
        return wxDynamicCast(dialog.FindWindow(id), wxChoice)->GetString(0).utf8_string();
    };
    ASSERT_EQ(first(CDunxDevicesDlg::kInputDevice), "default");

    // The server's channels are asked for on the worker: the dialog answers meanwhile.
    Choose(dialog, CDunxDevicesDlg::kDriver, 1);
    // The probe is held back, so this state lasts until Release. The driver list stays enabled so
    // that another driver can be chosen in the meantime, while the device lists have nothing to
    // offer yet.
    EXPECT_TRUE(dialog.Looking());
    EXPECT_EQ(first(CDunxDevicesDlg::kInputDevice), "Looking\u2026");
    EXPECT_FALSE(dialog.FindWindow(CDunxDevicesDlg::kInputDevice)->IsEnabled());
    EXPECT_TRUE(dialog.FindWindow(CDunxDevicesDlg::kDriver)->IsEnabled());

    // Back to the sound card before the server answered: its late answer is not shown.
    Choose(dialog, CDunxDevicesDlg::kDriver, 0);
    // The server's answer is let out after the sound card was chosen again, which makes it the
    // late one.
    machine.Release();
    ASSERT_TRUE(WaitForDeviceLists(dialog));
    // The lists may be ready before the abandoned probe has finished. The worker must end first,
    // and then the idle wait lets events it queued be handled. Checking sooner could pass just
    // because the late answer had not arrived.
    ASSERT_TRUE(WaitUntil([] { return DeviceListFill::RunningWorkers() == 0; }, 10000));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(ChoiceText(dialog, CDunxDevicesDlg::kDriver), "ALSA - sound card devices");
    EXPECT_EQ(first(CDunxDevicesDlg::kInputDevice), "default");
    EXPECT_EQ(first(CDunxDevicesDlg::kOutputDevice), "default");
    EXPECT_TRUE(dialog.FindWindow(CDunxDevicesDlg::kWaveFormat)->IsEnabled());

    // The server again, answered at once now: its channel pairs.
    Choose(dialog, CDunxDevicesDlg::kDriver, 1);
    ASSERT_TRUE(WaitForDeviceLists(dialog));
    EXPECT_EQ(first(CDunxDevicesDlg::kInputDevice), "1 / 2");
    // The wave format belongs to the sound card, so it is enabled there and disabled once a server
    // is chosen.
    EXPECT_FALSE(dialog.FindWindow(CDunxDevicesDlg::kWaveFormat)->IsEnabled());
}

namespace {

// The device has static storage because the audio layer keeps a pointer to it. SetUp resets it, so
// one test's audio state does not reach the next.
LoopbackPcm loopback;

// Dunx's main frame over its document template, as the program builds it, on the in-process
// loopback device.
class DunxFrameSetupGui : public ::testing::Test {
protected:
    void SetUp() override {
        InitDunxSettings();
        // Buffers and the loopback backend are in place before the frame is built, so nothing the
        // frame starts can reach a real sound device.
        ASSERT_TRUE(AllocGlobalBuffers());
        loopback.Reset();
        WdmSetBackend(&loopback);
        ::SoundSetDriverType(0);
        InstallWxSoundMessageForwarder(true);
        manager_ = new CSingleDocManager;
        manager_->SetMaxDocsOpen(1);
        new wxDocTemplate(manager_, "Impedance Files (*.zcv)", "*.zcv", "", "zcv", "Dunx.Document", "Dunx.View",
                          CLASSINFO(CDunxDoc), CLASSINFO(CDunxView));
        frame_ = new CMainFrame(manager_, nullptr);
        wxTheApp->SetTopWindow(frame_);
        frame_->Show();
        ASSERT_NE(manager_->CreateDocument(wxString(), wxDOC_NEW), nullptr);
    }
    void TearDown() override {
        // Audio is stopped before any window goes, because the level monitor is started with the
        // frame as its receiver.
        dunx::SoundCloseOutputIfOpen();
        dunx::SoundCloseInputIfOpen();
        // Clearing the modified mark keeps the forced close below from asking whether to save.
        if (CDunxDoc* doc = wxDynamicCast(manager_->GetCurrentDocument(), CDunxDoc))
            doc->Modify(false);
        // As the program closes: the documents and views first, then the frame, which hands
        // its last events to the manager, and the manager last.
        manager_->Clear(true);
        frame_->Destroy();
        wxTheApp->SetTopWindow(nullptr);
        // Destroy on a frame only schedules its deletion, which happens when the event loop is
        // idle. Without this wait the manager would be deleted while the frame still refers to it.
        WaitUntilIdle();
        delete manager_;
        InstallWxSoundMessageForwarder(false);
        WdmSetBackend(nullptr);
        InitDunxSettings();
        // This comes after InitDunxSettings so that the buffer size is worked out from the
        // restored sample rate and not from the one a test chose.
        SetBufferSizeForRate(GetImpMeasurementSettings()->SampleRate);  // undoes a changed rate
    }
    // The event goes through the frame's handlers as a menu choice would and is handled before
    // this returns. A command that opens a modal dialog therefore blocks here until the dialog
    // ends.
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame_);
        frame_->ProcessWindowEvent(event);
    }
    // The event is returned after the handlers have written their answer into it, so the caller
    // can read the enabled and checked states without a menu being drawn.
    wxUpdateUIEvent Update(int id) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(frame_);
        frame_->ProcessWindowEvent(event);
        return event;
    }
    // GetSetEnabled tells whether a handler gave an answer at all. Without it a command that
    // nobody handles would count as enabled, since there was nothing to switch it off.
    bool Enabled(int id) {
        const wxUpdateUIEvent event = Update(id);
        return event.GetSetEnabled() && event.GetEnabled();
    }

    CSingleDocManager* manager_ = nullptr;
    CMainFrame* frame_ = nullptr;
};

}  // namespace

TEST_F(DunxFrameSetupGui, SetupAndAnalysesAreClosedWhileInputOrOutputIsOpen) {
    const int ids[] = {ID_MEASUREMENT_SETUP,  ID_CABLE_COMPENSATION, ID_ANALYZE_CLOSED_BOX,
                       ID_ANALYZE_ADDED_MASS, ID_ANALYZE_FIXED_MASS, ID_ANALYZE_RLC,
                       CMainFrame::ID_AUDIO_DEVICES, CMainFrame::ID_CALIBRATE};
    // The state text goes into the failure message, because the same ids are checked five times
    // and an id alone would not tell which step failed.
    auto expectAll = [&](bool enabled, const char* state) {
        for (int id : ids)
            EXPECT_EQ(Enabled(id), enabled) << id << " " << state;
    };
    expectAll(true, "closed");

    // The samples are zeros, as just the open output matters here. The vector outlives the
    // playback, which is closed before the test ends.
    std::vector<float> loop(4096, 0.0f);
    ASSERT_EQ(dunx::SoundPlayLoop(2, 2, loop.data(), int(loop.size()), 48000), 1);
    expectAll(false, "output open");
    dunx::SoundCloseOutputIfOpen();
    expectAll(true, "output closed again");

    // Output is closed again before input opens, so each of the two is shown to disable the
    // commands on its own.
    ASSERT_EQ(dunx::SoundStartLevelMonitor(2, 48000, frame_), 1);
    expectAll(false, "input open");
    dunx::SoundCloseInputIfOpen();
    expectAll(true, "input closed again");

    EXPECT_FALSE(Update(ID_CABLE_COMPENSATION).GetChecked());
    // The check mark is read from the setting at each update, so changing the setting is enough
    // and no command has to run.
    GetCableCompSettings()->enabled = 1;
    EXPECT_TRUE(Update(ID_CABLE_COMPENSATION).GetChecked());
}

TEST_F(DunxFrameSetupGui, CommandsSitInTheSetupMenuAndTheToolBarInOrder) {
    wxMenuBar* bar = frame_->GetMenuBar();
    const int setup = bar->FindMenu("Setup");
    ASSERT_NE(setup, wxNOT_FOUND);
    for (int id : {int(ID_MEASUREMENT_SETUP), int(ID_CABLE_COMPENSATION), int(ID_COLORS_AND_GRID)})
        EXPECT_NE(bar->GetMenu(std::size_t(setup))->FindItem(id), nullptr) << id;
    // The update handler sets a check mark on this item, which needs a menu item of the checkable
    // kind.
    EXPECT_TRUE(bar->FindItem(ID_CABLE_COMPENSATION)->IsCheckable());

    wxToolBarBase* tools = frame_->GetToolBar();
    const int calibrate = tools->GetToolPos(CMainFrame::ID_CALIBRATE);
    const int cable = tools->GetToolPos(ID_CABLE_COMPENSATION);
    const int measurement = tools->GetToolPos(ID_MEASUREMENT_SETUP);
    const int rlc = tools->GetToolPos(ID_ANALYZE_RLC);
    EXPECT_LT(calibrate, cable);
    EXPECT_LT(cable, measurement);
    EXPECT_LT(measurement, rlc);
    // The separator takes up a tool position of its own, so Measurement Setup stands at least two
    // places after cable compensation.
    EXPECT_TRUE(tools->GetToolByPos(cable + 1)->IsSeparator());  // groups: calibration, set-up
}

TEST_F(DunxFrameSetupGui, MeasurementCommandStoresTheFieldsAndRefillsTheBar) {
    // This starts at 0, and the mute switch at 1, so that the opposite values found afterwards
    // must come from the command.
    GetImpMeasurementSettings()->ExtraSkip = 0;
    SetMuteGenSwitchOff(1);
    // The first function opens the dialog and blocks in it, while the second acts on the dialog
    // from inside its loop. The returned flag shows that the dialog did appear and was driven.
    const bool ran = InNextModal<CAnalysisSetup>([&] { Command(ID_MEASUREMENT_SETUP); }, [](CAnalysisSetup& d) {
        Choose(d, CAnalysisSetup::IDC_SAMPLE_RATE, 8);  // 96000
        Choose(d, CAnalysisSetup::IDC_FREQUENCY_INCREMENT, 1);
        EditOf(d, CAnalysisSetup::IDC_HIGH_CUTOFF)->SetValue("5000");
        EditOf(d, CAnalysisSetup::IDC_TRANSIENT_TIME)->SetValue("40");
        BoxOf(d, CAnalysisSetup::IDC_MUTE_SWITCH_OFF)->SetValue(false);
        Click(d, wxID_OK);
    });
    ASSERT_TRUE(ran);
    const ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    EXPECT_EQ(s.SampleRate, 96000);
    EXPECT_EQ(s.SwResolution, 48);
    EXPECT_FLOAT_EQ(s.HighCutOffHz, 5000);
    // The dialog takes milliseconds and the setting holds seconds: 40 becomes 0.04.
    EXPECT_FLOAT_EQ(s.TransitTime, 0.04f);
    EXPECT_EQ(s.ExtraSkip, 1);
    EXPECT_EQ(GetMuteGenSwitchOff(), 0);
    EXPECT_EQ(WdmGetBufferCount(), 6);  // the device blocks follow the new rate
    // The bar on the main frame is a second view of the same cut-off. It must be refilled after
    // OK, or it would go on showing the old stop frequency.
    EXPECT_EQ(EditOf(*frame_, ID_STOP_FREQUENCY)->GetValue(), "5000");

    // Cancel stores nothing.
    ASSERT_TRUE(InNextModal<CAnalysisSetup>([&] { Command(ID_MEASUREMENT_SETUP); }, [](CAnalysisSetup& d) {
        EditOf(d, CAnalysisSetup::IDC_HIGH_CUTOFF)->SetValue("8000");
        Click(d, wxID_CANCEL);
    }));
    // The reference still points at the live settings, so finding 5000 shows that the cancelled
    // 8000 was not stored.
    EXPECT_FLOAT_EQ(s.HighCutOffHz, 5000);
}

TEST_F(DunxFrameSetupGui, ColorsCommandHandsTheEditedSetToTheGraphs) {
    // This flag decides which colour set the command edits; the white background seen inside the
    // dialog confirms that it was the black-and-white one.
    SetIsBwBkgColor(1);
    const bool ran = InNextModal<CColorDlg>([&] { Command(ID_COLORS_AND_GRID); }, [](CColorDlg& d) {
        EXPECT_EQ(d.Swatch(0)->GetColor(), Rgb(255, 255, 255));  // the black-and-white set
        d.PickColor = [](ColorRef, ColorRef* chosen) {
            *chosen = Rgb(250, 240, 200);
            return true;
        };
        PressOn(d.Swatch(0));
        Click(d, wxID_OK);
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(GetBwGraphColors()->graphBkg, Rgb(250, 240, 200));
    // The view took the set over into the colours the graph draws with.
    EXPECT_EQ(::GetBwGraphColors()->graphBkg, Rgb(250, 240, 200));
    // Editing the set must not switch the graph's mode, so the flag is checked to be as it was.
    EXPECT_EQ(GetIsBwBkgColor(), 1);
}

// Start with pink pseudo-noise and cut-offs that leave its grid no band at the rate: refused
// with the band in the message before the document is renamed or marked, and nothing opens,
// as the stepped sine refuses its range.
TEST_F(DunxFrameSetupGui, PinkNoiseStartRefusesCutOffsWithoutABandAndKeepsTheDocument) {
    CDunxDoc* doc = wxDynamicCast(manager_->GetCurrentDocument(), CDunxDoc);
    ASSERT_NE(doc, nullptr);
    // A title of its own makes an unwanted rename visible, and the cleared mark below does the
    // same for an unwanted modification.
    doc->SetTitle("kept");
    doc->Modify(false);
    ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    s.SampleRate = 48000;
    s.FFTLength = 32768;
    // Both cut-offs lie above half the sample rate, 48000 / 2 = 24000 Hz, so no band can fall
    // between them.
    s.LowCutOffHz = 50000;
    s.HighCutOffHz = 100000;
    GetImpGeneratorSettings()->GeneratorType = 4;
    RecordingMessages messages;
    Command(CMainFrame::ID_RECORD_START);
    ASSERT_EQ(messages.shown.size(), 1u);
    // The message names the usable range. Its lower end equals two FFT bins: 2 x 48000 / 32768 =
    // 2.93 Hz.
    EXPECT_NE(messages.shown[0].find("2.93 - 21769 Hz"), std::string::npos) << messages.shown[0];
    EXPECT_EQ(doc->GetTitle(), "kept");
    EXPECT_FALSE(doc->IsModified());
    // Input and output are checked separately, since a start that was refused halfway could leave
    // one of them open.
    EXPECT_FALSE(dunx::SoundIsInputOpen());
    EXPECT_FALSE(dunx::SoundIsOutputOpen());
}

}  // namespace dunx
