// fr/AnalysisParamDialogs.h — the analysis parameter dialogs: "LF Box Diffraction", "Delay for
// phase estimation" and "Environment data", and the calls that run them for their callers.
#pragma once

#include "fr/AnalysisParamModel.h"

#include <wx/dialog.h>

#include <functional>

class wxChoice;
class wxStaticText;
class wxTextCtrl;

// Edits the box form and baffle size of the low-frequency diffraction correction. After OK
// the caller reads BoxForm and BaffleSize (the equivalent size in metres).
class CDlgDiffrEq : public wxDialog {
public:
    explicit CDlgDiffrEq(wxWindow* parent, const DiffrEqDialogConfig& config = KelvoDiffrEqConfig());

    DiffrEqValues Values;   // from the settings at construction
    int BoxForm = 0;        // after OK
    float BaffleSize = 0;   // m, after OK

private:
    void ShowValues();
    void OnForm(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    const DiffrEqDialogConfig& config_;
    wxChoice* form_ = nullptr;
    wxTextCtrl* width_ = nullptr;
    wxTextCtrl* height_ = nullptr;
};

// Edits the delay removed from the phase and the group delay. The spin and "Update" store the
// delay at once and repaint the calling graph; Cancel leaves what they stored.
class CDlgPhDelay : public wxDialog {
public:
    enum : int { kDialogId = 260, ID_DELAY = 1470, ID_SPIN = 1508, ID_UPDATE = 1204 };
    // `repaintGraph` repaints the graph that opened the dialog (may be empty).
    CDlgPhDelay(wxWindow* parent, std::function<void()> repaintGraph);

    float Delay = 0; // ms, from the settings at construction

private:
    void Store(float delay);
    bool ReadEdit();
    // One click of the spin: the arrow's step, as the spin reports it.
    void Spin(int delta);
    void OnUpdate(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    std::function<void()> repaintGraph_;
    wxTextCtrl* delay_ = nullptr;
};

// Edits the air temperature and humidity and shows the speed of sound they give; OK stores
// all three in the environment settings.
class CDlgSoundSpeed : public wxDialog {
public:
    enum : int { kDialogId = 297, ID_TEMPERATURE = 1558, ID_HUMIDITY = 1559, ID_SPEED = 1563, ID_DEFAULT = 1054 };
    explicit CDlgSoundSpeed(wxWindow* parent);

    double Temperature = 20; // C, from the settings at construction
    double Humidity = 50;    // %

private:
    void ShowValues();
    void ShowSpeed();
    void OnEdit(wxCommandEvent& event);
    void OnDefault(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    wxTextCtrl* temperature_ = nullptr;
    wxTextCtrl* humidity_ = nullptr;
    wxStaticText* speed_ = nullptr;
};

// For the frequency-response windows: runs "LF Box Diffraction" modally; after OK gives the
// box form and the equivalent baffle size in metres and returns true.
bool RunBoxDiffractionDialog(wxWindow* parent, int* boxForm, float* baffleSizeM,
                             const DiffrEqDialogConfig& config = KelvoDiffrEqConfig());
// Runs "Delay for phase estimation" modally with the graph it repaints; true after OK.
bool RunPhaseDelayDialog(wxWindow* parent, std::function<void()> repaintGraph);
// Runs "Environment data" modally; true after OK.
bool RunSoundSpeedDialog(wxWindow* parent);
