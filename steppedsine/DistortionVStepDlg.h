// steppedsine/DistortionVStepDlg.h — "Distortion vs. amplitude": the settings of a run of
// distortion against level, its graph, the push-like Record that starts and stops the run,
// and the File and Edit menus (open, save, export, info, copies, colours and pens).
#pragma once

#include "steppedsine/DistortionVStepRun.h"
#include "ui/DialogHelpers.h"

#include <string>

class wxCheckBox;
class wxChoice;
class wxMenu;
class wxStaticText;
class wxTextCtrl;
class wxThreadEvent;
class wxToggleButton;
class CDistVStepView;

class CDistortionVStepDlg : public CResizingDialog {
public:
    enum : int {
        kDialogId = 170,
        IDC_MODE = 1160,
        IDC_RESPONSE_CHANNEL = 1171,
        IDC_SAMPLE_RATE = 1012,
        IDC_FREQUENCY = 1130,
        IDC_START = 1121,
        IDC_STOP = 1123,
        IDC_STOP_LABEL = 1128,
        IDC_LOG_STEPS = 1137,
        IDC_NUM_STEPS = 1141,
        IDC_INTG_TIME = 1014,
        IDC_TRANS_TIME = 1026,
        IDC_RECORD = 1094,
        IDC_SETUP = 1045,
        IDC_OVERLAY = 1191,
        IDC_COPY = 1132,
        IDC_BW = 1136,
        IDC_THICK_PEN = 1068,
        IDC_THICK_GRID = 1070,
        IDC_GRAPH = 1187,
        ID_OPEN = 57601,
        ID_SAVE_AS = 57604,
        ID_EXPORT_TEXT = 32795,
        ID_EXPORT_CSV = 32869,
        ID_INFO = 32871,
        ID_COPY = 57634,
        ID_BW = 32860,
        ID_THICK_PEN = 32825,
        ID_THICK_GRID = 32882,
        ID_COPY_WINDOW = 32849,
        ID_SAVE_WINDOW = 32878,
    };
    explicit CDistortionVStepDlg(wxWindow* parent);
    ~CDistortionVStepDlg() override;

    // The fields into the settings (times in seconds, the rate from its index); false after
    // the range message of the first refused field, the settings then unchanged.
    bool SaveToSettings();
    // Record pressed: takes the fields, plans the run and starts its first step. False
    // (Record released, the record as it was) after the refusal's message.
    bool StartRun();
    void StopRun();
    float GetCrestFactor() const;

    CDistVStepView* Graph() const { return graph_; }
    wxToggleButton* RecordButton() const { return record_; }
    const tarvi::DistortionVStepRun& Run() const { return run_; }

    // Stand-ins for the file dialogs (tests answer them): the chosen path, or empty.
    std::function<std::string(bool save, const std::string& extension, const std::string& filter,
                              const std::string& initialName)>
        AskPath;

private:
    void ShowSettings();
    void ShowStopLabel();
    void UpdateTitle();
    void OnModeChange();
    void OnRecord();
    void OnEngineMessage(wxThreadEvent& event);
    void OnOpen();
    void OnSaveAs();
    void OnExport(bool csv);
    void OnCopy();
    void ToggleBw();
    void SetThickPen(bool on);
    void SetThickGrid(bool on);
    void OnSetup();
    void OnOverlay();
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    wxMenu* CreateFileMenu();
    wxMenu* CreateEditMenu();
    std::string ChoosePath(bool save, const std::string& extension, const std::string& filter,
                           const std::string& initialName);

    tarvi::DistortionVStepRun run_;
    CDistVStepView* graph_ = nullptr;
    wxChoice* mode_ = nullptr;
    wxChoice* responseChannel_ = nullptr;
    wxChoice* sampleRate_ = nullptr;
    wxTextCtrl* frequency_ = nullptr;
    wxTextCtrl* start_ = nullptr;
    wxTextCtrl* stop_ = nullptr;
    wxStaticText* stopLabel_ = nullptr;
    wxCheckBox* logSteps_ = nullptr;
    wxTextCtrl* numSteps_ = nullptr;
    wxTextCtrl* intgTime_ = nullptr;
    wxTextCtrl* transTime_ = nullptr;
    wxToggleButton* record_ = nullptr;
    wxCheckBox* thickPen_ = nullptr;
    wxCheckBox* thickGrid_ = nullptr;
};
