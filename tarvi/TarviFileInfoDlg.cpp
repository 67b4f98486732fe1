// tarvi/TarviFileInfoDlg.cpp — the File Info dialog and the document command that runs it.
#include "tarvi/TarviFileInfoDlg.h"

#include "ir/PirDialogsModel.h"
#include "tarvi/TarviDoc.h"
#include "steppedsine/TarviFileInfo.h"
#include "ui/OkButton.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace tarvi {

// Shows the current record's summary above an editable copy of the document's free text. The copy
// goes back to the document only when OK is pressed after an edit, which also marks the document
// modified; closing the dialog any other way changes nothing. The dialog works directly on the
// document whose pointer it was given, so that document must outlive it.
CFileInfo::CFileInfo(wxWindow* parent, CTarviDoc* document)
    : wxDialog(parent, kDialogId, "File Info", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      document_(document) {
    auto* body = new wxBoxSizer(wxVERTICAL);
    const std::string title = document_->GetUserReadableName().utf8_string();
    summary_ = new wxStaticText(this, IDC_SUMMARY, wxString::FromUTF8(TarviFileInfoText(title, document_->m_current)));
    body->Add(summary_, 0, wxALL, 8);
    // The text is Windows-1252 bytes in the file and edited as UTF-8.
    info_ = new wxTextCtrl(this, IDC_INFO, wxString::FromUTF8(Cp1252ToUtf8(document_->m_info)), wxDefaultPosition,
                           wxSize(380, 140), wxTE_MULTILINE);
    body->Add(info_, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    body->Add(NewOkButton(this), 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(body);
    CentreOnParent();
    Bind(wxEVT_BUTTON, &CFileInfo::OnOK, this, wxID_OK);
}

void CFileInfo::OnOK(wxCommandEvent&) {
    if (info_->IsModified()) {
        document_->m_info = Utf8ToCp1252(info_->GetValue().utf8_string());
        document_->Modify(true);
    }
    // This handler does not skip the event, so wxDialog's own OK handling does not run and the
    // modal loop must be ended here.
    EndModal(wxID_OK);
}

}  // namespace tarvi

void CTarviDoc::OnFileInfo(wxCommandEvent&) {
    tarvi::CFileInfo dialog(wxTheApp->GetTopWindow(), this);
    dialog.ShowModal();
}
