// kelvo/AboutDlg.cpp — dialog 100.
#include "kelvo/AboutDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {
// Lays out a fixed dialog, an information icon beside three lines of text with an OK button below,
// entirely in its constructor.
constexpr int kAboutDialogId = 100;
}

CAboutDlg::CAboutDlg(wxWindow* parent) : wxDialog(parent, kAboutDialogId, "About KELVO") {
    auto* text = new wxBoxSizer(wxVERTICAL);
    // KELVO_VERSION must be a string literal, since it is joined to the text by the compiler.
    text->Add(new wxStaticText(this, wxID_ANY, "Kelvo version " KELVO_VERSION), 0, wxBOTTOM, 6);
    text->Add(new wxStaticText(this, wxID_ANY, "Impulse response, spectrum and transfer-function measurements"), 0,
              wxBOTTOM, 6);
    text->Add(new wxStaticText(this, wxID_ANY, "Audio through ALSA and the JACK Audio Connection Kit"));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX)), 0,
             wxALL, 10);
    row->Add(text, 1, wxALL, 10);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 1, wxEXPAND);
    // wxDialog closes on wxID_OK by itself, so no handler is bound.
    top->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
    // Centring follows the fit, which sets the final size.
    CentreOnParent();
}
