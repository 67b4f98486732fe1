// tests/directivity/DirectivityPlotGuiTest.cpp — the directivity plot window on a made set:
// every mode painted (a screenshot of each kept as an artifact), the spins and "Ref->0dB",
// saving (the title follows only a save that worked) and loading, the file information, the
// exports of an empty set, and the polar overlay manager beside the window.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "core/ViewSettingsRecords.h"
#include "ui/GraphDrawing.h"
#include "directivity/DifInfo.h"
#include "directivity/DirectivityPlotDlg.h"
#include "directivity/PolarOverlayManager.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

namespace {

// A loudspeaker-like set: narrowing with frequency, -180 .. 180 in 5-degree steps.
void MakeSpeakerSet() {
    // The accessor hands out one shared set that outlives a test, so it is replaced by an empty
    // one first. Otherwise the new curves would join those left by the test before.
    CDirectivityData& set = GetDirectivityData();
    set = CDirectivityData{};
    // The bands come before the curves because they fix FrequencyCount(), which sizes each curve
    // below.
    set.SelectBands(50, 20000);
    // Steps of 5 are exact in float, so the loop does reach 180: 360 / 5 + 1 = 73 curves, the
    // count that the file information test expects.
    for (float a = -180; a <= 180; a += 5) {
        std::vector<float> curve(static_cast<std::size_t>(set.FrequencyCount()));
        for (int k = 0; k < set.FrequencyCount(); ++k) {
            // The exponent rises from 1 at the lowest frequency to almost 7 at the highest. At 90
            // degrees (1 + cos) / 2 is 0.5, so the level there falls from about -6 dB to about -42
            // dB.
            const double beam = 1 + 6.0 * k / set.FrequencyCount();
            // The floor of 1e-3 holds the rear at -60 dB. At 180 degrees the base is 0, and its
            // logarithm would be minus infinity.
            curve[static_cast<std::size_t>(k)] =
                static_cast<float>(20 * std::log10(std::max(1e-3, std::pow((1 + std::cos(a * M_PI / 180)) / 2, beam))));
        }
        set.AddCurve(a, curve);
    }
    set.Smoothing = 3;
    set.ComputeBandPolars(true, kDirectivityCylindrical);
}

// Gives null when the id is not in the dialog or belongs to a control of another class. The
// callers use the result directly, so T has to match the control.
template <typename T>
T* Control(wxWindow& dialog, int id) {
    return dynamic_cast<T*>(dialog.FindWindow(id));
}

// wxChoice::SetSelection sends no event, so the one a user's choice would cause is built here.
// ProcessWindowEvent runs the handler before returning, so a test can check the outcome on its
// next line.
void Choose(CDlgDirectivityPlot& dialog, int id, int index) {
    auto* choice = Control<wxChoice>(dialog, id);
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetEventObject(choice);
    event.SetInt(index);
    dialog.ProcessWindowEvent(event);
}

// As with Choose, SetValue alone would change the box without telling the dialog. The handler gets
// the new state both from the box and from the event's integer.
void Tick(CDlgDirectivityPlot& dialog, int id, bool on) {
    auto* box = Control<wxCheckBox>(dialog, id);
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetEventObject(box);
    event.SetInt(on);
    dialog.ProcessWindowEvent(event);
}

// The set, the overlays and the settings are shared state, so each test starts by putting all
// three into a known condition. The recorder is a member, so it is in place before SetUp and still
// there during TearDown.
struct PlotFixture : ::testing::Test {
    void SetUp() override {
        InitGraphColorsFromSystem(); // as the program does at start-up
        MakeSpeakerSet();
        GetPolarCurves().clear();
        *GetDirectivitySettings() = DirectivitySettings{};
        // Deliberately off the band centres, so that opening the window has something to correct:
        // 1234 has to become 1250.
        GetDirectivitySettings()->PlotFr = 1234;
    }
    // Overlays survive the window that made them, so they are cleared here as well as in SetUp.
    void TearDown() override { GetPolarCurves().clear(); }
    RecordingMessages messages;
};

} // namespace

