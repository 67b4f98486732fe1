// audio/SetupDialogs.h — "Spectrum Analysis Setup" (the analyser's acquisition record) and
// "Generator Setup for Continuous Signals" (a generator record copy), with their openers.
#pragma once

#include "audio/SetupDlgModel.h"

#include <wx/dialog.h>

class wxChoice;
class wxCheckBox;
class wxRadioButton;
class wxSpinEvent;
class wxStaticText;
class wxTextCtrl;

// Edits the live analyser record; OK stores when the controls pass their checks.
class CAnalysisSetup : public wxDialog {
public:
    enum : int {
        kDialogId = 135,
        ID_INPUT_CHANNEL = 1069,
        ID_FFT_SIZE = 1002,
        ID_WINDOW = 1010,
        ID_SAMPLE_RATE = 1000,
        ID_AVERAGING = 1066,
        ID_MAX_AVERAGES = 1017,
        ID_DEFAULT = 1076,
    };
    explicit CAnalysisSetup(wxWindow* parent);

    AnalysisSetupValues Values;

private:
    void ShowValues();
    void OnDefault(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    wxChoice* input_ = nullptr;
    wxChoice* fft_ = nullptr;
    wxChoice* window_ = nullptr;
    wxChoice* rate_ = nullptr;
    wxChoice* averaging_ = nullptr;
    wxTextCtrl* maxAverages_ = nullptr;
};

// Edits a copy of a generator record; after OK the caller takes Record.
class CGenSetup : public wxDialog {
public:
    enum : int { kDialogId = 142 };
    CGenSetup(const GeneratorSettings& source, wxWindow* parent);

    GeneratorSettings Record;

    void OnSineLevelSpin(int delta);   // < 0 raises the level by 1 dB
    void OnNoiseLevelSpin(int delta);
    void OnSineLevelKillFocus();
    void OnDefault();
    void OnSetFilter();

private:
    void ShowFields(const GenSetupFields& fields);
    GenSetupFields ReadFields() const;
    void RefreshVoltage();
    void OnOK(wxCommandEvent& event);

    wxTextCtrl* sineFr_ = nullptr;
    wxTextCtrl* sineLevel_ = nullptr;
    wxChoice* dither_ = nullptr;
    wxRadioButton* twoSine_[3] = {};
    wxTextCtrl* userF1_ = nullptr;
    wxTextCtrl* userF2_ = nullptr;
    wxTextCtrl* userRatio_ = nullptr;
    wxTextCtrl* pinkCutOff_ = nullptr;
    wxTextCtrl* noiseLevel_ = nullptr;
    wxChoice* speech_ = nullptr;
    wxChoice* multitoneType_ = nullptr;
    wxChoice* multitoneRes_ = nullptr;
    wxTextCtrl* multitoneLow_ = nullptr;
    wxTextCtrl* multitoneHigh_ = nullptr;
    wxCheckBox* useFilter_ = nullptr;
    wxStaticText* voltage_ = nullptr;
};

// Modal "Spectrum Analysis Setup" on the live analyser record; true after OK.
bool OpenAnalysisSetup(wxWindow* parent);
// Modal generator setup on a copy of *record; after OK the edited copy replaces *record
// and true is returned.
bool OpenGeneratorSetup(wxWindow* parent, GeneratorSettings* record);
