// ui/OverlayManagerModel.h — what every overlay manager does with its list of overlays, in
// numbers: the rows follow the overlays by position, check boxes set the visible flags, and
// the add, replace, delete, colour and rename commands with their refusals (no wx). Each
// manager states its overlays through an OverlayListAdapter.
#pragma once

#include <string>
#include <vector>

// The overlays a manager lists, in array order, and the graph they are drawn on.
class OverlayListAdapter {
public:
    virtual ~OverlayListAdapter() = default;
    virtual int Count() const = 0;
    virtual std::string Name(int i) const = 0;
    virtual void SetName(int i, const std::string& name) = 0;
    virtual bool Visible(int i) const = 0;
    virtual void SetVisible(int i, bool visible) = 0;
    virtual int ColorSlot(int i) const = 0;
    virtual void SetColorSlot(int i, int slot) = 0;
    // Removes overlay i from the array and frees it.
    virtual void Delete(int i) = 0;
    virtual void DeleteAll() = 0;
    // The add commands: true when an overlay was appended at the end.
    virtual bool AddWhole() = 0;
    virtual bool AddAboveCursor() = 0;
    virtual bool AddBelowCursor() = 0;
    // Overlay i made anew from the current curve, its colour slot kept.
    virtual bool Replace(int i) = 0;
    virtual void Repaint() = 0;
};

class OverlayManagerModel {
public:
    explicit OverlayManagerModel(OverlayListAdapter& list) : list_(list) {}

    // A row's check box changed to `checked`: the overlay's visible flag takes that state.
    void OnCheck(int row, bool checked);
    void OnNameEdited() { namesEdited_ = true; }
    bool NamesEdited() const { return namesEdited_; }

    enum class AddKind { Whole, AboveCursor, BelowCursor };
    bool Add(AddKind kind);
    // Exactly one selected row, else "Please, first make selection of one item!" (none) or
    // "Please select only one item!"; then that overlay is made anew.
    bool Replace(const std::vector<int>& selectedRows);
    // Deletes the selected rows' overlays, and only those.
    bool DeleteSelected(std::vector<int> selectedRows);
    void DeleteAll();
    // Whether the colour of the selected row may change: refused in single-colour mode
    // ("Color change not allowed in sigle color mode!"), and unless exactly one row is
    // selected. Gives that row.
    bool ColorRow(const std::vector<int>& selectedRows, bool individualColors, int* row) const;
    void SetColor(int row, int slot);
    void CheckAll();
    // OK: the rows' texts become the overlays' names where they differ (only after an edit).
    void CommitNames(const std::vector<std::string>& rowTexts);

    OverlayListAdapter& List() { return list_; }

private:
    OverlayListAdapter& list_;
    bool namesEdited_ = false;
};
