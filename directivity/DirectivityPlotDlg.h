// directivity/DirectivityPlotDlg.h — "Directivity pattern": the window in which the user makes,
// loads, saves, views and exports the directivity set, with the view's mode, palette, range
// and polar controls, the "&File" and "&Edit" menus (as menu buttons), and the polar overlay
// manager. Every display choice except the top division goes to the settings at once.
#pragma once

#include "core/ViewSettingsRecords.h"
#include "directivity/DirectivityView.h"
#include "ui/GraphHostDialog.h"

#include <functional>
#include <string>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

// Commands of the window's menus.
enum DirectivityPlotCommand : int {
    kCmdCreateDpf = 37745,
    kCmdLoadDpf = 37746,
    kCmdSaveDpf = 37747,
    kCmdDirFileInfo = 37751,
    kCmdExportDiText = 37767,
    kCmdExportDiCsv = 37768,
    kCmdExportPolar1Text = 37769,
    kCmdExportPolar1Csv = 37770,
    kCmdExportPolar3Text = 37773,
    kCmdExportPolar3Csv = 37774,
    kCmdPolarThickLine = 37896,
};

// "&Create directivity pattern file" runs the dialog that makes a set from a series; the
// program registers it. True after OK.
void SetMakeDirectivityRunner(std::function<bool(wxWindow* parent)> runner);
bool HasMakeDirectivityRunner();

class CDlgDirectivityPlot : public CGraphHostDialog {
public:
    enum : int {
        kDialogId = 234,
        IDC_VIEW = 1274,
        IDC_MODE = 1275,
        IDC_PALETTE = 1294,
        IDC_COLORED = 1357,
        IDC_STEPPED = 1362,
        IDC_RANGE = 1370,
        IDC_RANGE_SPIN = 1371,
        IDC_FREQUENCY = 1347,
        IDC_FREQUENCY_SPIN = 1348,
        IDC_TOP_SPIN = 1367,
        IDC_THICK_LINES = 1320,
        IDC_REF_0DB = 1369,
        IDC_SHOW_DI = 1372,
        IDC_SONOGRAM_GRID = 1411,
        IDC_THICK_GRID = 1629,
        IDC_DI_TYPE = 1664,
        IDC_OVERLAY = 1243,
        IDC_COPY = 1148,
        IDC_BW = 1218,
        IDC_FILE_MENU = 30511, // the buttons that open the "&File" and "&Edit" menus
        IDC_EDIT_MENU = 30512,
    };

    explicit CDlgDirectivityPlot(wxWindow* parent);
    ~CDlgDirectivityPlot() override;

    bool OnInitDialog() override;
    wxMenu* CreateGraphMenu() override; // the "&Edit" menu
    wxMenu* CreateFileMenu();

    CDirectivityView* View() const { return view_; }
    bool ViewAttached() const { return attached_; }

    // The spins' arrows: up is a step of -1, down of +1.
    void StepFrequency(int step);
    void StepRange(int step);
    void StepTopDivision(int step);
    // Runs a command of the menus or the buttons.
    void RunCommand(int id);

    // How the window asks for a file; by default the file dialog. Empty: cancelled.
    std::function<std::string(bool save, const wxString& name, const wxString& extension, const wxString& filter)> AskPath;

protected:
    void OnThickGrid(wxCommandEvent& event) override;
    void OnBwBackground(wxCommandEvent& event) override;

private:
    void ReadControls();
    void ShowFrequency();
    void ShowRange();
    void SnapBand();
    void RebuildMaps();
    void ApplyPalette();
    void SetThickLine(bool on);
    void SetThickGrid(bool on);
    void OnCommand(wxCommandEvent& event);
    void OnControl(wxCommandEvent& event);
    void ExportWith(bool (CDirectivityData::*export_)(const std::string&) const, const char* name, const char* extension,
                    const char* filter);

    DirectivitySettings& settings_;
    CDirectivityView* view_ = nullptr;
    bool attached_ = false;
    wxChoice* mode_ = nullptr;
    wxChoice* palette_ = nullptr;
    wxChoice* diType_ = nullptr;
    wxCheckBox* colored_ = nullptr;
    wxCheckBox* stepped_ = nullptr;
    wxCheckBox* thickLines_ = nullptr;
    wxCheckBox* refTo0dB_ = nullptr;
    wxCheckBox* showDi_ = nullptr;
    wxCheckBox* sonogramGrid_ = nullptr;
    wxCheckBox* thickGrid_ = nullptr;
    wxTextCtrl* range_ = nullptr;
    wxTextCtrl* frequency_ = nullptr;
};

// Opens the window modally.
void RunDirectivityPlot(wxWindow* parent);