TEST_F(PlotFixture, EveryModePaintsAndIsKeptAsAScreenshot) {
    CDlgDirectivityPlot dialog(nullptr);
    dialog.SavePlacement = false;
    // Initialisation is called by hand, so the test goes on without a modal loop.
    dialog.OnInitDialog();
    dialog.Show();
    ASSERT_TRUE(dialog.ViewAttached());
    // The frequency typed before the set arrived is snapped to the nearest band.
    EXPECT_EQ(Control<wxTextCtrl>(dialog, CDlgDirectivityPlot::IDC_FREQUENCY)->GetValue(), "1250");
    EXPECT_FLOAT_EQ(GetDirectivitySettings()->PlotFr, 1250);
    EXPECT_EQ(dialog.GetTitle(), "Directivity pattern (Untitled.dpf)");
    // Indexed by mode number, so the order must follow the modes. A new mode needs a name here, or
    // names[mode] reads past the end.
    const char* names[] = {"waterfall-1", "waterfall-2", "contour", "filled-contour", "color-map", "polar-full", "polar-half"};
    for (int mode = 0; mode < kDirectivityModeCount; ++mode) {
        Choose(dialog, CDlgDirectivityPlot::IDC_MODE, mode);
        EXPECT_EQ(GetDirectivitySettings()->DrawMode, mode);
        // Rendering fills LastDrawing(), which is why the texts are checked after it and not
        // straight after the mode change.
        const wxBitmap shot = dialog.View()->RenderBitmap(dialog.View()->GetClientSize());
        ASSERT_TRUE(shot.IsOk());
        EXPECT_FALSE(dialog.View()->LastDrawing().Texts.empty()) << names[mode];
        EXPECT_TRUE(SaveScreenshot(&dialog, std::string("directivity-") + names[mode] + ".png", KELVO_BINARY_DIR)) << names[mode];
    }
    // The streamed part is evaluated just when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
}

TEST_F(PlotFixture, SpinsAndReferenceSwitch) {
    CDlgDirectivityPlot dialog(nullptr);
    dialog.SavePlacement = false;
    dialog.OnInitDialog();
    CDirectivityView& view = *dialog.View();
    // The spin counts downwards: -1 moves to the next higher band, here from 1250 to 1600. The
    // view and the text field must both follow.
    dialog.StepFrequency(-1);
    EXPECT_FLOAT_EQ(view.State.BandFrequency, 1600);
    EXPECT_EQ(Control<wxTextCtrl>(dialog, CDlgDirectivityPlot::IDC_FREQUENCY)->GetValue(), "1600");
    // ChangeValue sends no text event, so no handler for typing runs before the spin is used.
    Control<wxTextCtrl>(dialog, CDlgDirectivityPlot::IDC_RANGE)->ChangeValue("10");
    dialog.StepRange(+1);
    EXPECT_FLOAT_EQ(view.State.Range, 5);
    // 5 is the smallest range, so a second step changes nothing in the view or in the stored
    // setting.
    dialog.StepRange(+1);
    EXPECT_FLOAT_EQ(view.State.Range, 5);
    EXPECT_FLOAT_EQ(GetDirectivitySettings()->DbRange, 5);
    // Two steps reach 2, the highest value, whatever the start. This gives the tick below a
    // non-zero division to reset.
    dialog.StepTopDivision(+1);
    dialog.StepTopDivision(+1);
    EXPECT_EQ(view.State.TopDivision, 2);
    Tick(dialog, CDlgDirectivityPlot::IDC_REF_0DB, true);
    EXPECT_EQ(view.State.TopDivision, 0);
    EXPECT_TRUE(view.State.RefTo0dB);
    EXPECT_EQ(GetDirectivitySettings()->PolarNormalizeZeroDeg, 1);
    dialog.RunCommand(kCmdPolarThickLine);
    // The box, the view and the setting are compared with one another and not with a fixed value,
    // so the check does not depend on the state before the command.
    EXPECT_EQ(Control<wxCheckBox>(dialog, CDlgDirectivityPlot::IDC_THICK_LINES)->GetValue(), view.State.ThickLine);
    EXPECT_EQ(GetDirectivitySettings()->PolarThickLine, view.State.ThickLine ? 1 : 0);
}

