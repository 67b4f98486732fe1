// directivity/GroupExportDlg.h — "Export Frequency Response": the fractional-octave response
// of the document's file, or of every file of its angle series, as FRD, text or CSV files.
#pragma once

#include <string>
#include <vector>

#include <wx/dialog.h>

#include "directivity/GroupExport.h"

class CPirView;
class wxCheckBox;
class wxChoice;
class wxListCtrl;
class wxRadioButton;
class wxTextCtrl;

class CDlgSaveGroupFR : public wxDialog {
public:
    enum : int {
        kDialogId = 306,
        ID_UNGATED = 1351,
        ID_GATED = 1353,
        ID_GATE_START = 1354,
        ID_GATE_LENGTH = 1355,
        ID_PHASE_DELAY = 1390,
        ID_FFT_LENGTH = 1002,
        ID_SMOOTHING = 1339,
        ID_LOW = 1338,
        ID_HIGH = 1337,
        ID_BANDS_ONLY = 1608,
        ID_NOMINAL = 1624,
        ID_COMPENSATION = 1609,
        ID_MIRROR = 1350,
        ID_FRD = 1610,
        ID_CSV = 1611,
        ID_LIST = 1273,
        ID_FOLDER = 1585,
        ID_GENERATE = 1499,
    };

    // The gate starts at the cursor and runs to the marker (or an FFT length without one).
    CDlgSaveGroupFR(wxWindow* parent, const std::string& documentPath, int cursor, int marker);

    // False when the document has no file on disk: the dialog has said so and is not shown.
    bool HasFile() const { return hasFile_; }
    const std::vector<SeriesFile>& Rows() const { return rows_; }
    bool Group() const { return group_; }
    // The files the last Generate wrote.
    const std::vector<std::string>& Written() const { return written_; }

    int ShowModal() override;

private:
    // The controls into the options; false after refusing an edit.
    bool ReadControls();
    void OnGenerate(wxCommandEvent& event);

    GroupExportOptions options_;
    std::vector<SeriesFile> rows_;
    std::vector<std::string> written_;
    bool group_ = false;
    bool hasFile_ = false;

    wxRadioButton* gated_ = nullptr;
    wxTextCtrl* gateStart_ = nullptr;
    wxTextCtrl* gateLength_ = nullptr;
    wxTextCtrl* phaseDelay_ = nullptr;
    wxChoice* smoothing_ = nullptr;
    wxTextCtrl* low_ = nullptr;
    wxTextCtrl* high_ = nullptr;
    wxCheckBox* bandsOnly_ = nullptr;
    wxCheckBox* nominal_ = nullptr;
    wxCheckBox* compensation_ = nullptr;
    wxCheckBox* mirror_ = nullptr;
    wxCheckBox* frd_ = nullptr;
    wxCheckBox* csv_ = nullptr;
    wxListCtrl* list_ = nullptr;
};

// Opens the dialog for the view's document, cursor and marker.
void RunGroupFrExport(CPirView* view);
