// Tarvi's overlay manager and File Info on a real document: the rows stand for the
// document's overlays by index; "D&elete sel" removes the selected rows and keeps the ones
// between them; "&Replace sel" refuses in this program's words and shows the replaced
// overlay's name and check box; a check box hides its overlay at once; colour changes are
// refused in single-colour mode whatever is selected; renames are taken only on OK. File Info
// shows the record's summary and marks the document modified only after an edit of the text.
// The frame offers the commands with their enabling rules.
#include "steppedsine/TarviRecordBytes.h"

#include "ir/ProgramStartup.h"
#include "platform/SettingsStore.h"
#include "tarvi/TarviDoc.h"
#include "steppedsine/TarviFileInfo.h"
#include "tarvi/TarviFileInfoDlg.h"
#include "steppedsine/TarviImpedanceOverlays.h"
#include "tarvi/TarviMainFrame.h"
#include "tarvi/TarviOverlayCommands.h"
#include "tarvi/TarviOvrMngDlg.h"
#include "steppedsine/TarviSettings.h"
#include "support/CountingView.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>
#include <wx/docview.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace tarvi;

namespace {

// Drives the overlay manager, File Info and the frame's commands on a document built afresh for
// each test. The document holds five overlays, r0 to r4, with r1 hidden, and a longer current
// record named "current.hsw". Tests act on a dialog while it runs modally, then compare its rows
// with the document's overlays through Rows and Overlays, which write both in one format. Repaints
// are seen through view_, whose updates count is read before and after an action.
class OverlayManagerGui : public ::testing::Test {
protected:
    void SetUp() override {
        InitAllTarviSettings();
        tarvi::SetIsBWBkgColor(0);
        manager_ = new CProgramDocManager;
        manager_->SetMaxDocsOpen(1);
        // The template registers itself with the manager, which deletes it, so nothing here keeps
        // the pointer. CountingView takes the place of the program's view so that tests can count
        // repaints.
        new wxDocTemplate(manager_, "Tarvi Files (*.hsw)", "*.hsw", "", "hsw", "Tarvi.Document", "Tarvi.Document",
                          CLASSINFO(CTarviDoc), CLASSINFO(CountingView));
        // A fatal failure here skips the test body but still runs TearDown, which is why TearDown
        // checks doc_ for null.
        ASSERT_NE(manager_->CreateDocument(wxString(), wxDOC_NEW), nullptr);
        doc_ = wxDynamicCast(manager_->GetCurrentDocument(), CTarviDoc);
        ASSERT_NE(doc_, nullptr);
        view_ = dynamic_cast<CountingView*>(doc_->GetFirstView());
        for (const char* name : {"r0", "r1", "r2", "r3", "r4"}) {
            doc_->m_current = MakeRecord(4);
            doc_->m_current.name = name;
            doc_->AddCurrentAsOverlay();
        }
        doc_->m_overlays[1].visible = 0;
        // Eight points against the overlays' four let a test tell by the count alone that an
        // overlay was replaced.
        doc_->m_current = MakeRecord(8);
        doc_->m_current.name = "current.hsw";
    }
    void TearDown() override {
        // Deleting the manager closes its document, and a document still marked modified would by
        // default ask whether to save it.
        if (doc_)
            doc_->Modify(false);
        delete manager_;
        // The settings and MeasurementRunning outlive the fixture, so they are put back for the
        // next test even when a check failed midway.
        InitAllTarviSettings();
        MeasurementRunning = 0;
    }
    // Adds rows to the selection and leaves those already selected: Select {2} followed by Select
    // {3} leaves two rows selected. A caller that wants one row must clear the others first.
    static void Select(wxListCtrl* list, std::initializer_list<int> rows) {
        for (int row : rows)
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    // Gives each row as its text and the state of its check box, so a ticked r0 reads "r0+" and an
    // unticked r1 reads "r1-".
    static std::vector<std::string> Rows(wxListCtrl* list) {
        std::vector<std::string> rows;
        for (int i = 0; i < list->GetItemCount(); ++i)
            rows.push_back(list->GetItemText(i).utf8_string() + (list->IsItemChecked(i) ? "+" : "-"));
        return rows;
    }
    std::vector<std::string> Overlays() const {
        std::vector<std::string> overlays;
        for (const TarviData& o : doc_->m_overlays)
            overlays.push_back(o.name + (o.visible ? "+" : "-"));
        return overlays;
    }

    wxDocManager* manager_ = nullptr;
    CTarviDoc* doc_ = nullptr;
    CountingView* view_ = nullptr;
};

}  // namespace

TEST_F(OverlayManagerGui, RowsStandForTheOverlaysAndDeleteSelectedKeepsTheRowsBetween) {
    CFrOvrMngDlg dialog(nullptr, doc_);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Overlay manager");
        EXPECT_EQ(dialog.FindWindow(COverlayManagerDlg::IDC_ADD)->GetLabel(), "&Add overlay");
        EXPECT_EQ(dialog.FindWindow(COverlayManagerDlg::IDC_COLOR)->GetLabel(), "&Change color");
        EXPECT_EQ(dialog.FindWindow(COverlayManagerDlg::IDC_ADD_ABOVE), nullptr);
        wxListItem column;
        // GetColumn fills in the fields that the mask asks for, so the mask has to be set before
        // the call.
        column.SetMask(wxLIST_MASK_TEXT);
        dialog.List()->GetColumn(0, column);
        EXPECT_EQ(column.GetText(), "Magnitude response");
        EXPECT_EQ(Rows(dialog.List()), Overlays());
        EXPECT_EQ(Overlays(), (std::vector<std::string>{"r0+", "r1-", "r2+", "r3+", "r4+"}));

        const int updates = view_->updates;
        // Rows 1 and 3 are apart so that shifting indices would show. Deleting index 1 first and
        // then index 3 of the shortened list would take r4 instead of r3 and leave r0, r2, r3.
        Select(dialog.List(), {1, 3});
        Click(dialog, COverlayManagerDlg::IDC_DELETE_SELECTED);
        EXPECT_EQ(Overlays(), (std::vector<std::string>{"r0+", "r2+", "r4+"}));
        EXPECT_EQ(Rows(dialog.List()), Overlays());
        EXPECT_GT(view_->updates, updates);
    });
}

