// "Distortion Limited Levels" as a user meets it: opened from the main frame's command while
// idle, a run recorded through the run driver with the bursts looped back through a cubic
// law, the levels scaled up by 3 dB, saved, opened again, exported and described, and the
// overlay and setup dialogs acting on the graph.
#include "audio/SoundMessagesWx.h"
#include "ir/ProgramStartup.h"
#include "platform/SettingsStore.h"
#include "tarvi/DistLimitDlg.h"
#include "tarvi/DistLimitOvr.h"
#include "tarvi/DistLimitPar.h"
#include "tarvi/DistLimitView.h"
#include "tarvi/ScaleMaxSpl.h"
#include "steppedsine/TarviEngine.h"
#include "tarvi/TarviMainFrame.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageSweepRecords.h"
#include "steppedsine/DistLimitExpectations.h"
#include "GraphDialogChecks.h"
#include "support/GuiWait.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <cmath>
#include <filesystem>

using namespace tarvi;

namespace {

// The run's result, the overlays, the settings and the running flag are globals that outlive a
// dialog, so each test starts by putting them into a known state. The tests then drive the dialogs
// through the same commands and events that the controls send.
class DistLimitDlgGui : public ::testing::Test {
protected:
    void SetUp() override {
        InitAllTarviSettings();
        // The recording test writes into the global capture buffers, so nothing can go on without
        // them.
        ASSERT_EQ(AllocGlobalBuffers(), 1);
        MeasurementRunning = 0;
        GetSplDistLimitOverlays().clear();
        SplDistLimitData& r = GetSplDistLimitData();
        // Assigning a default-constructed record drops the points of an earlier test. The path set
        // next supplies the name in the dialog title and the name an overlay takes from this
        // record.
        r = SplDistLimitData();
        r.path = "/tmp/previous.spm";
        tarvi::DeviceSettings& d = *tarvi::GetDeviceSettings();
        // 1000 mV full scale with unity gains makes a captured sample of 1.0 equal to 1 V, which
        // the expected sound levels below rely on.
        d.LineInFSmV = 1000;
        d.ExtLeftGain = d.ExtRightGain = 1;
    }
    // A test that stops halfway through a run would otherwise leave the flag set for whatever runs
    // next.
    void TearDown() override { MeasurementRunning = 0; }
    static wxTextCtrl* Edit(wxWindow& dialog, int id) { return wxDynamicCast(dialog.FindWindow(id), wxTextCtrl); }
    static void Command(wxWindow& dialog, int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        dialog.ProcessWindowEvent(event);
    }
};

TEST_F(DistLimitDlgGui, TheFramesCommandOpensTheDialogWhenIdle) {
    CProgramDocManager manager;
    SettingsStore profile;
    auto* frame = new CMainFrame(&manager, &profile);
    // Declared after the manager and the profile, so it is destroyed before them; the frame holds
    // pointers to both.
    const DestroyedAtScopeEnd frameGone(frame);
    wxMenuItem* item = frame->GetMenuBar()->FindItem(32876);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabel(), "Loudspeaker distortio&n limited SPL");
    // The idle state comes last on purpose: the loop leaves the flag at 0, which the opening below
    // needs.
    for (int running : {1, 0}) {
        MeasurementRunning = running;
        wxUpdateUIEvent event(32876);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        EXPECT_EQ(event.GetEnabled(), running == 0);
    }
    std::string title;
    // Set up before the command is sent, because the modal dialog runs inside ProcessWindowEvent.
    // The title is copied out, as the dialog is gone by the time it is compared.
    WhenModalLoopRuns<CDlgDistLimitInput> look([&](CDlgDistLimitInput& d) { title = d.GetTitle().utf8_string(); });
    wxCommandEvent open(wxEVT_MENU, 32876);
    frame->ProcessWindowEvent(open);
    EXPECT_TRUE(look.Ran());
    EXPECT_EQ(title, "Distortion Limited Levels (previous.spm)");
}

