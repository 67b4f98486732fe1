// ui/OverlayManagerModel.cpp — the commands of the overlay managers.
#include "ui/OverlayManagerModel.h"

#include "platform/UserMessages.h"

#include <algorithm>

// Carries out the manager's commands on the adapter: it checks rows and selections, tells the user
// why a command is refused, and repaints the graph after a change. The boolean results tell the
// dialog whether to change its rows. CommitNames leaves the repaint to its caller.
void OverlayManagerModel::OnCheck(int row, bool checked) {
    if (row < 0 || row >= list_.Count())
        return;
    list_.SetVisible(row, checked);
    list_.Repaint();
}

// Repaints whether or not the adapter added anything; the result is the adapter's own answer.
bool OverlayManagerModel::Add(AddKind kind) {
    bool added = false;
    switch (kind) {
    case AddKind::Whole: added = list_.AddWhole(); break;
    case AddKind::AboveCursor: added = list_.AddAboveCursor(); break;
    case AddKind::BelowCursor: added = list_.AddBelowCursor(); break;
    }
    list_.Repaint();
    return added;
}

// A refusal leaves the overlays untouched and skips the repaint. The row itself goes to the
// adapter unchecked, so it must be a current one.
bool OverlayManagerModel::Replace(const std::vector<int>& selected) {
    if (selected.empty()) {
        ShowMessage("Please, first make selection of one item!");
        return false;
    }
    if (selected.size() > 1) {
        ShowMessage("Please select only one item!");
        return false;
    }
    const bool replaced = list_.Replace(selected[0]);
    list_.Repaint();
    return replaced;
}

bool OverlayManagerModel::DeleteSelected(std::vector<int> selected) {
    // From the last row down, so that the rows still to go keep their positions.
    std::sort(selected.begin(), selected.end());
    // A repeated row would delete twice at one position: {2, 2} would also take the overlay that
    // moved up from 3. unique drops only neighbouring duplicates, hence the sort first.
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    bool deleted = false;
    for (auto row = selected.rbegin(); row != selected.rend(); ++row)
        if (*row >= 0 && *row < list_.Count()) {
            list_.Delete(*row);
            deleted = true;
        }
    if (deleted)
        list_.Repaint();
    return deleted;
}

void OverlayManagerModel::DeleteAll() {
    list_.DeleteAll();
    list_.Repaint();
}

// The colour mode is tested first, so its message appears even with nothing selected. Use *row
// only when the result is true.
bool OverlayManagerModel::ColorRow(const std::vector<int>& selected, bool individualColors, int* row) const {
    if (!individualColors) {
        ShowMessage("Color change not allowed in sigle color mode!");
        return false;
    }
    if (selected.empty()) {
        ShowMessage("Please, first make selection of one item!");
        return false;
    }
    if (selected.size() > 1) {
        ShowMessage("Please, select only one item!");
        return false;
    }
    *row = selected[0];
    return *row >= 0 && *row < list_.Count();
}

void OverlayManagerModel::SetColor(int row, int slot) {
    if (row < 0 || row >= list_.Count())
        return;
    list_.SetColorSlot(row, slot);
    list_.Repaint();
}

void OverlayManagerModel::CheckAll() {
    for (int i = 0; i < list_.Count(); ++i)
        list_.SetVisible(i, true);
    list_.Repaint();
}

// Without an edit nothing is written. The lower count bounds the loop: three overlays and two
// texts touch only rows 0 and 1.
void OverlayManagerModel::CommitNames(const std::vector<std::string>& texts) {
    if (!namesEdited_)
        return;
    const int rows = std::min(list_.Count(), static_cast<int>(texts.size()));
    for (int i = 0; i < rows; ++i)
        if (list_.Name(i) != texts[i])
            list_.SetName(i, texts[i]);
}
