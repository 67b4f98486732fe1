// spl/ThirdOct2ChView.h — the two-channel third-octave graph window ("Oct2ChGraphCtrlClass")
// with the record's exports and overlay commands, and its setup dialog (dialog 281).
#pragma once

#include "spl/ThirdOct2ChGraphModel.h"
#include "ui/BandLevelGraphWindow.h"

#include <wx/dialog.h>

#include <string>

// Holds the model so that it exists before the window that draws it.
struct ThirdOct2ChModelHolder {
    ThirdOct2ChGraphModel levelModel;
};

class CThirdOct2ChView : private ThirdOct2ChModelHolder, public CBandLevelGraphWindow {
public:
    CThirdOct2ChView(wxWindow* parent, wxWindowID id);

    ThirdOct2ChGraphModel& Levels() { return levelModel; }
    // Keeps the record, takes the settings' axis and display kind, draws.
    void Attach(const CThirdOct2ChData* record);
    void ApplyGraphSettings();
    // The pens follow the meter's thick-grid flag.
    void ApplyColors();
    // Gathers the record and the overlays again and repaints.
    void RefreshCurves();
    void SetFileName(const std::string& name) { fileName_ = name; }

    bool ExportText(const std::string& path) const;
    bool ExportCsv(const std::string& path) const;
    void AddOverlayFromCurrent();
    bool LoadOverlay(const std::string& path);
    void DeleteLastOverlay();
    void DeleteAllOverlays();

    std::string DocumentTitle() const override { return fileName_; }
    std::string CopyHeaderFileLabel() const override { return "Current file: "; }
    std::vector<CopyHeaderName> CopyHeaderOverlays() const override;

private:
    std::string fileName_ = "Untitled.VL3";
};

enum ChLevelsParId : int {
    IDD_CH_LEVELS_PAR = 281,
    IDC_CHLP_TOP = 1045,
    IDC_CHLP_RANGE = 1043,
    IDC_CHLP_DISPLAY = 1512,
    IDC_CHLP_UPDATE = 1204,
    IDC_CHLP_DEFAULT = 1111,
};

// The display kinds as the meter's and this dialog's combo boxes list them.
extern const char* const kChDisplayModeNames[5];

// "1/3 octave level graph": top, range and display kind of the graph.
class CDlgChLevelsPar : public wxDialog {
public:
    CDlgChLevelsPar(wxWindow* parent, CThirdOct2ChView* view);
    // Update: the fields (range held within 1 .. 200) to the settings and the graph.
    bool UpdateSettings();
    void SetDefaults();

private:
    CThirdOct2ChView* view_;
    class wxTextCtrl* top_ = nullptr;
    class wxTextCtrl* range_ = nullptr;
    class wxChoice* display_ = nullptr;
};