TEST_F(PlotFixture, SaveRenamesOnlyOnSuccessAndLoadBringsTheSetBack) {
    TempFolder folder;
    CDlgDirectivityPlot dialog(nullptr);
    dialog.SavePlacement = false;
    dialog.OnInitDialog();
    // The folder is missing, so the file cannot be created and the save must fail.
    std::string answer = (folder / "no such folder/horn.dpf").string();
    // Captures by reference: assigning to answer later changes what the next save or load is told.
    // The first argument is ignored, so one function serves both.
    dialog.AskPath = [&](bool, const wxString&, const wxString&, const wxString&) { return answer; };
    dialog.RunCommand(kCmdSaveDpf);
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"Can't create the file"}));
    EXPECT_EQ(dialog.GetTitle(), "Directivity pattern (Untitled.dpf)");
    EXPECT_EQ(dialog.View()->FileName(), "Untitled.dpf");

    answer = (folder / "horn.dpf").string();
    dialog.RunCommand(kCmdSaveDpf);
    EXPECT_EQ(dialog.GetTitle(), "Directivity pattern (horn.dpf)");
    // A copy, not a reference, because the shared set is emptied before the load.
    const std::vector<float> angles = GetDirectivityData().Angles;

    GetDirectivityData() = CDirectivityData{};
    dialog.RunCommand(kCmdLoadDpf);
    EXPECT_EQ(GetDirectivityData().Angles, angles);
    // The title after a load has a capital P and two spaces, unlike the one after a save, so this
    // also shows that the load set it.
    EXPECT_EQ(dialog.GetTitle(), "Directivity Pattern  (horn.dpf)");
    // The set was emptied before the load, so contours here mean that the map was worked out again
    // from the loaded curves.
    EXPECT_FALSE(dialog.View()->Map().Contours().empty());
}

TEST_F(PlotFixture, ARefusedLoadKeepsTheOldSetUnderItsOldName) {
    TempFolder folder;
    CDlgDirectivityPlot dialog(nullptr);
    dialog.SavePlacement = false;
    dialog.OnInitDialog();
    std::string answer = (folder / "horn.dpf").string();
    dialog.AskPath = [&](bool, const wxString&, const wxString&, const wxString&) { return answer; };
    // This save gives the set and the window the name that the refused loads must leave alone.
    dialog.RunCommand(kCmdSaveDpf);
    const std::vector<float> angles = GetDirectivityData().Angles;
    const std::string fileName = GetDirectivityData().FileName;
    ASSERT_EQ(dialog.GetTitle(), "Directivity pattern (horn.dpf)");

    // A file that is not a set at all, and one that does not exist: each is refused with its
    // message, and the window goes on showing the old set under the old set's name.
    answer = (folder / "speaker.dpf").string();
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(answer, std::ios::binary) << "not a directivity file";
    struct Case { std::string path; std::string message; };
    // Each Case holds its own copy of the path, so assigning to answer inside the loop does not
    // disturb the list.
    for (const Case& c : {Case{answer, "Bad file signature"}, Case{(folder / "gone.dpf").string(), "Can't create the file"}}) {
        // Cleared for each case, so that the comparison below demands exactly one message from
        // this load.
        messages.shown.clear();
        answer = c.path;
        dialog.RunCommand(kCmdLoadDpf);
        EXPECT_EQ(messages.shown, (std::vector<std::string>{c.message})) << c.path;
        EXPECT_EQ(GetDirectivityData().Angles, angles) << c.path;
        EXPECT_EQ(GetDirectivityData().FileName, fileName) << c.path;
        EXPECT_EQ(dialog.GetTitle(), "Directivity pattern (horn.dpf)") << c.path;
        EXPECT_EQ(dialog.View()->FileName(), "horn.dpf") << c.path;
    }
}

TEST_F(PlotFixture, AnEmptySetOffersNothingToExportOrOverlay) {
    GetDirectivityData() = CDirectivityData{};
    CDlgDirectivityPlot dialog(nullptr);
    dialog.SavePlacement = false;
    dialog.OnInitDialog();
    // Counts the path prompts. An export of an empty set has to stop before it asks, so the count
    // must remain 0.
    int asked = 0;
    dialog.AskPath = [&](bool, const wxString&, const wxString&, const wxString&) {
        ++asked;
        return std::string("/tmp/never.txt");
    };
    for (int id : {kCmdExportPolar1Text, kCmdExportPolar1Csv, kCmdExportPolar3Text, kCmdExportPolar3Csv, kCmdExportDiText,
                   kCmdExportDiCsv})
        dialog.RunCommand(id);
    EXPECT_EQ(asked, 0);
    const float before = dialog.View()->State.BandFrequency;
    // With no bands there is nothing to step to, and the frequency must keep its value exactly.
    dialog.StepFrequency(-1);
    EXPECT_EQ(dialog.View()->State.BandFrequency, before);
    dialog.RunCommand(CDlgDirectivityPlot::IDC_OVERLAY);
    EXPECT_FALSE(PolarOverlayManagerTracker().IsDialogOpen());
}