TEST_F(OverlayManagerGui, ReplaceRefusesInItsWordsAndShowsTheReplacedOverlay) {
    CFrOvrMngDlg dialog(nullptr, doc_);
    RunModal(dialog, [&] {
        RecordingMessages messages;
        // The first click finds no row selected and the second finds two, which gives the two
        // refusals in this order.
        Click(dialog, COverlayManagerDlg::IDC_REPLACE);
        Select(dialog.List(), {0, 2});
        Click(dialog, COverlayManagerDlg::IDC_REPLACE);
        EXPECT_EQ(messages.shown, (std::vector<std::string>{"Please, first make selection of one item!",
                                                            "Please, select only one item!"}));
        EXPECT_EQ(Overlays(), (std::vector<std::string>{"r0+", "r1-", "r2+", "r3+", "r4+"}));

        // The hidden overlay 1 becomes the current record, visible: its row says so.
        doc_->m_overlays[1].colorIndex = 7;
        // Both rows of the refused attempt must be deselected, or selecting row 1 would make three
        // and be refused again.
        dialog.List()->SetItemState(0, 0, wxLIST_STATE_SELECTED);
        dialog.List()->SetItemState(2, 0, wxLIST_STATE_SELECTED);
        Select(dialog.List(), {1});
        Click(dialog, COverlayManagerDlg::IDC_REPLACE);
        EXPECT_EQ(messages.shown.size(), 2u);
        EXPECT_EQ(Overlays(), (std::vector<std::string>{"r0+", "current.hsw+", "r2+", "r3+", "r4+"}));
        EXPECT_EQ(Rows(dialog.List()), Overlays());
        EXPECT_EQ(doc_->m_overlays[1].count, 8);
        // The colour belongs to the overlay's place in the list: the 7 set before the replacement
        // stays, while name, points and visibility come from the current record.
        EXPECT_EQ(doc_->m_overlays[1].colorIndex, 7);
        EXPECT_TRUE(dialog.SelectedRows().empty());
    });
}

