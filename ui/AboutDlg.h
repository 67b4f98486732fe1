// ui/AboutDlg.h — the About box of each program: its name and version, what it measures and
// the audio interfaces it uses, a line each, beside the information sign.
#pragma once

#include <wx/dialog.h>

#include <initializer_list>

class CAboutDlg : public wxDialog {
public:
    CAboutDlg(wxWindow* parent, const wxString& title, std::initializer_list<const char*> lines);
};