TEST_F(PlotFixture, FileInfoKeepsOnlyAnEditedNote) {
    CDirectivityData& set = GetDirectivityData();
    set.UserInfo = "old";
    // Stands in for a press of OK and is used from inside the modal loop.
    auto confirm = [](CDifInfo& info) {
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        info.ProcessWindowEvent(ok);
    };
    CDifInfo unedited(nullptr, set);
    EXPECT_EQ(unedited.Info()->GetLabel(), "Directivity Data:\n73 responses\nAngles: -180.0 to 180.0 deg.\nSmoothed: 1/3 oct.");
    // The first function opens the dialog and the second works on it while it is open. The second
    // has to confirm, since ShowModal returns once the dialog is ended.
    EXPECT_TRUE(InNextModal<CDifInfo>([&] { unedited.ShowModal(); }, [&](CDifInfo& info) {
        // ChangeValue leaves the control's modified flag clear. The text now differs from the
        // note, yet it does not count as an edit, so "old" must stay.
        info.UserInfo()->ChangeValue("unedited");
        confirm(info);
    }));
    EXPECT_EQ(set.UserInfo, "old");
    CDifInfo edited(nullptr, set);
    EXPECT_TRUE(InNextModal<CDifInfo>([&] { edited.ShowModal(); }, [&](CDifInfo& info) {
        info.UserInfo()->SetValue("Horn, 1 m");
        // SetValue clears the modified flag too, so it is set by hand to stand for typing.
        info.UserInfo()->MarkDirty();
        confirm(info);
    }));
    EXPECT_EQ(set.UserInfo, "Horn, 1 m");
}

TEST_F(PlotFixture, OverlayManagerBesideTheWindow) {
    {
        // The inner block destroys the window before the last two checks, which look at what
        // remains without it.
        CDlgDirectivityPlot dialog(nullptr);
        dialog.SavePlacement = false;
        dialog.OnInitDialog();
        dialog.Show();
        Choose(dialog, CDlgDirectivityPlot::IDC_MODE, kDirPolarFull);
        dialog.RunCommand(CDlgDirectivityPlot::IDC_OVERLAY);
        auto* manager = dynamic_cast<CPolarOvrMng*>(PolarOverlayManagerTracker().GetDialog());
        // The cast gives null both for no dialog and for one of another class, so the test stops
        // here in either case.
        ASSERT_NE(manager, nullptr);
        EXPECT_FALSE(manager->IsModal());
        dialog.RunCommand(CDlgDirectivityPlot::IDC_OVERLAY); // one manager only
        EXPECT_EQ(PolarOverlayManagerTracker().GetDialog(), manager);

        // Each pass adds the current band and then moves up: the overlays become 1250, 1600 and
        // 2000, and the window is left at 2500.
        for (int step = 0; step < 3; ++step) {
            manager->RunCommand(COverlayManagerDlg::IDC_ADD);
            dialog.StepFrequency(-1);
        }
        wxListCtrl* list = manager->List();
        ASSERT_EQ(list->GetItemCount(), 3);
        EXPECT_EQ(list->GetItemText(0), "1250");
        // Hide the first, then replace it: its box stays unticked and the overlay stays hidden.
        list->CheckItem(0, false);
        wxListEvent unchecked(wxEVT_LIST_ITEM_UNCHECKED, list->GetId());
        // The handler learns the row from this field, so it must name the row unticked above.
        unchecked.m_itemIndex = 0;
        list->ProcessWindowEvent(unchecked);
        EXPECT_EQ(GetPolarCurves()[0]->Checked, 0);
        // Replacing works on the selected row. It takes the window's present band, so row 0
        // changes from 1250 to 2500.
        list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        manager->RunCommand(COverlayManagerDlg::IDC_REPLACE);
        EXPECT_EQ(list->GetItemText(0), "2500");
        EXPECT_FALSE(list->IsItemChecked(0));
        EXPECT_EQ(GetPolarCurves()[0]->Checked, 0);

        // "Update" takes an edited label and leaves the manager open.
        list->SetItemText(1, "on axis");
        // SetItemText changes the cell without a label edit, so the model is told by hand that a
        // name was edited.
        manager->Model().OnNameEdited();
        wxCommandEvent update(wxEVT_BUTTON, wxID_OK);
        manager->ProcessWindowEvent(update);
        EXPECT_EQ(GetPolarCurves()[1]->Label, "on axis");
        EXPECT_TRUE(PolarOverlayManagerTracker().IsDialogOpen());

        // The bitmap itself is not needed. Drawing again refreshes LastDrawing(), which would
        // otherwise predate the replaced and renamed overlays.
        dialog.View()->RenderBitmap(dialog.View()->GetClientSize());
        // The legend lists the current band (2500 Hz) and the shown overlays only: the hidden
        // replaced one (also 2500 Hz) is left out.
        std::map<std::string, int> legend;
        for (const DirectivityText& t : dialog.View()->LastDrawing().Texts)
            ++legend[t.Text];
        // Would be 2 if the hidden overlay were listed as well. A label that is absent reads as 0
        // from the map, so it fails the check without an exception.
        EXPECT_EQ(legend["2500"], 1);
        EXPECT_EQ(legend["on axis"], 1);
        EXPECT_EQ(legend["2000"], 1);
        EXPECT_EQ(dialog.View()->LastDrawing().Curves.size(), 3u); // the band and two overlays
        EXPECT_TRUE(SaveScreenshot(&dialog, "directivity-polar-overlays.png", KELVO_BINARY_DIR));
    }
    // The manager goes with its window; the overlays stay.
    EXPECT_FALSE(PolarOverlayManagerTracker().IsDialogOpen());
    // Replacing changed an entry in place, so three adds still make three overlays.
    EXPECT_EQ(GetPolarCurves().size(), 3u);
}

