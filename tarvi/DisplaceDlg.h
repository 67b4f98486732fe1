// tarvi/DisplaceDlg.h — "Distortion and Displacement": a loudspeaker measured at one
// frequency while the excitation voltage rises step by step. The dialog holds the run's
// settings, starts and stops DisplacementRun, forwards the engine's block-ready message to
// it, and offers the record's files, exports, information and the graph's copy and colours.
#pragma once

#include "steppedsine/DisplacementRun.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;
class wxThreadEvent;
class wxToggleButton;

namespace tarvi {

class CDisplaceView;

enum DisplaceDlgControl : int {
    IDC_DD_SAMPLE_RATE = 1012,
    IDC_DD_INTG_TIME = 1014,
    IDC_DD_SENSITIVITY = 1018,
    IDC_DD_TRANSIENT_TIME = 1026,
    IDC_DD_BW = 1136,
    IDC_DD_COPY = 1132,
    IDC_DD_SETUP = 1045,
    IDC_DD_THICK_PEN = 1068,
    IDC_DD_THICK_GRID = 1070,
    IDC_DD_USE_IMD = 1075,
    IDC_DD_RECORD = 1094,
    IDC_DD_USE_SENSOR = 1103,
    IDC_DD_START = 1121,
    IDC_DD_STOP = 1123,
    IDC_DD_STOP_LABEL = 1128,
    IDC_DD_F1 = 1130,
    IDC_DD_GRAPH = 1134,
    IDC_DD_LOG_STEPS = 1137,
    IDC_DD_THD_BREAK = 1138,
    IDC_DD_STEPS = 1141,
    IDC_DD_RESPONSE_CHANNEL = 1171,
};

enum DisplaceDlgCommand : int {
    ID_DD_OPEN = 57601,
    ID_DD_SAVE_AS = 57604,
    ID_DD_EXPORT_TEXT = 32795,
    ID_DD_EXPORT_CSV = 32869,
    ID_DD_INFO = 32871,
    ID_DD_COPY = 57634,
    ID_DD_BW = 32860,
    ID_DD_THICK_PEN = 32825,
    ID_DD_THICK_GRID = 32882,
    ID_DD_COPY_WINDOW = 32849,
    ID_DD_SAVE_WINDOW = 32878,
};

class CDisplaceDlg : public wxDialog {
public:
    explicit CDisplaceDlg(wxWindow* parent);

    // Record pressed (true) or released by the user (false).
    void OnRecord(bool pressed);
    // The dialog's values into the settings; false (the edit refused) when one is out of range.
    bool SaveToSettings();
    void OnUseImd();
    void OnStepReady();

    CDisplaceView* View() const { return view_; }
    bool RecordPressed() const;
    wxString StopLimitLabel() const;

    void OnFileOpen();
    void OnFileSaveAs();
    void OnExportText();
    void OnExportCsv();
    void OnInfo();
    void OnCopy();
    void OnSetup();
    void OnBwBackground();
    void OnThickPen();
    void OnThickGrid();

private:
    void ShowSettings(const DisplacementSettings& s);
    void UpdateStopLimit();
    void SetRecordCaption();
    void ReleaseRecord();
    void StopAudio();
    void OnEngineMessage(wxThreadEvent& event);
    bool HaveData() const;

    CDisplaceView* view_ = nullptr;
    wxChoice* responseChannel_ = nullptr;
    wxChoice* sampleRate_ = nullptr;
    wxCheckBox* useSensor_ = nullptr;
    wxTextCtrl* sensitivity_ = nullptr;
    wxTextCtrl* start_ = nullptr;
    wxTextCtrl* stop_ = nullptr;
    wxStaticText* stopLabel_ = nullptr;
    wxTextCtrl* steps_ = nullptr;
    wxCheckBox* logSteps_ = nullptr;
    wxTextCtrl* thdBreak_ = nullptr;
    wxTextCtrl* f1_ = nullptr;
    wxCheckBox* useImd_ = nullptr;
    wxTextCtrl* intgTime_ = nullptr;
    wxTextCtrl* transientTime_ = nullptr;
    wxToggleButton* record_ = nullptr;
    wxCheckBox* thickPen_ = nullptr;
    wxCheckBox* thickGrid_ = nullptr;
    DisplacementRun run_;
};

}  // namespace tarvi