TEST_F(OverlayManagerGui, AddCheckAndColour) {
    CFrOvrMngDlg dialog(nullptr, doc_);
    RunModal(dialog, [&] {
        RecordingMessages messages;
        // Unticking a row hides its overlay and repaints at once.
        int updates = view_->updates;
        // The box is cleared before the event is sent, so a handler that reads the row's state
        // finds the new one.
        dialog.List()->CheckItem(0, false);
        wxListEvent unchecked(wxEVT_LIST_ITEM_UNCHECKED, dialog.List()->GetId());
        unchecked.m_itemIndex = 0;
        unchecked.SetEventObject(dialog.List());
        dialog.List()->GetEventHandler()->ProcessEvent(unchecked);
        EXPECT_EQ(doc_->m_overlays[0].visible, 0);
        EXPECT_GT(view_->updates, updates);
        // Row 0 was just unticked and r1 was hidden from the start, so this takes the count from
        // three to five.
        Click(dialog, COverlayManagerDlg::IDC_CHECK_ALL);
        EXPECT_EQ(doc_->CountCheckedOverlays(), 5);

        // Without a measurement nothing is added and nothing said.
        const TarviData measured = doc_->m_current;
        doc_->m_current = TarviData();
        // That nothing is said shows only at the end of the test, where the recorded messages are
        // the two colour refusals alone.
        Click(dialog, COverlayManagerDlg::IDC_ADD);
        EXPECT_EQ(dialog.List()->GetItemCount(), 5);
        doc_->m_current = measured;
        Click(dialog, COverlayManagerDlg::IDC_ADD);
        ASSERT_EQ(dialog.List()->GetItemCount(), 6);
        EXPECT_EQ(dialog.List()->GetItemText(5), "current.hsw");

        // Single-colour mode refuses even a valid selection; with individual colours the
        // chosen colour goes to the overlay.
        dialog.PickColorSlot = [](int, int* chosen) {
            *chosen = 11;
            return true;
        };
        tarvi::GetGraphColors()->word[TarviColors::kIndividualOverlays] = 0;
        Select(dialog.List(), {2});
        Click(dialog, COverlayManagerDlg::IDC_COLOR);
        EXPECT_EQ(doc_->m_overlays[2].colorIndex, 2);
        tarvi::GetGraphColors()->word[TarviColors::kIndividualOverlays] = 1;
        Click(dialog, COverlayManagerDlg::IDC_COLOR);
        EXPECT_EQ(doc_->m_overlays[2].colorIndex, 11);
        // Row 2 is still selected, so this makes two rows and brings the refusal for more than one
        // item.
        Select(dialog.List(), {3});
        Click(dialog, COverlayManagerDlg::IDC_COLOR);
        EXPECT_EQ(messages.shown, (std::vector<std::string>{"Color change not allowed in single color mode!",
                                                            "Please select only one item!"}));
    });
}

TEST_F(OverlayManagerGui, RenamesAreTakenOnlyOnOk) {
    // Cancel has to come first: both passes share one document, and after OK the overlay would no
    // longer be called r2.
    for (int answer : {wxID_CANCEL, wxID_OK}) {
        CFrOvrMngDlg dialog(nullptr, doc_);
        RunModal(dialog, [&] {
            // The event below carries only the row index, so the new name is to be found in the
            // row's text.
            dialog.List()->SetItemText(2, "renamed");
            wxListEvent edited(wxEVT_LIST_END_LABEL_EDIT, dialog.List()->GetId());
            edited.m_itemIndex = 2;
            edited.SetEventObject(dialog.List());
            dialog.List()->GetEventHandler()->ProcessEvent(edited);
            Click(dialog, answer);
        });
        EXPECT_EQ(doc_->m_overlays[2].name, answer == wxID_OK ? "renamed" : "r2");
    }
}

TEST_F(OverlayManagerGui, FileInfoShowsTheSummaryAndKeepsAnEditedText) {
    doc_->m_info = "caf\xE9";
    // Clears any mark left by building the document, so that the check after OK sees only what the
    // dialog did.
    doc_->Modify(false);
    // OK without an edit leaves the document unmodified.
    ASSERT_TRUE(InNextModal<CFileInfo>(
        [&] {
            wxCommandEvent command(wxEVT_MENU, ID_FILE_INFO);
            manager_->ProcessEvent(command);
        },
        [&](CFileInfo& dialog) {
            // The expected text comes from the same function on the same record, so this checks
            // that the dialog shows it, not its wording.
            EXPECT_EQ(dialog.Summary()->GetLabel().utf8_string(),
                      TarviFileInfoText(doc_->GetUserReadableName().utf8_string(), doc_->m_current));
            // The document holds the accented letter as the single byte E9; the edit box must show
            // the same letter, which is C3 A9 in UTF-8.
            EXPECT_EQ(dialog.InfoEdit()->GetValue(), wxString::FromUTF8("caf\xC3\xA9"));
            Click(dialog, wxID_OK);
        }));
    EXPECT_FALSE(doc_->IsModified());
    EXPECT_EQ(doc_->m_info, "caf\xE9");

    CFileInfo dialog(nullptr, doc_);
    RunModal(dialog, [&] {
        dialog.InfoEdit()->SetValue(wxString::FromUTF8("na\xC3\xAFve"));
        // SetValue leaves the control unmodified, so the mark is set by hand to stand for typing.
        // Without it, OK would look like the case above with no edit.
        dialog.InfoEdit()->MarkDirty();
        Click(dialog, wxID_OK);
    });
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(doc_->m_info, "na\xEFve");  // kept as the file stores it
}

