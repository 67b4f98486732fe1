// tarvi/DistVStepViewPar.h — "Distortion graph setup": the axes of the graph of
// distortion against voltage. Update stores and repaints with the dialog open; OK stores and
// closes (the owner applies).
#pragma once

#include "steppedsine/TarviSettings.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;
class CDistVStepView;

class CDistVStepViewPar : public wxDialog {
public:
    enum : int {
        kDialogId = 174,
        IDC_GRAPH_TOP = 1144,
        IDC_LOW = 1145,
        IDC_HIGH = 1146,
        IDC_DEFAULT = 1147,
        IDC_UPDATE = 1148,
        IDC_DECADES = 1150,
        IDC_LOG_Y = 1076,
        IDC_LOG_X = 1152,
        IDC_X_MEASURED = 1096,
    };
    CDistVStepViewPar(wxWindow* parent, CDistVStepView* view);

    // The fields into the settings; false (with the range message at the field) when one is
    // refused, and then nothing is stored.
    bool Store();

private:
    void ShowValues(const tarvi::VStepDistGraphSettings& s);

    CDistVStepView* view_;
    wxTextCtrl* top_ = nullptr;
    wxTextCtrl* high_ = nullptr;
    wxTextCtrl* low_ = nullptr;
    wxChoice* decades_ = nullptr;
    wxCheckBox* logY_ = nullptr;
    wxCheckBox* logX_ = nullptr;
    wxCheckBox* measured_ = nullptr;
};
