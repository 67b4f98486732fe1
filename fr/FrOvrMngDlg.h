// fr/FrOvrMngDlg.h — the "FR Overlay Manager": the overlay-manager dialog over the smoothed
// response graph's overlays of its plot kind.
#pragma once

#include "ui/OverlayManagerDlg.h"

class CFrView;

// The graph's overlay array of its plot kind as the manager sees it.
class FrOverlayListAdapter : public OverlayListAdapter {
public:
    explicit FrOverlayListAdapter(CFrView* graph);
    int Count() const override;
    std::string Name(int i) const override;
    void SetName(int i, const std::string& name) override;
    bool Visible(int i) const override;
    void SetVisible(int i, bool visible) override;
    int ColorSlot(int i) const override;
    void SetColorSlot(int i, int slot) override;
    void Delete(int i) override;
    void DeleteAll() override;
    bool AddWhole() override;
    bool AddAboveCursor() override;
    bool AddBelowCursor() override;
    bool Replace(int i) override;
    void Repaint() override;

private:
    CFrView* graph_;
    int plotKind_;
};

// Holds the adapter so that it exists before the dialog that uses it.
struct FrOverlayListHolder {
    explicit FrOverlayListHolder(CFrView* graph) : overlays(graph) {}
    FrOverlayListAdapter overlays;
};

class CFrOvrMngDlg : private FrOverlayListHolder, public COverlayManagerDlg {
public:
    enum : int { kDialogId = 226 };
    CFrOvrMngDlg(wxWindow* parent, CFrView* graph);
};
