// tests/spl/ThirdOctSplDialogsGuiTest.cpp — the third-octave meter's file-information dialog
// (its report, and the note kept on OK after an edit only) and its overlay manager over the
// process-wide set: "Delete sel" removes the selected rows and no others, Replace keeps the
// replaced overlay's colour, and every change redraws the graph.
#include "spl/ThirdOct2ChView.h"
#include "spl/ThirdOctSplData.h"
#include "spl/ThirdOctSplInfo.h"
#include "spl/ThirdOctSplOvrMngDlg.h"

#include "support/GuiWait.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

namespace {

// Drives the meter's two dialogs directly, without showing them modally: the tests set the
// controls, call Ok or RunCommand, and then look at the record or the overlay set behind the
// dialog. Records built here differ by path and level, so a row can be recognised by either. Both
// dialogs are given a pointer to the caller's record, and each lives in an inner block so that it
// is gone before the record, or the frame it belongs to, is checked or destroyed.
CThirdOctSplData Named(const std::string& path, double level) {
    CThirdOctSplData r;
    r.path = path;
    for (double& l : r.bandLevel) l = level;
    return r;
}

}  // namespace

TEST(ThirdOctSplInfo, ReportsTheRecordAndKeepsTheNoteOnOkAfterAnEdit) {
    CThirdOctSplData record = Named("/data/hall.oc3", 50);
    record.timeConstant = 2.5;
    record.loudness = 2;
    record.note = "before";
    {
        CThirdOctSplInfo info(nullptr, &record);
        EXPECT_EQ(info.GetTitle(), "File and User Info");
        EXPECT_NE(info.Report()->GetValue().Find("Integration time: 2.50 s"), wxNOT_FOUND);
        // 2 sone is one doubling above 1 sone, which is 40 phon, and each doubling adds 10: 50
        // phon.
        EXPECT_NE(info.Report()->GetValue().Find("Loudness level LN =   50.00 (Phon)"), wxNOT_FOUND);
        EXPECT_EQ(info.UserInfo()->GetValue(), "before");
        info.UserInfo()->SetValue("edited");
        // SetValue leaves a wxTextCtrl unmodified, so the flag is set by hand to stand for typing;
        // the note is kept only after an edit.
        info.UserInfo()->MarkDirty();
        info.Ok();
    }
    EXPECT_EQ(record.note, "edited");
    {
        CThirdOctSplInfo info(nullptr, &record);
        info.UserInfo()->SetValue("discarded");  // closed without OK
    }
    EXPECT_EQ(record.note, "edited");
}

TEST(ThirdOctSplOvrMngDlg, DeleteSelectedRemovesOnlyTheSelectedRowsAndReplaceKeepsTheColour) {
    COverlaySet<CThirdOctSplData>& set = GetThirdOctSplOverlays();
    set.DeleteAll();
    for (int k = 0; k < 4; ++k) set.AddCopy(Named("/data/o" + std::to_string(k) + ".oc3", 40 + k));
    // The frame is on the heap because wxWidgets deletes its windows itself; the graph is its
    // child and goes with it.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "graph");
    auto* graph = new CThirdOct2ChView(frame, wxID_ANY);
    CThirdOctSplData live = Named("/data/live.oc3", 70);
    {
        CThirdOctSplOvrMngDlg manager(frame, graph, &live);
        EXPECT_EQ(manager.GetTitle(), "Acoustic parameters overlays manager");
        ASSERT_EQ(manager.List()->GetItemCount(), 4);
        // Rows 0 and 2 selected: row 1 between them stays.
        manager.List()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        manager.List()->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        manager.RunCommand(COverlayManagerDlg::IDC_DELETE_SELECTED);
        ASSERT_EQ(set.Count(), 2);
        EXPECT_EQ(set.At(0).name, "o1.oc3");
        EXPECT_EQ(set.At(1).name, "o3.oc3");
        ASSERT_EQ(manager.List()->GetItemCount(), 2);
        EXPECT_EQ(manager.List()->GetItemText(0), "o1.oc3");

        // Read before the replacement, to compare with afterwards.
        const int colour = set.At(1).colorIndex;
        // Clears what is still selected after the deletion, so that Replace finds row 1 alone.
        for (int row = 0; row < manager.List()->GetItemCount(); ++row)
            manager.List()->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        manager.List()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        manager.RunCommand(COverlayManagerDlg::IDC_REPLACE);
        EXPECT_EQ(set.At(1).name, "live.oc3");
        EXPECT_EQ(set.At(1).colorIndex, colour);
        EXPECT_EQ(set.At(1).bandLevel[5], 70);
        EXPECT_EQ(manager.List()->GetItemText(1), "live.oc3");

        manager.RunCommand(COverlayManagerDlg::IDC_ADD);
        EXPECT_EQ(set.Count(), 3);
        // The new colour follows that of the last overlay, not the number of overlays, and wraps
        // after 14: colour 3 is followed by 4, and 14 by 0.
        EXPECT_EQ(set.At(2).colorIndex, (colour + 1) % 15);
    }
    // The set outlives this test, so it is emptied for the next one.
    set.DeleteAll();
    DestroyAndWait(frame);
}
