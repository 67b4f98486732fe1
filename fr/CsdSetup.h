// fr/CsdSetup.h — "Cumulative Spectrum Setup": the grid, smoothing, window, FFT length,
// block shift and count of the cumulative spectrum; the command stores the values on OK.
#pragma once

#include "fr/CsdSetupValues.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

// Window numbers stop below 32767: the dialogs' control numbers above it are taken 16384 lower.
constexpr int SetupControlId(int number) { return number < 32767 ? number : number - 16384; }

class CCSDsetup : public wxDialog {
public:
    enum Id : int {
        kDialogId = 141,
        IDC_CS_LOG_AXIS = SetupControlId(32851),
        IDC_CS_REMOVE_ANTIALIAS = SetupControlId(32857),
        IDC_CS_RANGE = SetupControlId(32852),
        IDC_CS_MAX_FREQUENCY = 1386,
        IDC_CS_SMOOTH = SetupControlId(32859),
        IDC_CS_SMOOTHING = SetupControlId(32860),
        IDC_CS_USE_COMP = 1385,
        IDC_CS_ANALYSIS = 1149,
        IDC_CS_FFT_LENGTH = SetupControlId(32853),
        IDC_CS_SHIFT = SetupControlId(32854),
        IDC_CS_SLICES = SetupControlId(32856),
        IDC_CS_RISE_TIME = SetupControlId(32855),
        IDC_CS_DEFAULT = SetupControlId(32858),
    };

    // Loads the controls from the live settings (their analysis kind set by the command).
    explicit CCSDsetup(wxWindow* parent);
    const CsdSetupValues& Values() const { return values_; }
    wxTextCtrl* RiseTimeEdit() const { return rise_; }

private:
    void Show(const CsdSetupValues& v);
    bool Read();
    // The rise time belongs to the decay window only.
    void EnableRiseTime();
    void OnOk(wxCommandEvent& event);
    void OnDefault(wxCommandEvent& event);

    CsdSetupValues values_;
    wxCheckBox* logAxis_ = nullptr;
    wxCheckBox* removeAntialias_ = nullptr;
    wxTextCtrl* range_ = nullptr;
    wxTextCtrl* maxFrequency_ = nullptr;
    wxCheckBox* smooth_ = nullptr;
    wxChoice* smoothing_ = nullptr;
    wxCheckBox* useComp_ = nullptr;
    wxChoice* analysis_ = nullptr;
    wxChoice* fftLength_ = nullptr;
    wxTextCtrl* shift_ = nullptr;
    wxTextCtrl* slices_ = nullptr;
    wxTextCtrl* rise_ = nullptr;
};
