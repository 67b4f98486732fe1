// The overlay manager over the smoothed response's overlays while modal: rows mirror the
// overlays, a check notification sets the visible flag to the box's state, "D&elete sel"
// deletes the selected rows only, colours in single-colour mode are refused, renames are
// kept only on OK, and the colour cell shows the overlay's colour.
#include "fr/FrOvrMngDlg.h"

#include "core/SampleBuffers.h"
#include "fr/FrView.h"
#include "ir/GraphWindowTestSupport.h"
#include "support/GuiWait.h"
#include "support/RecordingMessages.h"

#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

namespace {

// Each test starts with three overlays in the shared array of plot kind 1, and the dialog works on
// that same array, so list row i and Overlays()[i] can be compared directly. The array and the
// graph colours are global and outlive a test, which is why SetUp empties the one and saves the
// other, and TearDown undoes both.
class FrManager : public ::testing::Test {
protected:
    void SetUp() override {
        InitGraphColorsFromSystem();
        SetIsBWBkgColor(0);
        saved = *GetGraphColors();
        settings = FrViewSettings{};
        GetFrOverlayArray(1)->clear();
        frame = new wxFrame(nullptr, wxID_ANY, "graph", wxDefaultPosition, wxSize(800, 500));
        graph = new CFrView(frame, wxID_ANY, &settings);
        PirHeader header{};
        header.SampleRate = 48000;
        header.SampleRateKHz = 48;
        header.Sensitivity = 1;
        std::vector<float> spectrum(4096, 0.0f);
        spectrum[0] = 1.0f / 4096;
        PirAnalysisSettings analysis;
        ASSERT_TRUE(graph->Fr().InitResponse(header, spectrum.data(), analysis));
        graph->Fr().Response().Recompute();
        // The title at the moment of adding becomes the overlay's name, so rows 0, 1 and 2 are
        // "one", "two" and "three".
        for (const char* name : {"one", "two", "three"}) {
            graph->Fr().DocumentTitle = name;
            graph->Fr().AddOverlayWhole();
        }
    }
    void TearDown() override {
        *GetGraphColors() = saved;
        GetFrOverlayArray(1)->clear();
        DestroyAndWait(frame);
    }
    // Sends the notification straight to the list's handler without touching the box itself.
    // ProcessEvent returns after the handler has run, so the flag can be checked on the next line.
    static void Notify(wxListCtrl* list, int row, bool checked) {
        wxListEvent event(checked ? wxEVT_LIST_ITEM_CHECKED : wxEVT_LIST_ITEM_UNCHECKED, list->GetId());
        event.m_itemIndex = row;
        event.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(event);
    }
    // Adds to the current selection and never clears it; a test that wants to move the selection
    // must deselect the old rows itself.
    static void Select(wxListCtrl* list, std::initializer_list<int> rows) {
        for (int row : rows)
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    const FrOverlayArray& Overlays() { return *GetFrOverlayArray(1); }

    // The view is given this object's address, so it has to stay alive until TearDown has
    // destroyed the frame.
    FrViewSettings settings;
    GraphColors saved;
    wxFrame* frame = nullptr;
    // Owned by the frame as its child window and destroyed with it, so it is never deleted here.
    CFrView* graph = nullptr;
};

}  // namespace

TEST_F(FrManager, RowsMirrorTheOverlaysAndChecksSetTheState) {
    (*GetFrOverlayArray(1))[1]->Visible = 0;
    CFrOvrMngDlg dialog(frame, graph);
    RunModal(dialog, [&] {
        wxListCtrl* list = dialog.List();
        ASSERT_EQ(list->GetItemCount(), 3);
        EXPECT_EQ(list->GetItemText(2), "three");
        EXPECT_TRUE(list->IsItemChecked(0));
        EXPECT_FALSE(list->IsItemChecked(1));
        wxListItem column;
        // The mask names the fields GetColumn fills in; without it the text would stay empty.
        column.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(0, column);
        EXPECT_EQ(column.GetText(), "Magnitude response");
        // A notification sets the flag to the box's state: a repeated one changes nothing.
        Notify(list, 0, false);
        Notify(list, 0, false);
        EXPECT_EQ(Overlays()[0]->Visible, 0);
        Notify(list, 1, true);
        Notify(list, 1, true);
        EXPECT_EQ(Overlays()[1]->Visible, 1);
    });
    // Cancel does not bring a hidden overlay back.
    EXPECT_EQ(Overlays()[0]->Visible, 0);
}

TEST_F(FrManager, DeleteSelectedDeletesOnlyTheSelectedRows) {
    CFrOvrMngDlg dialog(frame, graph);
    RunModal(dialog, [&] {
        // Rows with a gap between them: once row 0 is gone, "three" sits at row 1, so a deletion
        // that went upwards with the old indices would miss it.
        Select(dialog.List(), {0, 2});
        dialog.RunCommand(COverlayManagerDlg::IDC_DELETE_SELECTED);
        // The assertion guards the index below it; a failure leaves only the lambda, and the
        // dialog is still closed by RunModal.
        ASSERT_EQ(Overlays().size(), 1u);
        EXPECT_EQ(Overlays()[0]->Name, "two");
        ASSERT_EQ(dialog.List()->GetItemCount(), 1);
        EXPECT_EQ(dialog.List()->GetItemText(0), "two");
        dialog.RunCommand(COverlayManagerDlg::IDC_DELETE_SELECTED);  // nothing selected
        EXPECT_EQ(Overlays().size(), 1u);
    });
}

TEST_F(FrManager, ReplaceAndColourNeedOneSelectedRow) {
    CFrOvrMngDlg dialog(frame, graph);
    RunModal(dialog, [&] {
        RecordingMessages messages;
        dialog.RunCommand(COverlayManagerDlg::IDC_REPLACE);
        Select(dialog.List(), {0, 1});
        dialog.RunCommand(COverlayManagerDlg::IDC_REPLACE);
        dialog.RunCommand(COverlayManagerDlg::IDC_COLOR);
        EXPECT_EQ(messages.shown, (std::vector<std::string>{"Please, first make selection of one item!",
                                                             "Please select only one item!",
                                                             "Please, select only one item!"}));
        // Rows 0 and 1 are still selected, yet the message expected is the one about the colour
        // mode: that check comes before the count of selected rows.
        GetGraphColors()->individualOverlayColors = 0;
        messages.shown.clear();
        dialog.RunCommand(COverlayManagerDlg::IDC_COLOR);
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Color change not allowed in sigle color mode!"});
        GetGraphColors()->individualOverlayColors = 1;

        // Leaves row 1 as the only selected row, so the slot picked next must land in
        // Overlays()[1].
        dialog.List()->SetItemState(0, 0, wxLIST_STATE_SELECTED);
        // Takes the place of the interactive colour choice: it writes the slot through the pointer
        // and returns true for accepted.
        dialog.PickColorSlot = [](int, int* chosen) {
            *chosen = 7;
            return true;
        };
        dialog.RunCommand(COverlayManagerDlg::IDC_COLOR);
        EXPECT_EQ(Overlays()[1]->ColorSlot, 7);

        // Rows 1 and 2 are both selected for a moment; the next line drops row 1, since Replace
        // takes exactly one.
        Select(dialog.List(), {2});
        dialog.List()->SetItemState(1, 0, wxLIST_STATE_SELECTED);
        graph->Fr().DocumentTitle = "replaced";
        dialog.RunCommand(COverlayManagerDlg::IDC_REPLACE);
        EXPECT_EQ(Overlays()[2]->Name, "replaced");
        // A replacement takes the new title but still has slot 2, and the command leaves no row
        // selected.
        EXPECT_EQ(Overlays()[2]->ColorSlot, 2);
        EXPECT_EQ(dialog.List()->GetItemText(2), "replaced");
        EXPECT_TRUE(dialog.SelectedRows().empty());
    });
}

// Overlay 2 uses slot 7, so its cell is Rgb(10, 200, 30) with individual colours and slot 0's
// Rgb(250, 5, 5) in single-colour mode. The dialog is never shown: its constructor already fills
// the list, so it is built anew after each change of the flag.
TEST_F(FrManager, ColourCellShowsTheSlotsColour) {
    (*GetFrOverlayArray(1))[2]->ColorSlot = 7;
    GetGraphColors()->overlay[7] = Rgb(10, 200, 30);
    GetGraphColors()->overlay[0] = Rgb(250, 5, 5);
    for (int individual : {1, 0}) {
        GetGraphColors()->individualOverlayColors = individual;
        CFrOvrMngDlg dialog(frame, graph);
        wxListItem item;
        item.SetId(2);
        item.SetColumn(1);
        item.SetMask(wxLIST_MASK_IMAGE);
        ASSERT_TRUE(dialog.List()->GetItem(item));
        const wxImage swatch = dialog.List()->GetImageList(wxIMAGE_LIST_SMALL)->GetBitmap(item.GetImage()).ConvertToImage();
        const ColorRef expected = individual ? Rgb(10, 200, 30) : Rgb(250, 5, 5);
        EXPECT_EQ(Rgb(swatch.GetRed(5, 5), swatch.GetGreen(5, 5), swatch.GetBlue(5, 5)), expected) << individual;
    }
}

// Cancel has to come first: both passes share the same overlays, and after an OK the name would
// already be "renamed" when the Cancel pass expects "two".
TEST_F(FrManager, RenamesAreKeptOnlyOnOk) {
    for (int answer : {wxID_CANCEL, wxID_OK}) {
        CFrOvrMngDlg dialog(frame, graph);
        RunModal(dialog, [&] {
            dialog.List()->SetItemText(1, "renamed");
            // SetItemText raises no edit event, so one is sent by hand. It carries the row but no
            // label, which means the new name has to come from the list.
            wxListEvent edited(wxEVT_LIST_END_LABEL_EDIT, dialog.List()->GetId());
            edited.m_itemIndex = 1;
            edited.SetEventObject(dialog.List());
            dialog.List()->GetEventHandler()->ProcessEvent(edited);
            // Without this click the dialog ends as cancelled when the lambda returns.
            if (answer == wxID_OK)
                Click(dialog, wxID_OK);
        });
        EXPECT_EQ(Overlays()[1]->Name, answer == wxID_OK ? "renamed" : "two");
    }
}

TEST_F(FrManager, AddsAndChecksAll) {
    CFrOvrMngDlg dialog(frame, graph);
    RunModal(dialog, [&] {
        // Hides one overlay first, so that "check all" has a flag to turn from 0 to 1.
        Notify(dialog.List(), 0, false);
        graph->Fr().SetCursorIndex(0);
        dialog.RunCommand(COverlayManagerDlg::IDC_ADD_BELOW);  // a cursor at 0: nothing
        EXPECT_EQ(dialog.List()->GetItemCount(), 3);
        // Adding the whole curve does not depend on the cursor, which is still at 0 here, so the
        // count goes from 3 to 4.
        dialog.RunCommand(COverlayManagerDlg::IDC_ADD);
        ASSERT_EQ(dialog.List()->GetItemCount(), 4);
        EXPECT_EQ(Overlays().size(), 4u);
        dialog.RunCommand(COverlayManagerDlg::IDC_CHECK_ALL);
        for (const auto& overlay : Overlays())
            EXPECT_EQ(overlay->Visible, 1);
        EXPECT_TRUE(dialog.List()->IsItemChecked(0));
        dialog.RunCommand(COverlayManagerDlg::IDC_DELETE_ALL);
        EXPECT_EQ(dialog.List()->GetItemCount(), 0);
        EXPECT_TRUE(Overlays().empty());
    });
}
