// fr/DftFrDlg.h — the "DFT frequency response" window: the graph with its step controls and
// plot kinds, and the commands of its menus (exports, a repeated measurement, saving, the
// overlay, units, colours, the delay for phase and the graph setup).
#pragma once

#include "fr/DftFrView.h"
#include "fr/GatedFrDlg.h"

#include <functional>
#include <string>

class IResponseHost;
class wxMenu;

// Command and control ids of the window.
enum DftFrDlgId : int {
    IDD_DFT_FR = 155,
    IDC_DFT_TOP_SPIN = IDC_GATED_TOP_SPIN,
    IDC_DFT_RANGE_SPIN = IDC_GATED_RANGE_SPIN,
    IDC_DFT_HIGH_SPIN = IDC_GATED_HIGH_SPIN,
    IDC_DFT_LOW_SPIN = IDC_GATED_LOW_SPIN,
    IDC_DFT_FIT = IDC_GATED_FIT,
    IDC_DFT_SET = IDC_GATED_SET,
    IDC_DFT_MAG = IDC_GATED_MAG,
    IDC_DFT_MAG_PHASE = IDC_GATED_MAG_PHASE,
    IDC_DFT_PHASE = IDC_GATED_PHASE,
    IDC_DFT_GROUP_DELAY = IDC_GATED_GROUP_DELAY,
    IDC_DFT_RECORD = IDC_GATED_RECORD,
    IDC_DFT_COPY = IDC_GATED_COPY,
    IDC_DFT_BW = IDC_GATED_BW,
    IDC_DFT_THICK_LINE = IDC_GATED_THICK_LINE,
    IDC_DFT_THICK_GRID = IDC_GATED_THICK_GRID,

    ID_DFT_EXPORT_TEXT = ID_GATED_EXPORT_TEXT,
    ID_DFT_EXPORT_CSV = 37762,
    ID_DFT_REPEAT = ID_GATED_REPEAT,
    ID_DFT_SAVE_PIR = ID_GATED_SAVE_PIR,
    ID_DFT_SET_OVERLAY = 37696,
    ID_DFT_SET_OVERLAY_KEY = 37542,
    ID_DFT_DELETE_OVERLAY = 37697,
    ID_DFT_COPY = kCmdCopy,
    ID_DFT_COLORS = ID_GATED_COLORS,
    ID_DFT_BW = kCmdBwBackground,
    ID_DFT_THICK_LINES = kCmdThickLines,
    ID_DFT_THICK_GRID = kCmdThickGrid,
    ID_DFT_PHASE_DELAY = ID_GATED_PHASE_DELAY,
    ID_DFT_MAGNITUDE = ID_GATED_MAGNITUDE,
    ID_DFT_MAGN_PHASE = ID_GATED_MAGN_PHASE,
    ID_DFT_PHASE_VIEW = ID_GATED_PHASE_VIEW,
    ID_DFT_GROUP_DELAY_VIEW = ID_GATED_GROUP_DELAY_VIEW,
    ID_DFT_UNIT_20UPA = ID_GATED_UNIT_20UPA,
    ID_DFT_UNIT_283V = ID_GATED_UNIT_283V,
    ID_DFT_UNIT_1PA = ID_GATED_UNIT_1PA,
    ID_DFT_TIME_BANDWIDTH = ID_GATED_TIME_BANDWIDTH,
};

class CDftFrDlg : public CGatedFrDlg {
public:
    // Over the response the host's view has gated into the generator work buffer.
    CDftFrDlg(wxWindow* parent, IResponseHost* host);

    CDftFrView* View() const { return view_; }
    DftFrGraphModel& Dft() { return view_->Dft(); }

    // The window's menus, shown from its menu buttons.
    wxMenu* CreateFileMenu();
    wxMenu* CreateEditMenu();
    wxMenu* CreateOverlayMenu();
    wxMenu* CreateViewMenu();

    void RunCommand(int id) override;
    // Check boxes, plot-kind buttons and pens from the stored states.
    void UpdateStateChecks() override;

    // Stand-in for the file dialogs (tests answer it): the chosen path, or empty.
    std::function<std::string(const wxString& message, const wxString& name, const wxString& filter)> AskSavePath;

protected:
    PlotKindGraphModel* KindModel() override { return &Dft(); }
    void TakeDocument() override;
    std::optional<std::string> AnsweredPath(const wxString& message, const wxString& name, const wxString& filter,
                                            bool save) override;

private:
    void Export(bool csv);

    CDftFrView* view_ = nullptr;
};

// Opens the window modally over the host's view.
void RunDftFrWindow(wxWindow* parent, IResponseHost* host);
