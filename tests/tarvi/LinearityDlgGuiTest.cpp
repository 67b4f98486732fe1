// "Linearity Function" as a user meets it: opened from the frame's command while idle, the
// channel combos that never show one channel twice, the stop label with the amplifier's
// limit, refusals of Record that keep the last result, save, reopen, export and Info, the
// graph's cursor found by the measured excitation, and the overlay and setup dialogs.
#include "ir/ProgramStartup.h"
#include "platform/SettingsStore.h"
#include "tarvi/LinearityDlg.h"
#include "tarvi/LinearityOverlay.h"
#include "tarvi/LinearityView.h"
#include "tarvi/LinearityViewPar.h"
#include "tarvi/TarviMainFrame.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageSweepExports.h"
#include "steppedsine/VoltageSweepRecords.h"
#include "GraphDialogChecks.h"
#include "support/GuiWait.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tarvi;

namespace {

// Checks the linearity dialog from the frame's menu command down to single pixels of its graph,
// without letting a run start. Menu commands, choices and clicks are sent as wx events, file names
// come from a replaced AskPath, and messages are collected by RecordingMessages, so nothing waits
// for a user. Dialogs and tests share one global record, one overlay list and one set of settings;
// the tests change these directly and read the results back from them. The command number below
// serves both to find the menu item and to send its command.
constexpr int kLinearityCommand = 32861;

// Gives a test a known amplifier limit and a record of four points whose response is exactly twice
// the excitation. The global state outlives a test, so it is rebuilt in SetUp rather than cleaned
// up afterwards.
class LinearityDlgGui : public ::testing::Test {
protected:
    void SetUp() override {
        InitAllTarviSettings();
        ASSERT_EQ(AllocGlobalBuffers(), 1);
        MeasurementRunning = 0;
        tarvi::DeviceSettings& d = *tarvi::GetDeviceSettings();
        // Gain and full-scale output together set the limit that the stop label shows and that the
        // refusal of 1.3 V is checked against.
        d.PowerAmpGain = 2;
        d.LineOutFSmV = 1000;  // Vmax = 2000 / 1.4142135 / 1120 = 1.263 V
        GetLinearityOverlays().clear();
        LinearityTarviData& r = GetLinearityTarviData();
        // Assigning a new record drops the points, cursor and path of the test before; AddPoint
        // would otherwise append to them.
        r = LinearityTarviData();
        r.path = "/tmp/previous.vsl";
        r.frequency = 1000;
        // A device of gain 2, driven at excitations that are not round set voltages.
        for (float x : {0.093f, 0.187f, 0.41f, 0.83f})
            r.AddPoint(x, 2 * x);
        r.cursor = 0;
    }
    // The frame test sets the flag to 1 by hand, and the flag is global, so it is cleared here
    // even when a test ends early.
    void TearDown() override { MeasurementRunning = 0; }
    static wxTextCtrl* Edit(wxWindow& dialog, int id) { return wxDynamicCast(dialog.FindWindow(id), wxTextCtrl); }
    static wxChoice* Combo(wxWindow& dialog, int id) { return wxDynamicCast(dialog.FindWindow(id), wxChoice); }
    // SetSelection sends no event, so the dialog's handler would not hear of the change; the event
    // a user's choice causes is therefore built and sent by hand.
    static void Choose(wxWindow& dialog, int id, int item) {
        wxChoice* combo = Combo(dialog, id);
        combo->SetSelection(item);
        wxCommandEvent event(wxEVT_CHOICE, id);
        event.SetEventObject(combo);
        event.SetInt(item);
        combo->GetEventHandler()->ProcessEvent(event);
    }
};

TEST_F(LinearityDlgGui, FrameCommandOpensTheDialogOnlyWhileIdle) {
    // The frame is given pointers to both objects. They are declared before its guard because
    // locals are destroyed in reverse order, which lets them outlive the frame.
    CProgramDocManager manager;
    SettingsStore profile;
    auto* frame = new CMainFrame(&manager, &profile);
    const DestroyedAtScopeEnd frameGone(frame);
    wxMenuBar* bar = frame->GetMenuBar();
    // Fatal, because the next line dereferences the item.
    ASSERT_NE(bar->FindItem(kLinearityCommand), nullptr);
    EXPECT_EQ(bar->FindItem(kLinearityCommand)->GetItemLabel(), "&Linearity function ");
    // Asks the frame's update handler directly whether the command is enabled, so no menu has to
    // be opened.
    auto enabled = [&] {
        wxUpdateUIEvent event(kLinearityCommand);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        return event.GetEnabled();
    };
    MeasurementRunning = 1;
    EXPECT_FALSE(enabled());
    MeasurementRunning = 0;
    EXPECT_TRUE(enabled());
    std::string title, stopLabel;
    // The first function opens the dialog and the second works on it while it is open. Title and
    // label are copied into strings because the dialog is lent to the second function alone and
    // must not be used after it.
    const bool opened = InNextModal<CLinearityDlg>(
        [&] {
            wxCommandEvent open(wxEVT_MENU, kLinearityCommand);
            frame->ProcessWindowEvent(open);
        },
        [&](CLinearityDlg& d) {
            title = d.GetTitle().utf8_string();
            stopLabel = d.FindWindow(CLinearityDlg::IDC_STOP_LABEL)->GetLabel().utf8_string();
            // Relative in dB: the device of gain 2 draws flat at 6 dB over its excitations.
            GetLinearityGraphSettings()->LinearityRelResp = 1;
            GetLinearityGraphSettings()->LinearityLogLog = 0;
            // The settings were changed behind the graph's back, so it has to be told to take them
            // over before the screenshot.
            d.Graph()->ApplySettings();
            // Lets the pending paint events run so that the picture shows the new axes. The
            // argument true makes a nested Yield return quietly instead of asserting.
            for (int i = 0; i < 5; ++i)
                wxTheApp->Yield(true);
            EXPECT_TRUE(SaveScreenshot(&d, "tarvi-linearity.png", KELVO_BINARY_DIR));
        });
    EXPECT_TRUE(opened);
    EXPECT_EQ(title, "Linearity Function (previous.vsl)");
    EXPECT_EQ(stopLabel, "Stop value (V rms)\n  (max<1.263V)");
}

TEST_F(LinearityDlgGui, ChannelCombosNeverShowOneChannelTwice) {
    CLinearityDlg dialog(nullptr);
    EXPECT_EQ(Combo(dialog, CLinearityDlg::IDC_Y_CHANNEL)->GetSelection(), 0);
    EXPECT_EQ(Combo(dialog, CLinearityDlg::IDC_X_CHANNEL)->GetSelection(), 1);
    // Item 0 is Left and item 1 is Right. The cases run in order on one dialog and each starts
    // from the state the last one left: from Y 0 and X 1, choosing 1 for Y must push X to 0.
    struct Case {
        int id, item;
        int y, x;
    } cases[] = {
        {CLinearityDlg::IDC_Y_CHANNEL, 1, 1, 0},
        {CLinearityDlg::IDC_Y_CHANNEL, 0, 0, 1},  // Left as Y: X is Right
        {CLinearityDlg::IDC_X_CHANNEL, 0, 1, 0},
        {CLinearityDlg::IDC_X_CHANNEL, 1, 0, 1},  // Right as X: Y is Left
    };
    for (const Case& c : cases) {
        Choose(dialog, c.id, c.item);
        EXPECT_EQ(Combo(dialog, CLinearityDlg::IDC_Y_CHANNEL)->GetSelection(), c.y) << c.id << " " << c.item;
        EXPECT_EQ(Combo(dialog, CLinearityDlg::IDC_X_CHANNEL)->GetSelection(), c.x) << c.id << " " << c.item;
    }
    // Leaves Y at 1 and X at 0, the reverse of what the dialog opened with, so the stored values
    // cannot be the initial ones.
    Choose(dialog, CLinearityDlg::IDC_X_CHANNEL, 0);
    ASSERT_TRUE(dialog.SaveToSettings());
    EXPECT_EQ(GetLinearitySettings()->LinearityRespY, 1);
    EXPECT_EQ(GetLinearitySettings()->LinearityRespX, 0);
}

TEST_F(LinearityDlgGui, RefusedStartsKeepTheRecordAndReleaseRecord) {
    char tooHigh[160];
    // Worked out once at gain 2, so the loop has to bring back that gain for the text to match.
    std::snprintf(tooHigh, sizeof tooHigh,
                  "Max. output voltage too high for current power amp. gain!\n\n Enter Vmax < %fV",
                  MaxRmsVoltage(*tarvi::GetDeviceSettings(), kSineCrest));
    struct Case {
        const char* what;
        int id;
        const char* value;
        std::string message;
    } cases[] = {
        {"stop above Vmax", CLinearityDlg::IDC_STOP, "1.3", tooHigh},
        {"2 s integration at 192 kHz", CLinearityDlg::IDC_INTG_TIME, "2000",
         "Intg. time + i/o delay large for current buffer! "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InitAllTarviSettings();
        // Comes after the settings are initialised again and before the dialog is built, to
        // restore the gain that tooHigh was computed with.
        tarvi::GetDeviceSettings()->PowerAmpGain = 2;
        CLinearityDlg dialog(nullptr);
        // Item 6 is 192 kHz, which makes the 2000 ms of the second case 384000 samples long.
        Combo(dialog, CLinearityDlg::IDC_SAMPLE_RATE)->SetSelection(6);
        Edit(dialog, c.id)->ChangeValue(c.value);
        RecordingMessages shown;
        // Pushed in by hand because StartRun is called without the button's event; the check below
        // that it is released then means something.
        dialog.RecordButton()->SetValue(true);
        EXPECT_FALSE(dialog.StartRun());
        // Comparing whole vectors checks the text and also that no second message followed.
        EXPECT_EQ(shown.shown, std::vector<std::string>{c.message});
        EXPECT_FALSE(dialog.RecordButton()->GetValue());
        EXPECT_EQ(GetLinearityTarviData().count, 4);
        EXPECT_EQ(GetLinearityTarviData().path, "/tmp/previous.vsl");
        EXPECT_EQ(dialog.GetTitle(), "Linearity Function (previous.vsl)");
        EXPECT_EQ(MeasurementRunning, 0);
    }
    // A field out of its range keeps the previous settings.
    CLinearityDlg dialog(nullptr);
    // A known value for the refused saves to leave alone. 51 is one above the accepted 50 below, 1
    // is too low and x is no number.
    GetLinearitySettings()->LinearityPowerReduction = 3;
    for (const char* typed : {"1", "51", "x"}) {
        Edit(dialog, CLinearityDlg::IDC_POWER_REDUCTION)->ChangeValue(typed);
        RecordingMessages shown;
        EXPECT_FALSE(dialog.SaveToSettings()) << typed;
        EXPECT_EQ(shown.shown.size(), 1u);
        EXPECT_EQ(GetLinearitySettings()->LinearityPowerReduction, 3);
    }
    Edit(dialog, CLinearityDlg::IDC_POWER_REDUCTION)->ChangeValue("50");
    // Typed in milliseconds, stored in seconds: 120 becomes 0.12.
    Edit(dialog, CLinearityDlg::IDC_TRANS_TIME)->ChangeValue("120");
    ASSERT_TRUE(dialog.SaveToSettings());
    EXPECT_EQ(GetLinearitySettings()->LinearityPowerReduction, 50);
    EXPECT_FLOAT_EQ(GetLinearitySettings()->LinearityTransTime, 0.12f);
}

TEST_F(LinearityDlgGui, SaveReopenExportAndInfo) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string vsl = (dir / "kelvo_linearity_gui.vsl").string();
    const std::string txt = (dir / "kelvo_linearity_gui.txt").string();
    const LinearityTarviData saved = GetLinearityTarviData();
    {
        CLinearityDlg dialog(nullptr);
        std::string answer = vsl, filter, initial;
        // Takes the place of the file dialog. It captures by reference, so a later change of
        // answer steers the next command, while filter and initial hold what the latest call
        // proposed.
        dialog.AskPath = [&](bool, const std::string&, const std::string& f, const std::string& i) {
            filter = f;
            initial = i;
            return answer;
        };
        auto menu = [&](int id) {
            wxCommandEvent event(wxEVT_MENU, id);
            dialog.ProcessWindowEvent(event);
        };
        menu(CLinearityDlg::ID_SAVE_AS);
        EXPECT_EQ(filter, "Linearity - voltage sweep files (*.vsl)|*.vsl");
        EXPECT_EQ(initial, "previous.vsl");
        EXPECT_EQ(dialog.GetTitle(), "Linearity Function (kelvo_linearity_gui.vsl)");

        answer = txt;
        menu(CLinearityDlg::ID_EXPORT_TEXT);
        // The proposed name follows the file just saved, with the extension changed for the
        // export.
        EXPECT_EQ(initial, "kelvo_linearity_gui.txt");
        // Binary mode keeps the line ends as they were written, so the comparison covers them too.
        std::ifstream in(txt, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // The expected text is built from the copy taken before the save, and the same function
        // that the export is checked against is called with a point as the decimal sign.
        EXPECT_EQ(text.str(), LinearityExportText(saved, false, '.'));

        {
            // The block ends this recorder before the next one starts, so the Info text cannot
            // turn up among the warnings checked below.
            RecordingMessages shown;
            menu(CLinearityDlg::ID_INFO);
            EXPECT_EQ(shown.shown, std::vector<std::string>{LinearityInfoText(GetLinearityTarviData())});
        }

        // With a count of 0 both commands must stop at the warning. The open further down brings
        // the four points back from the file.
        GetLinearityTarviData().count = 0;
        {
            RecordingMessages shown;
            menu(CLinearityDlg::ID_SAVE_AS);
            menu(CLinearityDlg::ID_EXPORT_CSV);
            EXPECT_EQ(shown.shown, (std::vector<std::string>{"Warning: measure some data to be saved!",
                                                            "Warning: measure some data to be saved!"}));
        }

        // The excitation axis starts above the file's first point: opening widens it.
        GetLinearityGraphSettings()->LinearityDBxmin = -10;
        answer = vsl;
        menu(CLinearityDlg::ID_OPEN);
        EXPECT_EQ(filter, "Linearity voltage sweep files (*.vsl)|*.vsl");
        EXPECT_EQ(GetLinearityTarviData().count, 4);
        EXPECT_EQ(GetLinearityTarviData().response[3], saved.response[3]);
        // The axis is in dB relative to 1 V: 0.093 V is about -20.6 dB, below the -10 set above,
        // and 0.83 V is about -1.6 dB. The tolerance covers the rounding between float and double.
        EXPECT_NEAR(GetLinearityGraphSettings()->LinearityDBxmin, 20 * std::log10(0.093), 1e-4);
        EXPECT_NEAR(GetLinearityGraphSettings()->LinearityDBxmax, 20 * std::log10(0.83), 1e-4);
    }
    // The dialog and the input stream ended with the block above, which matters on Windows, where
    // a file still open could not be removed.
    std::filesystem::remove(vsl);
    std::filesystem::remove(txt);
}

TEST_F(LinearityDlgGui, CursorFollowsTheMeasuredExcitationAndTheArrowKeys) {
    LinearityGraphSettings& g = *GetLinearityGraphSettings();
    // A dB axis from -40 to 0 is fixed here because pixelOf repeats the same mapping with these
    // two numbers.
    g.LinearityLogLog = 0;
    g.LinearityRelResp = 1;
    g.LinearityDBxmin = -40;
    g.LinearityDBxmax = 0;
    CLinearityDlg dialog(nullptr);
    dialog.SetSize(1000, 620);
    dialog.Show();
    dialog.Update();
    CLinearityView& graph = *dialog.Graph();
    graph.RenderBitmap(wxSize(800, 400));  // lays the plot out as a paint would
    const wxRect plot = graph.PlotRect();
    ASSERT_GT(plot.width, 100);
    // Turns volts into dB and then into a share of the 40 dB span. 0.40 V is -7.96 dB, so (-7.96 +
    // 40) / 40 = 0.801 of the way across; 0.41 V would be at 0.806.
    auto pixelOf = [&](double volts) {
        return plot.x + int(std::lround((20 * std::log10(volts) + 40) / 40 * (plot.width - 1)));
    };
    LinearityTarviData& r = GetLinearityTarviData();
    auto click = [&](double volts) {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(wxPoint(pixelOf(volts), plot.y + plot.height / 2));
        graph.ProcessWindowEvent(down);
        // The release keeps the default position 0, 0, so the cursor found afterwards has to come
        // from the press.
        wxMouseEvent up(wxEVT_LEFT_UP);
        graph.ProcessWindowEvent(up);
    };
    click(0.40);  // just below the measured 0.41 V: the first point at or above it
    EXPECT_EQ(r.cursor, 2);
    click(0.17);  // nearer the second point than the first
    EXPECT_EQ(r.cursor, 1);

    // From index 1, four presses to the right go to 2 and 3 and then twice nowhere; five to the
    // left reach 0 after three.
    CheckArrowKeysStopAtTheEnds(graph, r.cursor, 3, 4, 5);
    dialog.Hide();
}

TEST_F(LinearityDlgGui, OverlayDialogAddsReplacesAndDeletesOnlyTheSelectedRows) {
    CLinearityDlg dialog(nullptr);
    CLinearityView& graph = *dialog.Graph();
    std::vector<LinearityTarviData>& overlays = GetLinearityOverlays();
    // Ends this test when the helper fails fatally, since the steps below index the list and count
    // on three overlays.
    ASSERT_NO_FATAL_FAILURE(AddThreeOverlaysNamingTheMiddle(graph, overlays));

    CLinearityOverlay manager(&dialog, &graph);
    EXPECT_EQ(manager.GetTitle(), "Linearity Overlay");
    wxListCtrl* list = manager.List();
    ASSERT_NO_FATAL_FAILURE(DeleteFirstAndLastRows(manager, *list, overlays));

    // A new path gives the replacement a name that differs from both "middle" and "previous"; the
    // folder and the extension are left out of it.
    GetLinearityTarviData().path = "/tmp/newer.vsl";
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    manager.RunCommand(COverlayManagerDlg::IDC_REPLACE);
    EXPECT_EQ(overlays[0].name, "newer");
    EXPECT_EQ(overlays[0].colorIndex, 1);
    // The row shows the new name without a refresh from the test, so the manager must have updated
    // its list itself.
    EXPECT_EQ(list->GetItemText(0), "newer");
}

TEST_F(LinearityDlgGui, SetupUpdateStoresTheAxesAndRefusesOutOfRangeValues) {
    CLinearityDlg dialog(nullptr);
    CLinearityViewPar setup(&dialog, dialog.Graph());
    Edit(setup, CLinearityViewPar::IDC_X_MIN)->ChangeValue("-60");
    wxDynamicCast(setup.FindWindow(CLinearityViewPar::IDC_RELATIVE), wxCheckBox)->SetValue(true);
    // Goes through the Update button, so its connection to the storing is tested too; the shared
    // check below calls Store directly.
    Click(setup, CLinearityViewPar::IDC_UPDATE);
    EXPECT_FLOAT_EQ(GetLinearityGraphSettings()->LinearityDBxmin, -60);
    EXPECT_EQ(GetLinearityGraphSettings()->LinearityRelResp, 1);

    // -70 is entered together with the refused 201 and must not be stored. Default then shows 20
    // and -80 in the fields while the stored minimum, passed by reference, is still -60.
    CheckRefusedStoreAndDefaults(setup, [&] { return setup.Store(); }, CLinearityViewPar::IDC_DEFAULT,
                                 {{CLinearityViewPar::IDC_Y_MAX, "201"}, {CLinearityViewPar::IDC_X_MIN, "-70"}},
                                 GetLinearityGraphSettings()->LinearityDBxmin, -60,
                                 {{CLinearityViewPar::IDC_Y_MAX, "20"}, {CLinearityViewPar::IDC_X_MIN, "-80"}});
}

}  // namespace
