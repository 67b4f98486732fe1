// tarvi/TarviSetupDlg.h — the "Measurement Setup" dialog of the stepped sine: mode,
// channels, rate, timing, frequency range and step, generator level, with a test tone and a
// two-channel input peak meter for setting levels before a run. OK stores into the live
// settings; every way out stops the test tone first.
#pragma once

#include <wx/dialog.h>

class CPeakMeter;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;
class wxThreadEvent;
class wxToggleButton;

namespace tarvi {

enum TarviSetupControl : int {
    ID_SETUP_MODE = 1050,
    ID_SETUP_RESPONSE_CHANNEL = 1013,
    ID_SETUP_SAMPLE_RATE = 1012,
    ID_SETUP_INTEGRATION = 1014,
    ID_SETUP_TRANSIENT = 1026,
    ID_SETUP_DELAY = 1001,
    ID_SETUP_PAUSE = 1016,
    ID_SETUP_START = 1004,
    ID_SETUP_STOP = 1007,
    ID_SETUP_STEP = 1010,
    ID_SETUP_LEVEL = 1011,
    ID_SETUP_LEVEL_SPIN = 1090,
    ID_SETUP_TEST_FREQUENCY = 1089,
    ID_SETUP_AUTO_OVERLAY = 1070,
    ID_SETUP_MUTE = 1091,
    ID_SETUP_GENERATE = 1044,
    ID_SETUP_PEAK = 1151,
    ID_SETUP_DEFAULT = 1147,
};

class CTarviSetup : public wxDialog {
public:
    static constexpr int IDD = 137;
    explicit CTarviSetup(wxWindow* parent);
    ~CTarviSetup() override;

    // The dialog's fields, as the controls show them.
    struct Fields {
        int mode = 0;  // 0 single channel, 1 dual channel
        int responseChannel = 0;
        int rateIndex = 3;
        float integrationMs = 0, transientMs = 0, delayMs = 0, pauseMs = 0;
        int stepIndex = 1;
        float levelDb = 0;
        float testFrequency = 1000;
        bool autoOverlay = false, mute = true;
    };

    // OK without closing: checks the fields and the frequencies and stores them; false (the
    // dialog stays open) after a refusal.
    bool Store();
    // The level up-down: up 1 dB to at most 0, down 1 dB to at least -50.
    void StepLevel(bool up);
    // The test tone at the dialog's frequency and level; false after a frequency above fs/2.
    bool StartTestTone();

private:
    void FillFrom(const Fields& f);
    // Reads the limited edits; false (with the range message, focus on the field) when one
    // is refused.
    bool Exchange(Fields& f);
    void StopStreams();
    // The tone and the meter stopped, the button back to Generate.
    void StopTestTone();
    void ShowLevel();

    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnDefault(wxCommandEvent& event);
    void OnGenerate(wxCommandEvent& event);
    void OnLevelSpin(wxSpinEvent& event);
    void OnEngineMessage(wxThreadEvent& event);

    Fields fields_;
    wxChoice* mode_;
    wxChoice* channel_;
    wxChoice* rate_;
    wxTextCtrl* integration_;
    wxTextCtrl* transient_;
    wxTextCtrl* delay_;
    wxTextCtrl* pause_;
    wxComboBox* start_;
    wxComboBox* stop_;
    wxChoice* step_;
    wxTextCtrl* level_;
    wxSpinButton* levelSpin_;
    wxTextCtrl* testFrequency_;
    wxCheckBox* autoOverlay_;
    wxCheckBox* mute_;
    wxToggleButton* generate_;
    CPeakMeter* meter_;
};

}  // namespace tarvi
