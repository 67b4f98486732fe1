// kelvo/AboutDlg.h — the About box: program, version and the audio interfaces used.
#pragma once

#include <wx/dialog.h>

class CAboutDlg : public wxDialog {
public:
    explicit CAboutDlg(wxWindow* parent);
};
