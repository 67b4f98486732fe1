// tarvi/TarviFileInfoDlg.h — "File Info": the current record's summary and the
// document's free text, which OK keeps when it was edited.
#pragma once

#include <wx/dialog.h>

class CTarviDoc;
class wxStaticText;
class wxTextCtrl;

namespace tarvi {

class CFileInfo : public wxDialog {
public:
    enum : int { kDialogId = 142, IDC_SUMMARY = 1022, IDC_INFO = 1078 };
    CFileInfo(wxWindow* parent, CTarviDoc* document);

    wxStaticText* Summary() const { return summary_; }
    wxTextCtrl* InfoEdit() const { return info_; }

private:
    void OnOK(wxCommandEvent& event);

    CTarviDoc* document_;
    wxStaticText* summary_ = nullptr;
    wxTextCtrl* info_ = nullptr;
};

}  // namespace tarvi
