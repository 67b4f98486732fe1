// room/SpatialTableDlg.h — what the two spatial-parameter windows share: the IACC / LF
// options, the table on a grid and its clipboard copy, text file and CSV file.
#pragma once

#include "room/SpatialResults.h"

#include <wx/dialog.h>

#include <string>

class wxGrid;
class wxRadioButton;
class wxSizer;

enum SpatialDlgId : int {
    IDC_SPATIAL_IACC = 1505,
    IDC_SPATIAL_LF = 1506,
    IDC_SPATIAL_ESTIMATE = 1499,
    IDC_SPATIAL_COPY = 1148,
    IDC_SPATIAL_SAVE_CSV = 1232,
    IDC_SPATIAL_SAVE_TEXT = 1388,
    IDC_SPATIAL_GRID = 1472,
};

class CSpatialTableDlg : public wxDialog {
public:
    SpatialResults& Results() { return results_; }
    wxGrid* Grid() const { return grid_; }
    wxRadioButton* IaccOption() const { return iaccOption_; }
    wxRadioButton* LfOption() const { return lfOption_; }

    // The options: 1 IACC, 0 LF; the table keeps what it shows.
    void SelectMode(int mode);
    // The grid shows the results' table.
    void ShowTable();

    // The exports, also called directly by tests; the file ones take the path chosen.
    bool CopyTable();
    bool SaveTextTo(const std::string& path);
    bool SaveCsvTo(const std::string& path);
    void SaveText();
    void SaveCsv();

protected:
    CSpatialTableDlg(wxWindow* parent, int dialogId, const wxString& title);

    // The two options, the grid and the export buttons, with `estimate` (may be null) beside
    // the exports; the caller places the returned sizer.
    wxSizer* CreateTableControls(const wxString& iaccText, const wxString& lfText, wxWindow* estimate);
    virtual void OnModeChanged() {}

private:
    void SizeGridCells();
    std::string AskSavePath(const char* extension, const char* filter);

    SpatialResults results_;
    wxGrid* grid_ = nullptr;
    wxRadioButton* iaccOption_ = nullptr;
    wxRadioButton* lfOption_ = nullptr;
};
