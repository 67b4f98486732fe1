// room/StiOctSplView.h — the speech and noise octave-level graph window
// ("StiOctSplGraphCtrlClass") and its level-axis setup dialog (dialog 270).
#pragma once

#include "room/StiOctSplGraphModel.h"
#include "ui/BandLevelGraphWindow.h"

#include <wx/dialog.h>

#include <string>

// Holds the model so that it exists before the window that draws it.
struct StiOctSplModelHolder {
    StiOctSplGraphModel octModel;
};

class CStiOctSplView : private StiOctSplModelHolder, public CBandLevelGraphWindow {
public:
    CStiOctSplView(wxWindow* parent, wxWindowID id);

    StiOctSplGraphModel& Octaves() { return octModel; }
    // Keeps the record, lays out and draws.
    void Attach(const CStiOctSplData* record);
    // The pens follow the thick-grid flag of the meter's settings (it thickens the lines too).
    void ApplyColors();
    // The level axis from the settings, as the setup dialog left them.
    void ApplyRangeSettings();
    // "oct-Ls-Ln.txt" of the record.
    bool ExportText(const std::string& path) const;

    std::string DocumentTitle() const override;
};

enum StiOctSplViewParamsId : int {
    IDD_STI_OCT_SPL_VIEW_PARAMS = 270,
    IDC_OCT_PARAMS_TOP = 1045,
    IDC_OCT_PARAMS_RANGE = 1043,
    IDC_OCT_PARAMS_UPDATE = 1204,
    IDC_OCT_PARAMS_DEFAULT = 1111,
};

// "Octave Noise Rating Graph Setup": the top and range of the level axis, which the octave
// SPL meter's graph shares.
class CStiOctSplViewParamsDlg : public wxDialog {
public:
    CStiOctSplViewParamsDlg(wxWindow* parent, CStiOctSplView* view);

    // Update: the fields (range held within 1 .. 200) to the settings and the graph.
    bool UpdateSettings();
    void SetDefaults();

private:
    CStiOctSplView* view_;
    class wxTextCtrl* top_ = nullptr;
    class wxTextCtrl* range_ = nullptr;
};