TEST_F(OverlayManagerGui, FrameOffersTheCommandsByPlotTypeAndWhileIdle) {
    SettingsStore profile;
    auto* frame = new CMainFrame(manager_, &profile);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar->FindItem(ID_FILE_INFO), nullptr);
    EXPECT_EQ(bar->FindItem(ID_MANAGE_OVERLAYS)->GetItemLabel(), "&Manage overlays\tCtrl+M");
    EXPECT_EQ(bar->FindItem(ID_LOAD_IMPEDANCE_OVERLAY)->GetItemLabel(), "Load &impedance overlay");
    EXPECT_EQ(bar->FindItem(ID_DELETE_IMPEDANCE_OVERLAY)->GetItemLabel(), "Delete im&pedance overlay");
    // Asks the frame as the menu would. The event reports disabled until a handler enables it, so
    // a command without a rule reads as false.
    auto enabled = [&](int id) {
        wxUpdateUIEvent event(id);
        frame->ProcessWindowEvent(event);
        return event.GetEnabled();
    };
    // Plot type 0 allows every command, 1 only File Info, 2 and 3 all but the impedance pair. The
    // last row repeats plot type 0 with a measurement running, so the running state alone turns
    // everything off.
    struct Case {
        int plot, running;
        bool fileInfo, manage, impedance;
    } cases[] = {
        {0, 0, true, true, true},
        {1, 0, true, false, false},
        {2, 0, true, true, false},
        {3, 0, true, true, false},
        {0, 1, false, false, false},
    };
    for (const Case& c : cases) {
        GetTarviGraphSettings()->plotViewType = c.plot;
        MeasurementRunning = c.running;
        // On failure the two digits are the plot type and the running flag: "10" is plot type 1
        // while idle.
        EXPECT_EQ(enabled(ID_FILE_INFO), c.fileInfo) << c.plot << c.running;
        EXPECT_EQ(enabled(ID_MANAGE_OVERLAYS), c.manage) << c.plot << c.running;
        EXPECT_EQ(enabled(ID_LOAD_IMPEDANCE_OVERLAY), c.impedance) << c.plot << c.running;
        EXPECT_EQ(enabled(ID_DELETE_IMPEDANCE_OVERLAY), c.impedance) << c.plot << c.running;
    }
    // The last case leaves a measurement marked as running, a state in which the commands sent
    // below are disabled.
    MeasurementRunning = 0;
    GetTarviGraphSettings()->plotViewType = 0;

    // Delete empties the curves and repaints the document's views.
    DeleteTarviImpedanceOverlays();
    // One curve makes sure the list is not empty beforehand, so finding it empty afterwards proves
    // that the command removed it.
    AddTarviImpedanceOverlay(kTarviMagnitudePlot, {20, 40, 80}, {6, 7, 8});
    const int updates = view_->updates;
    wxCommandEvent command(wxEVT_MENU, ID_DELETE_IMPEDANCE_OVERLAY);
    frame->ProcessWindowEvent(command);
    EXPECT_TRUE(TarviImpedanceOverlays().empty());
    EXPECT_GT(view_->updates, updates);

    // The manager opens on the frame's document.
    EXPECT_TRUE(InNextModal<CFrOvrMngDlg>(
        [&] {
            wxCommandEvent manage(wxEVT_MENU, ID_MANAGE_OVERLAYS);
            frame->ProcessWindowEvent(manage);
        },
        [&](CFrOvrMngDlg& dialog) { EXPECT_EQ(dialog.List()->GetItemCount(), 5); }));
    // The frame was given the manager and the local profile, so it goes before either of them
    // does.
    delete frame;
}
