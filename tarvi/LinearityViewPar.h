// tarvi/LinearityViewPar.h — "Linearity graph setup": relative or absolute response,
// log-log or dB axes, and the axis limits in dBV. Update stores and repaints with the dialog
// open; OK stores and closes (the owner applies).
#pragma once

#include "steppedsine/TarviSettings.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxTextCtrl;
class CLinearityView;

class CLinearityViewPar : public wxDialog {
public:
    enum : int {
        kDialogId = 172,
        IDC_RELATIVE = 1077,
        IDC_LOG_LOG = 1095,
        IDC_Y_MAX = 1173,
        IDC_Y_MIN = 1177,
        IDC_X_MAX = 1180,
        IDC_X_MIN = 1182,
        IDC_DEFAULT = 1147,
        IDC_UPDATE = 1148,
    };
    CLinearityViewPar(wxWindow* parent, CLinearityView* view);

    // The fields into the settings; false (with the range message at the field) when one is
    // refused, and then nothing is stored.
    bool Store();

private:
    void ShowValues(const tarvi::LinearityGraphSettings& s);

    CLinearityView* view_;
    wxCheckBox* relative_ = nullptr;
    wxCheckBox* logLog_ = nullptr;
    wxTextCtrl* yMax_ = nullptr;
    wxTextCtrl* yMin_ = nullptr;
    wxTextCtrl* xMax_ = nullptr;
    wxTextCtrl* xMin_ = nullptr;
};
