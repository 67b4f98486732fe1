// fr/TargetDialogs.h — the dialogs that make target curves: the filter of a generated
// target ("Target Filter Response") and the level of a target taken from the current
// curve ("Make target from current curve").
#pragma once

#include <wx/dialog.h>

class wxCheckBox;
class wxListBox;
class wxTextCtrl;

// Edits FilterResponseSettings; they are stored only on OK.
class CFiltRespDlg : public wxDialog {
public:
    enum : int {
        kDialogId = 221,
        IDC_REFERENCE = 1332,
        IDC_LOW_PASS = 1335,
        IDC_HIGH_PASS = 1336,
        IDC_BAND_PASS = 1070,
        IDC_HIGH_LOW_PASS = 1522,
        IDC_Q = 1523,
        IDC_LOWER = 1020,
        IDC_UPPER = 1171,
        IDC_KINDS = 1333,
    };
    explicit CFiltRespDlg(wxWindow* parent);

    int BandType() const { return bandType_; }

private:
    void ChooseBand(int bandType);
    bool ReadFields(bool report);
    void OnBand(wxCommandEvent& event);
    void OnCrossoverChanged(wxCommandEvent& event);
    void OnKind(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    wxTextCtrl* reference_ = nullptr;
    wxTextCtrl* q_ = nullptr;
    wxTextCtrl* lower_ = nullptr;
    wxTextCtrl* upper_ = nullptr;
    wxCheckBox* bands_[4] = {};
    wxListBox* kinds_ = nullptr;
    int bandType_ = 0;
    int kind_ = 0;
    float reference_dB_ = 0;
    float q_value_ = 1;
    float lower_Hz_ = 500;
    float upper_Hz_ = 1000;
};

// Asks for the level offset (-100 .. 100 dB, 0 at first) of a target made from the current
// curve.
class CDlgScallingTarget : public wxDialog {
public:
    enum : int { kDialogId = 364, IDC_OFFSET = 1196 };
    explicit CDlgScallingTarget(wxWindow* parent);

    float Offset = 0; // dB, after OK

private:
    void OnOK(wxCommandEvent& event);
    wxTextCtrl* offset_ = nullptr;
};
