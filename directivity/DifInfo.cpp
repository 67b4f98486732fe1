// directivity/DifInfo.cpp — the directivity set's "File Info" dialog.
#include "directivity/DifInfo.h"

#include "directivity/DirectivityData.h"
#include "directivity/DirectivityPlotSteps.h"
#include "ir/PirDialogsModel.h"
#include "ui/DialogHelpers.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Shows a summary of the directivity set above an editable field for its notes, and writes the
// notes back on OK. The dialog keeps a reference to the set, which must outlive it; Cancel does
// not reach OnOK, so the set stays as it was.
CDifInfo::CDifInfo(wxWindow* parent, CDirectivityData& data)
    : wxDialog(parent, kDialogId, "File Info"), data_(data) {
    auto* body = new wxBoxSizer(wxVERTICAL);
    info_ = new wxStaticText(this, IDC_INFO, wxString::FromUTF8(DifInfoText(data_)));
    body->Add(info_, 0, wxALL, 8);
    body->Add(new wxStaticText(this, wxID_ANY, "User supplied additional information:"), 0, wxLEFT | wxRIGHT, 8);
    // The notes are Windows-1252 bytes in the file and edited as UTF-8.
    const wxString notes = wxString::FromUTF8(Cp1252ToUtf8(data_.UserInfo));
    userInfo_ = new wxTextCtrl(this, IDC_USER_INFO, notes, wxDefaultPosition, wxSize(360, 120), wxTE_MULTILINE);
    body->Add(userInfo_, 1, wxEXPAND | wxALL, 8);
    body->Add(CreateOkCancelRow(this), 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(body);
    CentreOnParent();
    Bind(wxEVT_BUTTON, &CDifInfo::OnOK, this, wxID_OK);
}

void CDifInfo::OnOK(wxCommandEvent&) {
    // Notes that were not edited are left alone, which keeps their stored bytes exactly as they
    // are, whatever the two conversions would make of them.
    if (userInfo_->IsModified())
        data_.UserInfo = Utf8ToCp1252(userInfo_->GetValue().utf8_string());
    EndModal(wxID_OK);
}
