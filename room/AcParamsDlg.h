// room/AcParamsDlg.h — "Room Acoustical Parameters" (dialog 262, menu 264): one room
// parameter of a CRevEstData record as a graph, with its axis controls, overlays and table;
// and "Acoustic parameters overlays manager" (dialog 266) over the room-parameter overlays.
#pragma once

#include "room/AcParamsView.h"
#include "ui/GraphHostDialog.h"
#include "ui/OverlayManagerDlg.h"

class CRevEstData;
class wxCheckBox;
class wxChoice;

enum AcParmsViewDlgId : int {
    IDD_AC_PARMS_VIEW = 262,
    IDC_ACP_GRAPH = 1474,
    IDC_ACP_KIND = 1149,
    IDC_ACP_TOP_SPIN = 1207,
    IDC_ACP_SHIFT_SPIN = 1104,
    IDC_ACP_FIT = 1097,
    IDC_ACP_SET = 1257,
    IDC_ACP_OVERLAYS = 1243,
    IDC_ACP_TABLE = 1475,
    IDC_ACP_COPY = 1148,
    IDC_ACP_BW = 1218,
    IDC_ACP_THICK_GRID = 1629,
    ID_ACP_DELETE_ALL_OVERLAYS = 37543,
    ID_ACP_DELETE_LAST_OVERLAY = 37692,
};

class CAcParmsViewDlg : public CGraphHostDialog {
public:
    // The record (not owned) must outlive the dialog.
    CAcParmsViewDlg(wxWindow* parent, CRevEstData* record);
    bool OnInitDialog() override;

    CAcParamsView* View() const { return view_; }
    wxChoice* KindList() const { return kind_; }
    wxCheckBox* ThickGridBox() const { return thickGrid_; }

    // The commands, also run directly by tests.
    void SelectKind(int kind);
    void ToggleThickGrid();
    void OpenTable();
    void OpenSetup();
    wxMenu* CreateEditMenu();

protected:
    void OnThickGrid(wxCommandEvent& event) override;

private:
    CRevEstData* record_;
    CAcParamsView* view_ = nullptr;
    wxChoice* kind_ = nullptr;
    wxCheckBox* thickGrid_ = nullptr;
};

// The room-parameter overlays as the manager sees them.
class AcParamsOverlayListAdapter : public OverlayListAdapter {
public:
    explicit AcParamsOverlayListAdapter(CAcParamsView* graph) : graph_(graph) {}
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
    // A band graph has no cursor range to cut an overlay from: these add nothing.
    bool AddAboveCursor() override { return false; }
    bool AddBelowCursor() override { return false; }
    bool Replace(int i) override;
    void Repaint() override;

private:
    CAcParamsView* graph_;
};

// Holds the adapter so that it exists before the dialog that uses it.
struct AcParamsOverlayListHolder {
    explicit AcParamsOverlayListHolder(CAcParamsView* graph) : overlays(graph) {}
    AcParamsOverlayListAdapter overlays;
};

class CAcParOvrMngDlg : private AcParamsOverlayListHolder, public COverlayManagerDlg {
public:
    enum : int { kDialogId = 266 };
    CAcParOvrMngDlg(wxWindow* parent, CAcParamsView* graph);
};
