// fr/BurstSetup.h — "Burst Decay Setup": dB range, frequency limits, periods, points per
// period, compensation and the resolution choice; OK writes them to the burst settings.
#pragma once

#include "fr/BurstSetupValues.h"
#include "fr/CsdSetup.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

class CBurstSetup : public wxDialog {
public:
    enum Id : int {
        kDialogId = 240,
        IDC_BS_RANGE = 1374,
        IDC_BS_LOW = 1375,
        IDC_BS_HIGH = 1376,
        IDC_BS_PERIODS = 1378,
        IDC_BS_POINTS = 1379,
        IDC_BS_USE_COMP = 1385,
        IDC_BS_RESOLUTION = 1149,
        IDC_BS_DEFAULT = SetupControlId(32858),
    };

    explicit CBurstSetup(wxWindow* parent);
    const BurstSetupValues& Values() const { return values_; }

private:
    void Show(const BurstSetupValues& v);
    // Reads every control within its limits; a refused edit keeps the dialog open.
    bool Read();
    void OnOk(wxCommandEvent& event);
    void OnDefault(wxCommandEvent& event);

    BurstSetupValues values_;
    wxTextCtrl* range_ = nullptr;
    wxTextCtrl* low_ = nullptr;
    wxTextCtrl* high_ = nullptr;
    wxTextCtrl* periods_ = nullptr;
    wxTextCtrl* points_ = nullptr;
    wxCheckBox* useComp_ = nullptr;
    wxChoice* resolution_ = nullptr;
};
