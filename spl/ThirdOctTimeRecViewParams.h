// spl/ThirdOctTimeRecViewParams.h — "Third Octave Time Record Graph Parameters" (dialog
// 301): the scales, loudness flag and colours of the time recorder's graph, written to the
// recorder's settings on Update and OK.
#pragma once

#include <wx/dialog.h>

class CThirdOctTimeRecView;
class wxCheckBox;
class wxChoice;
class wxTextCtrl;

enum ThirdOctTimeRecViewParamsId : int {
    IDD_TIME_REC_VIEW_PARAMS = 301,
    IDC_TRP_TOP = 1045,
    IDC_TRP_RANGE = 1043,
    IDC_TRP_LOUDNESS = 1503,
    IDC_TRP_SONE_RANGE = 1502,
    IDC_TRP_COLORED = 1573,
    IDC_TRP_STEPPED = 1574,
    IDC_TRP_PALETTE = 1294,
    IDC_TRP_UPDATE = 1204,
    IDC_TRP_DEFAULT = 1111,
};

class CThirdOctTimeRecViewParams : public wxDialog {
public:
    CThirdOctTimeRecViewParams(wxWindow* parent, CThirdOctTimeRecView* view);

    // Update: the fields, each within its limits, to the settings and the graph; false (and
    // nothing written) when a field is refused.
    bool UpdateSettings();
    // The default scales and colours into the fields (the loudness flag stays); the graph
    // reloads the settings, which are not written yet.
    void SetDefaults();

private:
    CThirdOctTimeRecView* view_;
    wxTextCtrl* top_ = nullptr;
    wxTextCtrl* range_ = nullptr;
    wxCheckBox* loudness_ = nullptr;
    wxTextCtrl* soneRange_ = nullptr;
    wxCheckBox* colored_ = nullptr;
    wxCheckBox* stepped_ = nullptr;
    wxChoice* palette_ = nullptr;
};
