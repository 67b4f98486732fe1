// ui/AboutDlg.cpp — dialog 100.
#include "ui/AboutDlg.h"
#include "ui/OkButton.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {
// Lays out the box as an icon with the text lines stacked beside it and the OK button below at the
// right, then fits the dialog to that and centres it on its parent.
constexpr int kAboutDialogId = 100;
}

CAboutDlg::CAboutDlg(wxWindow* parent, const wxString& title, std::initializer_list<const char*> lines)
    : wxDialog(parent, kAboutDialogId, title) {
    auto* text = new wxBoxSizer(wxVERTICAL);
    // Counts down so that the last line gets no gap below it: for three lines it becomes 2, 1, 0,
    // and only the first two get the 6 pixels.
    int left = static_cast<int>(lines.size());
    for (const char* line : lines)
        text->Add(new wxStaticText(this, wxID_ANY, line), 0, --left > 0 ? wxBOTTOM : 0, 6);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX)), 0,
             wxALL, 10);
    row->Add(text, 1, wxALL, 10);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 1, wxEXPAND);
    top->Add(NewOkButton(this), 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
    CentreOnParent();
}
