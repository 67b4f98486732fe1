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

// The caller reads SelChannel and StartFrame however the dialog closes: OK takes the
// controls; Esc and the close box leave the first channel and frame 0.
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