TEST_F(DistLimitDlgGui, RecordScaleSaveOpenExportAndInfo) {
    // A 10 mV/Pa microphone on the left: the graph shows dB SPL.
    tarvi::GetDeviceSettings()->UseMic = 1;
    tarvi::GetDeviceSettings()->MicSens = 10;
    CDlgDistLimitInput dialog(nullptr);
    EXPECT_EQ(dialog.Graph()->LevelTitle(), "Distortion limited SPL (dB)");
    dialog.SetSize(1100, 650);
    dialog.Show();
    Edit(dialog, CDlgDistLimitInput::IDC_START)->ChangeValue("1000");
    Edit(dialog, CDlgDistLimitInput::IDC_STOP)->ChangeValue("2000");
    wxDynamicCast(dialog.FindWindow(CDlgDistLimitInput::IDC_RESOLUTION), wxChoice)->SetSelection(0);  // 1/1 oct.

    // The engine stand-in: each burst comes back through y = x + x³ on the left (the SPL
    // channel) and unchanged on the right (the excitation).
    DistLimitRun& run = dialog.Run();
    const float* burst = nullptr;
    int captured = 0;
    run.startEngine = [&](const float* b, int, int, int count, int) {
        burst = b;
        captured = count;
        return true;
    };
    // Waiting is replaced by nothing, so the run goes as fast as the loop delivers blocks.
    run.wait = [](int) {};
    wxToggleButton* record = dialog.RecordButton();
    // SetValue sends no event, so the press is sent separately, with the button already down as it
    // would be after a click.
    record->SetValue(true);
    wxCommandEvent press(wxEVT_TOGGLEBUTTON, CDlgDistLimitInput::IDC_RECORD);
    press.SetEventObject(record);
    record->GetEventHandler()->ProcessEvent(press);
    EXPECT_EQ(GetSplDistLimitData().path, "untitled.spm");
    int steps = 0;
    // The buffers are filled before the block-ready message, since the handler evaluates what they
    // hold at that moment. The bound of 200 steps keeps a run that never finishes from hanging the
    // test.
    while (MeasurementRunning && steps < 200) {
        for (int i = 0; i < captured; ++i) {
            // The index wraps because a capture may be longer than the burst buffer, in which case
            // the burst repeats. A sample of 0.5 comes back as 0.5 + 0.125 = 0.625 on the left.
            const double x = burst[i % kSweepBufferSamples];
            GetLeftCaptureBuffer()[i] = static_cast<float>(x + x * x * x);
            GetRightCaptureBuffer()[i] = static_cast<float>(x);
        }
        wxThreadEvent ready(wxEVT_SOUND_ENGINE_MESSAGE);
        ready.SetInt(WM_SOUND_BLOCK_READY);
        dialog.ProcessWindowEvent(ready);
        ++steps;
    }
    EXPECT_FALSE(record->GetValue()) << "Record is released when the run ends";
    SplDistLimitData& r = GetSplDistLimitData();
    ASSERT_EQ(r.count, 3);
    const std::vector<float> expected = PredictedDistLimitLevels(CubicLawThd(1), 5, 30, 1, 3);
    // The predicted levels are for the peak, while the record stores the excitation as rms; for a
    // sine the two differ by 3.01 dB.
    const double peakDb = 20 * std::log10(std::sqrt(2.0));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(r.excitation[i] + peakDb, expected[i], 0.01) << r.frequency[i];
        // y = x + x³ at the peak a, in pascals at 10 mV/Pa, re 20 uPa.
        const double a = std::pow(10.0, expected[i] / 20);
        // Cubing a sine of peak a adds 0.75a³ to the fundamental and puts the rest into the third
        // harmonic, so only the fundamental is counted here. For a = 0.5 the peak is 0.59375 V, or
        // 0.4198 V rms; at 0.01 V/Pa that is 41.98 Pa, about 126.4 dB.
        EXPECT_NEAR(r.level[i], 20 * std::log10((a + 0.75 * a * a * a) / std::sqrt(2.0) / 0.01 / 20e-6), 0.01);
    }
    for (int i = 0; i < 5; ++i)
        wxYield();  // the controls paint before the screenshot
    dialog.Graph()->Redraw();
    const std::string readout = dialog.Graph()->Plot().readout;
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the measured figures after it open.
    EXPECT_EQ(readout.rfind("Crsr:3999.9Hz, ", 0), 0u) << readout << " (the 4 kHz bin, with the excitation)";
    EXPECT_TRUE(SaveScreenshot(&dialog, "tarvi-distortion-limited-spl.png", KELVO_BINARY_DIR));

    // Scale level +3 dB, through the dialog; it opens with that value the next time.
    const float before = r.level[1];
    // The callback has to be in place before the command, which does not return until the modal
    // dialog has closed.
    WhenModalLoopRuns<CScaleMaxSPL> scale([](CScaleMaxSPL& s) {
        s.ValueEdit()->ChangeValue("3");
        Click(s, wxID_OK);
    });
    Command(dialog, CDlgDistLimitInput::ID_SCALE_LEVEL);
    ASSERT_TRUE(scale.Ran());
    EXPECT_FLOAT_EQ(r.level[1], before + 3);
    wxString shown;
    // This time OK is not clicked, so the value is only read; had it been applied again, the level
    // would be 6 dB up instead of 3.
    WhenModalLoopRuns<CScaleMaxSPL> again([&](CScaleMaxSPL& s) { shown = s.ValueEdit()->GetValue(); });
    Command(dialog, CDlgDistLimitInput::ID_SCALE_LEVEL);
    EXPECT_EQ(shown, "3");
    EXPECT_FLOAT_EQ(r.level[1], before + 3) << "cancelled";

    // Save, open again, export both ways and show the information.
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string spm = (dir / "kelvo_distlimit_gui.spm").string();
    std::vector<std::string> asked;
    // Takes the place of the file chooser. Exports get a name with their own extension, while
    // saving and opening the record both get the .spm path, so that Open reads back what Save As
    // wrote.
    dialog.AskPath = [&](bool save, const std::string& extension, const std::string& filter, const std::string&) {
        asked.push_back(filter);
        return save && extension != "spm" ? (dir / ("kelvo_distlimit_gui." + extension)).string() : spm;
    };
    Command(dialog, CDlgDistLimitInput::ID_SAVE_AS);
    EXPECT_EQ(dialog.GetTitle(), "Distortion limited levels (kelvo_distlimit_gui.spm)");
    // A copy is needed because r refers to the global record, which Open overwrites.
    const SplDistLimitData saved = r;
    // An empty record makes both commands refuse. It also shows that the three points found after
    // Open came from the file, and that the refused save left that file intact.
    r.count = 0;
    {
        RecordingMessages messages;
        Command(dialog, CDlgDistLimitInput::ID_SAVE_AS);
        Command(dialog, CDlgDistLimitInput::ID_EXPORT_TEXT);
        EXPECT_EQ(messages.shown, (std::vector<std::string>{"Warning: measure some data to be saved!",
                                                           "Warning: measure some data to be saved!"}));
    }
    Command(dialog, CDlgDistLimitInput::ID_OPEN);
    ASSERT_EQ(r.count, 3);
    EXPECT_FLOAT_EQ(r.level[1], saved.level[1]);
    Command(dialog, CDlgDistLimitInput::ID_EXPORT_TEXT);
    Command(dialog, CDlgDistLimitInput::ID_EXPORT_CSV);
    // file_size throws when the file does not exist, so a missing export fails the test as well as
    // an empty one.
    EXPECT_GT(std::filesystem::file_size(dir / "kelvo_distlimit_gui.txt"), 0u);
    EXPECT_GT(std::filesystem::file_size(dir / "kelvo_distlimit_gui.csv"), 0u);
    {
        RecordingMessages messages;
        Command(dialog, CDlgDistLimitInput::ID_INFO);
        ASSERT_EQ(messages.shown.size(), 1u);
    }
    for (const char* name : {"kelvo_distlimit_gui.spm", "kelvo_distlimit_gui.txt", "kelvo_distlimit_gui.csv"})
        std::filesystem::remove(dir / name);
    dialog.Hide();
}

