// tests/tarvi/GraphDialogChecks.h — what the graph dialogs of the voltage sweeps share:
// the arrow keys on the graph's cursor, the overlay manager's selected rows, and a graph-setup
// dialog that refuses a value out of range and whose Default only fills its fields.
#pragma once

#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "ui/OverlayManagerDlg.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

inline void PressKey(wxWindow& graph, int key, int times) {
    for (int i = 0; i < times; ++i) {
        wxKeyEvent press(wxEVT_KEY_DOWN);
        press.m_keyCode = key;
        graph.ProcessWindowEvent(press);
    }
}

// `rightPresses` of the right arrow reach the last point and no further, `leftPresses` of the
// left one then reach the first and no further.
inline void CheckArrowKeysStopAtTheEnds(wxWindow& graph, const int& cursor, int last, int rightPresses,
                                        int leftPresses) {
    PressKey(graph, WXK_RIGHT, rightPresses);
    EXPECT_EQ(cursor, last) << "never past the last point";
    PressKey(graph, WXK_LEFT, leftPresses);
    EXPECT_EQ(cursor, 0) << "never below the first point";
}

// Three overlays of the current record, each with the next colour and the name "previous";
// the middle one renamed so that a deletion shows which rows went. There is no fourth to
// replace.
template <class Graph, class Record> void AddThreeOverlaysNamingTheMiddle(Graph& graph, std::vector<Record>& overlays) {
    for (int i = 0; i < 3; ++i)
        graph.AddOverlay();
    ASSERT_EQ(overlays.size(), 3u);
    EXPECT_EQ(overlays[2].colorIndex, 2);
    EXPECT_EQ(overlays[2].name, "previous");
    overlays[1].name = "middle";
    EXPECT_FALSE(graph.ReplaceOverlay(3));
}

// The first and the last of the three rows selected and deleted: the middle one is left.
template <class Record> void DeleteFirstAndLastRows(COverlayManagerDlg& manager, wxListCtrl& list,
                                                   const std::vector<Record>& overlays) {
    ASSERT_EQ(list.GetItemCount(), 3);
    list.SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list.SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    manager.RunCommand(COverlayManagerDlg::IDC_DELETE_SELECTED);
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(overlays[0].name, "middle");
}

// Out-of-range text in `badEdits` makes Store show one message and keep `stored` at `kept`;
// Default then fills `defaults` into the fields and still stores nothing.
inline void CheckRefusedStoreAndDefaults(wxWindow& setup, const std::function<bool()>& store, int defaultButton,
                                         const std::vector<std::pair<int, const char*>>& badEdits,
                                         float& stored, float kept,
                                         const std::vector<std::pair<int, const char*>>& defaults) {
    auto edit = [&](int id) { return wxDynamicCast(setup.FindWindow(id), wxTextCtrl); };
    RecordingMessages shown;
    for (const auto& [id, text] : badEdits)
        edit(id)->ChangeValue(text);
    EXPECT_FALSE(store());
    EXPECT_EQ(shown.shown.size(), 1u);
    EXPECT_FLOAT_EQ(stored, kept) << "nothing stored after a refusal";
    Click(setup, defaultButton);
    for (const auto& [id, text] : defaults)
        EXPECT_EQ(edit(id)->GetValue(), text);
    EXPECT_FLOAT_EQ(stored, kept) << "Default fills the fields only";
}
