// dunx/AnalysisSetupDlg.h — dialog 132 "Measurement Setup": reference channel and
// resistor, frequency range, sampling rate, the stepped sine's increment and times, the FFT
// size and averaging. The main frame stores what OK leaves in Setup().
#pragma once

#include "impedance/SetupDialogModels.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

namespace dunx {

enum AnalysisSetupCommand : int { ID_MEASUREMENT_SETUP = 32777 };

class CAnalysisSetup : public wxDialog {
public:
    enum Control : int {
        IDD = 132,
        IDC_SAMPLE_RATE = 1000,
        IDC_FFT_SIZE = 1001,
        IDC_FREQUENCY_INCREMENT = 1004,
        IDC_INTEGRATION_TIME = 1009,
        IDC_INTRA_BURST_PAUSE = 1010,
        IDC_MAX_AVERAGES = 1014,
        IDC_DEFAULT = 1016,
        IDC_TRANSIENT_TIME = 1022,
        IDC_AVERAGING = 1046,
        IDC_REF_CHANNEL = 1051,
        IDC_REFERENCE_RESISTOR = 1058,
        IDC_ASYNCHRONOUS_AVERAGING = 1060,
        IDC_LOW_CUTOFF = 1061,
        IDC_HIGH_CUTOFF = 1075,
        IDC_MUTE_SWITCH_OFF = 1118,
    };

    // Opens with the live measurement settings and the mute flag.
    explicit CAnalysisSetup(wxWindow* parent);

    // The fields as OK accepted them.
    const MeasurementSetup& Setup() const { return setup_; }
    wxTextCtrl* Edit(SetupEdit edit) const { return edits_[std::size_t(edit)]; }

    void OnDefault(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

private:
    void ShowSetup(const MeasurementSetup& setup);
    // The combos and check boxes into `setup` (the edits are read by the checks).
    void TakeChoices(MeasurementSetup& setup) const;

    MeasurementSetup setup_;
    std::array<wxTextCtrl*, kSetupEditCount> edits_{};
    wxChoice* refChannel_ = nullptr;
    wxChoice* sampleRate_ = nullptr;
    wxChoice* increment_ = nullptr;
    wxChoice* fftSize_ = nullptr;
    wxChoice* averaging_ = nullptr;
    wxCheckBox* mute_ = nullptr;
    wxCheckBox* asynchronous_ = nullptr;
};

}  // namespace dunx
