// directivity/MakeDirectivityDlg.h — "Directivity data definition": pick one file of an angle
// series, see the series listed, choose smoothing, normalisation, gate and frequency range,
// and OK replaces the directivity data set with the series.
#pragma once

#include "directivity/DirectivitySeries.h"

#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

class wxCheckBox;
class wxChoice;
class wxListCtrl;
class wxRadioButton;
class wxTextCtrl;

class CDlgMakeDirectivity : public wxDialog {
public:
    enum : int {
        kDialogId = 233,
        ID_LIST = 1273,
        ID_GET_FILES = 1289,
        ID_SMOOTHING = 1339,
        ID_NORMALIZE = 1340,
        ID_REFERENCE_ANGLE = 1570,
        ID_SYMMETRICAL = 1350,
        ID_UNGATED_FROM_MAXIMUM = 1351,
        ID_UNGATED_FROM_START = 1352,
        ID_GATED = 1353,
        ID_GATE_START = 1354,
        ID_GATE_LENGTH = 1355,
        ID_LOW = 1338,
        ID_HIGH = 1337,
        ID_USER_INFO = 1345,
        ID_DEFAULT = 1111,
    };
    explicit CDlgMakeDirectivity(wxWindow* parent);

    // The file picker of "Get files": the chosen path, or "" when the user cancelled.
    std::function<std::string()> AskSeriesFile;
    const std::vector<SeriesFile>& Files() const { return files_; }

private:
    void ShowSettings();
    void ListFiles(const std::string& chosenPath);
    bool ReadControls(MakeDirectivityOptions* options);
    void OnGetFiles(wxCommandEvent& event);
    void OnDefault(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    std::vector<SeriesFile> files_;
    wxListCtrl* list_ = nullptr;
    wxChoice* smoothing_ = nullptr;
    wxCheckBox* normalize_ = nullptr;
    wxCheckBox* symmetrical_ = nullptr;
    wxRadioButton* gates_[3] = {};
    wxTextCtrl* reference_ = nullptr;
    wxTextCtrl* gateStart_ = nullptr;
    wxTextCtrl* gateLength_ = nullptr;
    wxTextCtrl* low_ = nullptr;
    wxTextCtrl* high_ = nullptr;
    wxTextCtrl* userInfo_ = nullptr;
};

// Runs the dialog over the process's directivity data set; true after OK.
bool RunMakeDirectivity(wxWindow* parent);
