// spl/MeterInfoDlg.h — the file-information dialog of the sound level meters (dialog 256):
// a fixed-pitch report the user can copy as text, and the record's own information text,
// which OK keeps when it was edited and Escape leaves as it was.
#pragma once

#include <wx/dialog.h>

#include <string>

class wxTextCtrl;
class CSplHistory;
class COctaveSplData;

enum MeterInfoDlgId : int {
    IDD_METER_INFO = 256,
    IDC_METER_INFO_REPORT = 1207,
    IDC_METER_INFO_USER = 1206,
    IDC_METER_INFO_COPY = 1148,
};

class CMeterInfoDlg : public wxDialog {
public:
    // `userInfo` is the record's text; it changes only on OK after an edit.
    CMeterInfoDlg(wxWindow* parent, const wxString& title, const std::string& report, std::string* userInfo);

    wxTextCtrl* Report() const { return report_; }
    wxTextCtrl* UserInfo() const { return user_; }
    bool CopyReport();
    void Ok();

private:
    std::string reportText_;
    std::string* userInfo_;
    wxTextCtrl* report_ = nullptr;
    wxTextCtrl* user_ = nullptr;
};

// "SPL statistics and user info" over the SPL history.
class CSplFileInfo : public CMeterInfoDlg {
public:
    CSplFileInfo(wxWindow* parent, CSplHistory* history);
};

// "File and User Info" over an octave SPL record.
class COctSplInfo : public CMeterInfoDlg {
public:
    COctSplInfo(wxWindow* parent, COctaveSplData* record);
};
