// directivity/DifInfo.h — the directivity set's "File Info" dialog: what the set holds, and
// the user's notes, kept when they were edited.
#pragma once

#include <wx/dialog.h>

class CDirectivityData;
class wxStaticText;
class wxTextCtrl;

class CDifInfo : public wxDialog {
public:
    enum : int { kDialogId = 189, IDC_INFO = 1194, IDC_USER_INFO = 1206 };
    CDifInfo(wxWindow* parent, CDirectivityData& data);

    wxStaticText* Info() const { return info_; }
    wxTextCtrl* UserInfo() const { return userInfo_; }

private:
    void OnOK(wxCommandEvent& event);

    CDirectivityData& data_;
    wxStaticText* info_ = nullptr;
    wxTextCtrl* userInfo_ = nullptr;
};