TEST_F(PlotFixture, MenusCarryTheirCommands) {
    CDlgDirectivityPlot dialog(nullptr);
    dialog.SavePlacement = false;
    dialog.OnInitDialog();
    // These menus are attached to no menu bar, so the test owns them. The table below holds plain
    // pointers that are valid while these two live.
    std::unique_ptr<wxMenu> file(dialog.CreateFileMenu());
    std::unique_ptr<wxMenu> edit(dialog.CreateGraphMenu());
    struct Item { wxMenu* menu; int id; const char* text; };
    const Item items[] = {
        {file.get(), kCmdCreateDpf, "&Create directivity pattern file"},
        {file.get(), kCmdSaveDpf, "&Save directivity pattern file"},
        {file.get(), kCmdLoadDpf, "&Load directivity  pattern file"},
        {file.get(), kCmdExportPolar1Text, "ASCII  file"},
        {file.get(), kCmdExportPolar3Csv, "CSV file"},
        {file.get(), kCmdExportDiText, "&ASCII file"},
        {file.get(), kCmdDirFileInfo, "File &Info"},
        {edit.get(), kCmdCopy, "&Copy\tCtrl+C"},
        {edit.get(), kCmdBwBackground, "&B/W background color\tCtrl+B"},
        {edit.get(), kCmdPolarThickLine, "Thick &Line (in polar plot)"},
        {edit.get(), kCmdThickGrid, "Thick &Grid (and contour lines)"},
    };
    for (const Item& item : items) {
        // FindItem by id also searches submenus, so an entry is found at whatever depth it sits.
        wxMenuItem* found = item.menu->FindItem(item.id);
        ASSERT_NE(found, nullptr) << item.id;
        // GetItemLabel keeps the ampersands and the shortcut after the tab, so mnemonics,
        // accelerators and double spaces must match exactly.
        EXPECT_EQ(found->GetItemLabel(), item.text) << item.id;
    }
    // Without the dialog that makes a set from a series, "&Create" is not offered.
    UpdateMenuCommandUI(&dialog, file.get());
    // Compared with the runner's presence and not with a fixed answer, so the test holds whether
    // or not one is registered.
    EXPECT_EQ(file->FindItem(kCmdCreateDpf)->IsEnabled(), HasMakeDirectivityRunner());
}
