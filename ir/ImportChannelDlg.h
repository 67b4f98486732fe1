// ir/ImportChannelDlg.h — dialog 215: which channel of a WAV file to import, and from which frame.
#pragma once

#include <wx/dialog.h>

class wxChoice;
class wxTextCtrl;

// Control ids of the dialog.
enum ImportChannelControl : int {
    IDC_IMPORT_CHANNEL = 1326,
    IDC_IMPORT_START_FRAME = 1578,
};

// OK takes the controls into SelChannel and StartFrame and ends with wxID_OK; Esc and the
// close box end with wxID_CANCEL, and the caller imports nothing.
class CImportChDlg : public wxDialog {
public:
    CImportChDlg(int channelCount, wxWindow* parent);

    int SelChannel = 0;
    int ChannelCount;
    int StartFrame = 0;

private:
    void OnOK(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);

    wxChoice* channel_ = nullptr;
    wxTextCtrl* startFrame_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
