// spl/ThirdOctSplView.h — the third-octave SPL graph window ("OctaveSplGraphCtrlClass"): the
// live record's band levels or specific loudness with the shown overlays, the cursor, the
// Fit, Top and Range steps, the copy with its overlay list, the exports, and the overlay
// commands on the record it shows; and its parameters dialog (dialog 274).
#pragma once

#include "spl/ThirdOctSplGraphModel.h"
#include "ui/BandLevelGraphWindow.h"

#include <wx/dialog.h>

#include <string>

// Holds the model so that it exists before the window that draws it.
struct ThirdOctSplModelHolder {
    ThirdOctSplGraphModel thirdOctModel;
};

class CThirdOctSplView : private ThirdOctSplModelHolder, public CBandLevelGraphWindow {
public:
    CThirdOctSplView(wxWindow* parent, wxWindowID id);

    ThirdOctSplGraphModel& ThirdOctaves() { return thirdOctModel; }
    // Keeps the record (and the process-wide overlays beside it), lays out and draws.
    void Attach(CThirdOctSplData* record);
    // The name the copy's header gives the measurement.
    void SetCurrentFileName(const std::string& name) { currentFile_ = name; }
    const std::string& CurrentFileName() const { return currentFile_; }

    // Thick curves always; the grid as the meter's setting says.
    void UpdatePens();
    // Top, range, sone range and mode from the settings; redraws.
    void RefreshFromSettings();

    // The overlay commands on the record shown; each redraws.
    void AddOverlayFromRecord();
    bool ReplaceOverlay(int index);
    bool LoadOverlay(const std::string& path);
    bool DeleteLastOverlay();
    void DeleteAllOverlays();
    // Power-averages the record with the shown overlays; false when none is shown.
    bool AverageWithOverlays();

    // The band levels or the specific loudness, as the graph shows them.
    bool ExportText(const std::string& path) const;
    bool ExportCsv(const std::string& path) const;

    std::string DocumentTitle() const override { return currentFile_; }
    std::string CopyHeaderFileLabel() const override { return "Current file: "; }
    std::vector<CopyHeaderName> CopyHeaderOverlays() const override;

protected:
    std::vector<GraphStroke> Strokes() const override { return thirdOctModel.Strokes(); }

private:
    CThirdOctSplData* record_ = nullptr;
    std::string currentFile_ = "Untitled.oc3";
};

enum ThirdOctSplViewParamsId : int {
    IDD_THIRD_OCT_SPL_PARAMS = 274,
    IDC_TOSP_TOP = 1045,
    IDC_TOSP_RANGE = 1043,
    IDC_TOSP_SHOW_SPECIFIC = 1503,
    IDC_TOSP_SONE_RANGE = 1502,
    IDC_TOSP_UPDATE = 1204,
    IDC_TOSP_DEFAULT = 1111,
};

// "Third octave / Specific Loudness graph parameters": top, range, mode and sone range.
// Default fills the three scales from the default settings (the mode stays); Update and OK
// write all four to the settings and refresh the graph.
class CThirdOctSplViewParams : public wxDialog {
public:
    CThirdOctSplViewParams(wxWindow* parent, CThirdOctSplView* view);
    bool UpdateSettings();
    void SetDefaults();

private:
    CThirdOctSplView* view_;
    class wxTextCtrl* top_ = nullptr;
    class wxTextCtrl* range_ = nullptr;
    class wxCheckBox* showSpecific_ = nullptr;
    class wxTextCtrl* soneRange_ = nullptr;
};
