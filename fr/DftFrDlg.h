// fr/DftFrDlg.h — the "DFT frequency response" window: the graph with its step controls and
// plot kinds, and the commands of its menus (exports, a repeated measurement, saving, the
// overlay, units, colours, the delay for phase and the graph setup).
#pragma once

#include "fr/DftFrView.h"
#include "ui/GraphHostDialog.h"

#include <functional>
#include <string>

class CRtaDoc;
class IResponseHost;
class wxCheckBox;
class wxMenu;
class wxRadioButton;

// Command and control ids of the window.
enum DftFrDlgId : int {
    IDD_DFT_FR = 155,
    IDC_DFT_TOP_SPIN = 1104,
    IDC_DFT_RANGE_SPIN = 1207,
    IDC_DFT_HIGH_SPIN = 1209,
    IDC_DFT_LOW_SPIN = 1208,
    IDC_DFT_FIT = 1214,
    IDC_DFT_SET = 1215,
    IDC_DFT_MAG = 1244,
    IDC_DFT_MAG_PHASE = 1245,
    IDC_DFT_PHASE = 1246,
    IDC_DFT_GROUP_DELAY = 1247,
    IDC_DFT_RECORD = 1287,
    IDC_DFT_COPY = 1148,
    IDC_DFT_BW = 1218,
    IDC_DFT_THICK_LINE = 1320,
    IDC_DFT_THICK_GRID = 1629,

    ID_DFT_EXPORT_TEXT = 37544,
    ID_DFT_EXPORT_CSV = 37762,
    ID_DFT_REPEAT = 37718,
    ID_DFT_SAVE_PIR = 37719,
    ID_DFT_SET_OVERLAY = 37696,
    ID_DFT_SET_OVERLAY_KEY = 37542,
    ID_DFT_DELETE_OVERLAY = 37697,
    ID_DFT_COPY = 57634,
    ID_DFT_COLORS = 37690,
    ID_DFT_BW = 37545,
    ID_DFT_THICK_LINES = 37689,
    ID_DFT_THICK_GRID = 37878,
    ID_DFT_PHASE_DELAY = 37808,
    ID_DFT_MAGNITUDE = 37549,
    ID_DFT_MAGN_PHASE = 37551,
    ID_DFT_PHASE_VIEW = 37552,
    ID_DFT_GROUP_DELAY_VIEW = 37553,
    ID_DFT_UNIT_20UPA = 37562,
    ID_DFT_UNIT_283V = 37563,
    ID_DFT_UNIT_1PA = 37564,
    ID_DFT_TIME_BANDWIDTH = 37710,
};

class CDftFrDlg : public CGraphHostDialog {
public:
    // Over the response the host's view has gated into the generator work buffer.
    CDftFrDlg(wxWindow* parent, IResponseHost* host);

    bool OnInitDialog() override;
    CDftFrView* View() const { return view_; }
    DftFrGraphModel& Dft() { return view_->Dft(); }

    // The window's menus, shown from its menu buttons.
    wxMenu* CreateFileMenu();
    wxMenu* CreateEditMenu();
    wxMenu* CreateOverlayMenu();
    wxMenu* CreateViewMenu();

    void RunCommand(int id);
    // Gates the document's response again and hands it to the graph; a refused gate leaves
    // the graph as it was.
    bool Regate();
    void RepeatMeasurement();

    // Stand-in for the file dialogs (tests answer it): the chosen path, or empty.
    std::function<std::string(const wxString& message, const wxString& name, const wxString& filter)> AskSavePath;

private:
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnSpin(wxSpinEvent& event);
    void OnRadio(wxCommandEvent& event);
    void OnThickLines(wxCommandEvent& event) override;
    void OnThickGrid(wxCommandEvent& event) override;
    void OnBwBackground(wxCommandEvent& event) override;
    void SetPlotKind(int kind);
    void UpdateChecks();
    void SetCaption();
    std::string ChooseSavePath(const wxString& message, const wxString& name, const wxString& filter);
    void Export(bool csv);
    void SavePir();

    IResponseHost* host_;
    CRtaDoc* document_;
    CDftFrView* view_ = nullptr;
    wxCheckBox* thickLine_ = nullptr;
    wxCheckBox* thickGrid_ = nullptr;
    wxRadioButton* kinds_[4] = {};
};

// Opens the window modally over the host's view.
void RunDftFrWindow(wxWindow* parent, IResponseHost* host);
