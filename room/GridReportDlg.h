// room/GridReportDlg.h — "Grid Report" (dialog 261): every room parameter of a CRevEstData
// record in a table, a column a band, with its clipboard, text-file and CSV exports.
#pragma once

#include "room/GridReportTable.h"

#include <wx/dialog.h>

#include <string>

class CRevEstData;
class wxGrid;
class wxStaticText;

enum GridReportDlgId : int {
    IDD_GRID_REPORT = 261,
    IDC_GRID_REPORT_GRID = 1472,
    IDC_GRID_REPORT_COPY = 1148,
    IDC_GRID_REPORT_SAVE_TXT = 1388,
    IDC_GRID_REPORT_SAVE_CSV = 1232,
};

class CDlgGridReport : public wxDialog {
public:
    // The record (not owned) must outlive the dialog.
    CDlgGridReport(wxWindow* parent, const CRevEstData* record);

    wxGrid* Grid() const { return grid_; }
    const GridReportTable& Table() const { return table_; }
    wxStaticText* ResolutionCaption() const { return resolution_; }

    // The buttons; the file commands ask for the file, the *To variants take it.
    void OnCopy();
    void OnSaveTxt();
    void OnSaveCsv();
    bool SaveTxtTo(const std::string& path);
    bool SaveCsvTo(const std::string& path);

private:
    void FillGrid();
    void WidenToTheTable();
    void SizeCells();

    const CRevEstData* record_;
    GridReportTable table_;
    wxGrid* grid_ = nullptr;
    wxStaticText* resolution_ = nullptr;
};
