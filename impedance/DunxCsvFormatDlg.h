// impedance/DunxCsvFormatDlg.h — Dunx's "CSV format" dialog: the decimal separator of its
// CSV exports and nothing else.
#pragma once

#include <wx/dialog.h>

class wxChoice;

// Kelvo's dialog of the same name also sets where a loaded record puts its cursor.
namespace dunx {

enum CsvFormatControl : int { IDC_CSV_DECIMAL_SEPARATOR = 1149 };

class CCSVformat : public wxDialog {
public:
    // Opens with Dunx's setting; OK stores the choice, Cancel leaves it.
    explicit CCSVformat(wxWindow* parent);

    int SeparatorIndex = 0;  // 0 '.', 1 ','
    wxChoice* SeparatorChoice() const { return separator_; }

    void OnOK(wxCommandEvent& event);

private:
    wxChoice* separator_ = nullptr;
};

}  // namespace dunx
