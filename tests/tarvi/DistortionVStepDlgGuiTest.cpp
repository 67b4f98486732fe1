// "Distortion vs. amplitude" as a user meets it: the refusals of Record leave the last result
// and release the button, saving without points warns, a saved file opens again and widens
// the voltage axis, the graph's cursor follows clicks and arrow keys on the axis shown, and
// the overlay and setup dialogs act on the graph.
#include "tarvi/DistOverlay.h"
#include "tarvi/DistVStepView.h"
#include "tarvi/DistVStepViewPar.h"
#include "tarvi/DistortionVStepDlg.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageSweepRecords.h"
#include "GraphDialogChecks.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

using namespace tarvi;

namespace {

// Exercises the amplitude-sweep dialog, its graph and its overlay and setup dialogs without
// letting a run start, by calling their methods and sending them wx events. The tests share the
// global record, overlay list and settings with the dialogs, so SetUp rebuilds these before a test
// and the checks read the outcome straight from them. The record gets three points: set voltages
// 0.1, 0.2 and 0.5, measured ones a quarter of that. Warnings are collected by a RecordingMessages
// object that is created just before the call expected to warn.
class DistortionVStepDlgGui : public ::testing::Test {
protected:
    void SetUp() override {
        InitAllTarviSettings();
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on without its
        // buffers.
        ASSERT_EQ(AllocGlobalBuffers(), 1);
        MeasurementRunning = 0;
        // The overlay list is global: entries left by an earlier test would break the count of
        // three that the overlay test expects.
        GetDistortionOverlays().clear();
        DistortionTarviData& r = GetDistortionTarviData();
        r = DistortionTarviData();
        r.path = "/tmp/previous.vsd";
        // Measured voltages well below the set ones, so the two axes tell clicks apart.
        for (float v : {0.1f, 0.2f, 0.5f})
            r.AddPoint(v, v / 4, v * 2);
        r.cursor = 0;
    }
    void TearDown() override { MeasurementRunning = 0; }
    // Gives null when the id is missing or belongs to another kind of control; the callers use the
    // result unchecked, so the id must name a text field.
    static wxTextCtrl* Edit(wxWindow& dialog, int id) { return wxDynamicCast(dialog.FindWindow(id), wxTextCtrl); }
};

TEST_F(DistortionVStepDlgGui, RefusedStartsKeepTheRecordAndReleaseRecord) {
    CDistortionVStepDlg dialog(nullptr);
    // The refusal prints the limit with %f, so the expected text is made from the same function
    // and format instead of a typed number.
    const float vmax = MaxRmsVoltage(*GetDeviceSettings(), kSineCrest);
    struct Case {
        const char* field;
        int id;
        const char* value;
        std::string message;
    };
    char limit[160];
    std::snprintf(limit, sizeof limit, "Max. output voltage too high for current power amp. gain!\n\n Enter Vmax < %fV",
                  vmax);
    const Case cases[] = {
        {"stop above Vmax", CDistortionVStepDlg::IDC_STOP, "1000", limit},
        {"frequency above half the rate", CDistortionVStepDlg::IDC_FREQUENCY, "30000",
         "Error:Sample rate low for current frequency!"},
        {"start below -100 dBFS", CDistortionVStepDlg::IDC_START, "1e-9", "Min. output voltage very low (<-100dBFS)!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        InitAllTarviSettings();
        // A new dialog on freshly initialised settings leaves one wrong field per case, so the
        // single message can be put down to that field.
        CDistortionVStepDlg fresh(nullptr);
        Edit(fresh, c.id)->ChangeValue(c.value);
        RecordingMessages shown;
        // StartRun is called directly, not through the button's event, so the button is pushed in
        // by hand; finding it released afterwards shows that the refusal did it.
        fresh.RecordButton()->SetValue(true);
        EXPECT_FALSE(fresh.StartRun());
        // Fatal, because the next line reads element 0, which an empty list does not have.
        ASSERT_EQ(shown.shown.size(), 1u);
        EXPECT_EQ(shown.shown[0], c.message);
        EXPECT_FALSE(fresh.RecordButton()->GetValue());
        EXPECT_EQ(GetDistortionTarviData().count, 3);
        EXPECT_EQ(GetDistortionTarviData().path, "/tmp/previous.vsd");
        EXPECT_EQ(MeasurementRunning, 0);
    }

    // A capture that does not fit: 2 s at 192 kHz.
    InitAllTarviSettings();
    // Item 6 is 192 kHz, so 2000 ms asks for 2 x 192000 = 384000 samples. The stop value is
    // lowered as well, or the voltage limit could be what refuses the start.
    wxDynamicCast(dialog.FindWindow(CDistortionVStepDlg::IDC_SAMPLE_RATE), wxChoice)->SetSelection(6);
    Edit(dialog, CDistortionVStepDlg::IDC_INTG_TIME)->ChangeValue("2000");
    Edit(dialog, CDistortionVStepDlg::IDC_STOP)->ChangeValue("0.5");  // below Vmax
    RecordingMessages shown;
    EXPECT_FALSE(dialog.StartRun());
    EXPECT_EQ(shown.shown, std::vector<std::string>{"Intg. time + i/o delay large for current buffer! "});
    EXPECT_EQ(GetDistortionTarviData().count, 3);
}

TEST_F(DistortionVStepDlgGui, AStepCountOutsideTheFieldsRangeKeepsTheSetting) {
    CDistortionVStepDlg dialog(nullptr);
    // Set after the dialog was built, so a refused save has a known value to leave alone. 201 here
    // and the accepted 200 further down mark the upper end of the range.
    GetVStepDistSettings()->VStepDistNumSteps = 10;
    for (const char* typed : {"201", "1", "ten"}) {
        SCOPED_TRACE(typed);
        Edit(dialog, CDistortionVStepDlg::IDC_NUM_STEPS)->ChangeValue(typed);
        RecordingMessages shown;
        EXPECT_FALSE(dialog.SaveToSettings());
        EXPECT_EQ(shown.shown.size(), 1u);
        EXPECT_EQ(GetVStepDistSettings()->VStepDistNumSteps, 10);
    }
    Edit(dialog, CDistortionVStepDlg::IDC_NUM_STEPS)->ChangeValue("200");
    // The field is in milliseconds and the setting in seconds: 250 is stored as 0.25.
    Edit(dialog, CDistortionVStepDlg::IDC_INTG_TIME)->ChangeValue("250");
    EXPECT_TRUE(dialog.SaveToSettings());
    EXPECT_EQ(GetVStepDistSettings()->VStepDistNumSteps, 200);
    EXPECT_FLOAT_EQ(GetVStepDistSettings()->VStepDistIntgTime, 0.25f);
}

TEST_F(DistortionVStepDlgGui, SaveWithoutPointsWarnsAndASavedFileOpensAgain) {
    const std::string path = (std::filesystem::temp_directory_path() / "kelvo_distvstep_gui.vsd").string();
    // A copy by value, kept for comparing the reopened points after the global record has been
    // emptied.
    const DistortionTarviData saved = GetDistortionTarviData();
    {
        CDistortionVStepDlg dialog(nullptr);
        // Stands in for the file dialog and gives the same path to the save and to the open, so
        // the test does not wait for a user.
        dialog.AskPath = [&](bool, const std::string&, const std::string&, const std::string&) { return path; };
        wxCommandEvent save(wxEVT_MENU, CDistortionVStepDlg::ID_SAVE_AS);
        dialog.ProcessWindowEvent(save);
        EXPECT_EQ(dialog.GetTitle(), "Distortion vs. amplitude (kelvo_distvstep_gui.vsd)");

        // A count of 0 is what makes both commands warn. The refused save must also leave the file
        // written above intact, since the open below reads its three points back.
        GetDistortionTarviData().count = 0;
        RecordingMessages shown;
        dialog.ProcessWindowEvent(save);
        wxCommandEvent exportCsv(wxEVT_MENU, CDistortionVStepDlg::ID_EXPORT_CSV);
        dialog.ProcessWindowEvent(exportCsv);
        EXPECT_EQ(shown.shown, (std::vector<std::string>{"Warning: measure some data to be saved!",
                                                        "Warning: measure some data to be saved!"}));

        // The axis starts above the file's first voltage: opening widens it to the file's range.
        GetVStepDistGraphSettings()->VStepDistVlow = 0.3f;
        wxCommandEvent open(wxEVT_MENU, CDistortionVStepDlg::ID_OPEN);
        dialog.ProcessWindowEvent(open);
        EXPECT_EQ(GetDistortionTarviData().count, 3);
        EXPECT_EQ(GetDistortionTarviData().distortion[2], saved.distortion[2]);
        // The new limits are the first and last set voltages, 0.1 and 0.5, not the measured 0.025
        // and 0.125.
        EXPECT_FLOAT_EQ(GetVStepDistGraphSettings()->VStepDistVlow, 0.1f);
        EXPECT_FLOAT_EQ(GetVStepDistGraphSettings()->VStepDistVhigh, 0.5f);
    }
    std::filesystem::remove(path);
}

TEST_F(DistortionVStepDlgGui, CursorFollowsClicksOnTheAxisShownAndTheArrowKeys) {
    VStepDistGraphSettings& g = *GetVStepDistGraphSettings();
    // A linear axis from 0 to 0.5 V makes the pixel of a voltage a plain proportion, which pixelOf
    // relies on.
    g.VStepDistlogX = 0;
    g.VStepDistVlow = 0;
    g.VStepDistVhigh = 0.5f;
    CDistortionVStepDlg dialog(nullptr);
    dialog.SetSize(900, 600);
    dialog.Show();
    dialog.Update();
    CDistVStepView& graph = *dialog.Graph();
    graph.RenderBitmap(wxSize(800, 400));  // lays the plot out as a paint would
    const wxRect plot = graph.PlotRect();
    ASSERT_GT(plot.width, 100);
    // Maps 0 V to the plot's left edge and 0.5 V to its last pixel. In a plot 701 pixels wide,
    // 0.124 V lies 0.248 x 700 = 173.6, rounded to 174 pixels from the left.
    auto pixelOf = [&](double volts) { return plot.x + int(std::lround(volts / 0.5 * (plot.width - 1))); };
    DistortionTarviData& r = GetDistortionTarviData();

    g.VStepDistXmeasured = 1;  // measured voltages 0.025, 0.05, 0.125 on the axis
    // 0.124 V is next to the last measured voltage but between the first two set ones, so index 2
    // shows that the measured axis was searched.
    graph.SetCursorFromX(pixelOf(0.124));
    EXPECT_EQ(r.cursor, 2);
    graph.SetCursorFromX(pixelOf(0.049));
    EXPECT_EQ(r.cursor, 1);
    g.VStepDistXmeasured = 0;  // set voltages 0.1, 0.2, 0.5
    graph.SetCursorFromX(pixelOf(0.49));
    EXPECT_EQ(r.cursor, 2);

    // Starting at index 2, one press to the right must change nothing; four to the left go 2, 1, 0
    // and then stay there for two more.
    CheckArrowKeysStopAtTheEnds(graph, r.cursor, 2, 1, 4);
    dialog.Hide();
}

TEST_F(DistortionVStepDlgGui, OverlayDialogAddsReplacesAndDeletesOnlyTheSelectedRows) {
    CDistortionVStepDlg dialog(nullptr);
    CDistVStepView& graph = *dialog.Graph();
    std::vector<DistortionTarviData>& overlays = GetDistortionOverlays();
    // A fatal check inside a helper returns from the helper alone; this wrapper ends the test too,
    // before overlays[2] is read from a list that may be too short.
    ASSERT_NO_FATAL_FAILURE(AddThreeOverlaysNamingTheMiddle(graph, overlays));
    EXPECT_TRUE(overlays[2].path.empty());

    CDistOverlay manager(&dialog, &graph);
    wxListCtrl* list = manager.List();
    ASSERT_NO_FATAL_FAILURE(DeleteFirstAndLastRows(manager, *list, overlays));
    EXPECT_EQ(list->GetItemCount(), 1);

    RecordingMessages shown;
    // A state of 0 under the selected mask clears the selection, so Replace finds no row to work
    // on.
    list->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    manager.RunCommand(COverlayManagerDlg::IDC_REPLACE);
    EXPECT_EQ(shown.shown, std::vector<std::string>{"Please, first make selection of one item!"});
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    manager.RunCommand(COverlayManagerDlg::IDC_REPLACE);
    EXPECT_EQ(overlays[0].name, "previous");
    // Replacing takes over the current record's name but keeps the colour of the overlay it
    // replaces: index 1, given when this was the second of three.
    EXPECT_EQ(overlays[0].colorIndex, 1);
}

TEST_F(DistortionVStepDlgGui, SetupUpdateStoresTheAxesAndRefusesOutOfRangeValues) {
    CDistortionVStepDlg dialog(nullptr);
    CDistVStepViewPar setup(&dialog, dialog.Graph());
    Edit(setup, CDistVStepViewPar::IDC_HIGH)->ChangeValue("5");
    wxDynamicCast(setup.FindWindow(CDistVStepViewPar::IDC_LOG_X), wxCheckBox)->SetValue(false);
    ASSERT_TRUE(setup.Store());
    EXPECT_FLOAT_EQ(GetVStepDistGraphSettings()->VStepDistVhigh, 5);
    EXPECT_EQ(GetVStepDistGraphSettings()->VStepDistlogX, 0);

    // The high limit is passed by reference, so the helper sees its current value after the
    // refusal. It was edited to 7 together with the refused 200, and staying at 5 shows that one
    // bad field holds back the others.
    CheckRefusedStoreAndDefaults(setup, [&] { return setup.Store(); }, CDistVStepViewPar::IDC_DEFAULT,
                                 {{CDistVStepViewPar::IDC_GRAPH_TOP, "200"}, {CDistVStepViewPar::IDC_HIGH, "7"}},
                                 GetVStepDistGraphSettings()->VStepDistVhigh, 5,
                                 {{CDistVStepViewPar::IDC_GRAPH_TOP, "20"}});
}

}  // namespace