TEST_F(DistLimitDlgGui, OverlaysAndGraphSetup) {
    SplDistLimitData& r = GetSplDistLimitData();
    // Two points are planned before they are stored. The second, at 200 Hz with 95 dB and 3 % THD,
    // is the one under the cursor and supplies the readout checked later.
    r.plannedCount = 2;
    r.StorePoint(0, 100, 90, 2, -10);
    r.StorePoint(1, 200, 95, 3, -5);
    r.cursor = 1;
    CDlgDistLimitInput dialog(nullptr);
    CDistLimitView& graph = *dialog.Graph();
    std::vector<SplDistLimitData>& overlays = GetSplDistLimitOverlays();
    // A fatal failure inside a helper returns only from the helper. The wrapper ends the test too,
    // before the overlays are indexed.
    ASSERT_NO_FATAL_FAILURE(AddThreeOverlaysNamingTheMiddle(graph, overlays));
    EXPECT_EQ(graph.Plot().curves.size(), 2u + 3u) << "level, excitation, three overlays";

    CDistLimitOvr manager(&dialog, &graph);
    EXPECT_EQ(manager.GetTitle(), "Distortion Limit Overlay");
    wxListCtrl* list = manager.List();
    ASSERT_NO_FATAL_FAILURE(DeleteFirstAndLastRows(manager, *list, overlays));
    // Replace works on the selected row. Of the three overlays only the middle one is left, so it
    // is now row 0 and still has colour index 1, while its name changes to that of the current
    // record.
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    manager.RunCommand(COverlayManagerDlg::IDC_REPLACE);
    EXPECT_EQ(overlays[0].name, "previous");
    EXPECT_EQ(overlays[0].colorIndex, 1) << "Replace keeps the colour";

    CDistLimitPar setup(&dialog, &graph);
    EXPECT_EQ(setup.GetTitle(), "Graph Margins ");
    Edit(setup, CDistLimitPar::IDC_FR_HIGH)->ChangeValue("10000");
    wxDynamicCast(setup.FindWindow(CDistLimitPar::IDC_SHOW_EXCITATION), wxCheckBox)->SetValue(false);
    ASSERT_TRUE(setup.Store());
    // Store writes the settings; the graph's plot is checked only after it has been told to apply
    // them.
    graph.ApplySettings();
    EXPECT_FLOAT_EQ(GetDLimitViewSettings()->DLimitViewFrHigh, 10000);
    EXPECT_FALSE(graph.Plot().hasRightAxis);
    // With the excitation switched off, the readout ends after the distortion.
    EXPECT_EQ(graph.Plot().readout, "Crsr:200.0 Hz, 95.00dB, 3.0%THD");
    // The arrow keys reach the graph's cursor, held within the points.
    PressKey(graph, WXK_LEFT, 2);
    EXPECT_EQ(r.cursor, 0);
    // The low limit of 0.5 is refused, and the valid 6000 typed with it must not be stored either:
    // the setting stays at 10000. The defaults then put 5000 in the edit.
    CheckRefusedStoreAndDefaults(setup, [&] { return setup.Store(); }, CDistLimitPar::IDC_DEFAULT,
                                 {{CDistLimitPar::IDC_FR_LOW, "0.5"}, {CDistLimitPar::IDC_FR_HIGH, "6000"}},
                                 GetDLimitViewSettings()->DLimitViewFrHigh, 10000,
                                 {{CDistLimitPar::IDC_FR_HIGH, "5000"}});
}

}  // namespace
