// fr/TfMeasureSetup.h — "Frequency Response Measurement Setup" (dialog 1303): the
// acquisition settings of the single- and dual-channel transfer-function modes.
#pragma once

#include "fr/TfMeasureSetupValues.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

class CTfMeasureSetup : public wxDialog {
public:
    // dualChannel: the three checks of the dual-channel mode are enabled only then; they
    // are stored either way.
    CTfMeasureSetup(bool dualChannel, wxWindow* parent);

    TfMeasureSetupValues Values;

private:
    void ShowValues();
    void ReadControls();
    void OnDefault(wxCommandEvent&);
    void OnOK(wxCommandEvent&);

    wxChoice* input_ = nullptr;
    wxChoice* rate_ = nullptr;
    wxChoice* fft_ = nullptr;
    wxChoice* averaging_ = nullptr;
    wxChoice* window_ = nullptr;
    wxTextCtrl* maxAverages_ = nullptr;
    wxTextCtrl* delay_ = nullptr;
    wxCheckBox* frAveraging_ = nullptr;
    wxCheckBox* invertPhase_ = nullptr;
    wxCheckBox* showPhase_ = nullptr;
    wxCheckBox* showCoherence_ = nullptr;
};

// Runs the dialog on the transfer-function settings; true after OK.
bool RunTfMeasureSetup(wxWindow* parent, bool dualChannel);
