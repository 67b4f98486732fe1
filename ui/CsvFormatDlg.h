// ui/CsvFormatDlg.h — dialog 246: the CSV decimal separator and where a loaded record puts cursor and marker.
#pragma once

#include <wx/dialog.h>

class wxChoice;
class wxRadioButton;

// Control ids of the dialog.
enum CsvFormatControl : int {
    IDC_CSV_SEPARATOR = 1149,
    IDC_CURSOR_POLICY = 1529, // first of four radio buttons, 1529 .. 1532
};

class CCSVformat : public wxDialog {
public:
    // Takes both settings; OK stores them, Cancel leaves them.
    explicit CCSVformat(wxWindow* parent);

    int SeparatorIndex = 0; // 0 '.', 1 ','
    int CursorPolicy = 0;   // the OnLoadCursorPosFlag values 0 .. 3

private:
    void OnOK(wxCommandEvent& event);

    wxChoice* separator_ = nullptr;
    wxRadioButton* policy_[4] = {};

    wxDECLARE_EVENT_TABLE();
};
