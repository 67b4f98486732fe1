// tarvi/DistLimitPar.h — "Graph Margins ": the frequency range, the level range and the
// excitation scale of the distortion-limited level graph. Update stores and repaints with the
// dialog open; OK stores and closes (the owner applies).
#pragma once

#include "steppedsine/TarviSettings.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxTextCtrl;
class CDistLimitView;

class CDistLimitPar : public wxDialog {
public:
    enum : int {
        kDialogId = 182,
        IDC_FR_HIGH = 1039,
        IDC_FR_LOW = 1038,
        IDC_SPL_TOP = 1291,
        IDC_SPL_RANGE = 1288,
        IDC_DBV_TOP = 1289,
        IDC_DBV_RANGE = 1290,
        IDC_SHOW_EXCITATION = 1070,
        IDC_DEFAULT = 1147,
        IDC_UPDATE = 1148,
    };
    CDistLimitPar(wxWindow* parent, CDistLimitView* view);

    // The fields into the settings; false (with the range message at the field) when one is
    // refused, and then nothing is stored.
    bool Store();

private:
    void ShowValues(const tarvi::DLimitViewSettings& s);

    CDistLimitView* view_;
    wxTextCtrl* high_ = nullptr;
    wxTextCtrl* low_ = nullptr;
    wxTextCtrl* splTop_ = nullptr;
    wxTextCtrl* splRange_ = nullptr;
    wxTextCtrl* dbvTop_ = nullptr;
    wxTextCtrl* dbvRange_ = nullptr;
    wxCheckBox* showExcitation_ = nullptr;
};
