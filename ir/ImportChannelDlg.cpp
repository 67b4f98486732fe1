// ir/ImportChannelDlg.cpp — dialog 215.
#include "ir/ImportChannelDlg.h"

#include "core/DocImport.h"
#include "platform/UserMessages.h"
#include "ui/EditChecks.h"
#include "ui/EditRefusal.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <climits>
#include <string>

namespace {
// Asks in a modal dialog for the channel and the starting frame of a WAV import. OnOK checks the
// frame before it fills the public result members, so they are meaningful once the dialog has
// ended with wxID_OK.
constexpr int kImportChannelDialogId = 215;
}

wxBEGIN_EVENT_TABLE(CImportChDlg, wxDialog)
    EVT_BUTTON(wxID_OK, CImportChDlg::OnOK)
    EVT_CHAR_HOOK(CImportChDlg::OnCharHook)
wxEND_EVENT_TABLE()

CImportChDlg::CImportChDlg(int channelCount, wxWindow* parent)
    : wxDialog(parent, kImportChannelDialogId, "Import from .wav file"), ChannelCount(channelCount) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Choose channel to import"), 0, wxLEFT | wxRIGHT | wxTOP, 10);
    channel_ = new wxChoice(this, IDC_IMPORT_CHANNEL);
    // The position in this list becomes SelChannel, so the items must keep the order that the
    // import expects.
    for (const std::string& item : ImportChannelItems(channelCount))
        channel_->Append(wxString::FromUTF8(item));
    channel_->SetSelection(0);
    top->Add(channel_, 0, wxALL, 10);
    top->Add(new wxStaticText(this, wxID_ANY, "Enter starting sample frame position"), 0, wxLEFT | wxRIGHT, 10);
    startFrame_ = new wxTextCtrl(this, IDC_IMPORT_START_FRAME, "0");
    top->Add(startFrame_, 0, wxALL, 10);
    top->Add(new wxStaticText(this, wxID_ANY, "512k (or less) samples will be imported"), 0, wxLEFT | wxRIGHT, 10);
    top->Add(NewOkButton(this), 0, wxALIGN_RIGHT | wxALL, 10);
    // Without a Cancel button the toolkit would turn Esc and the close box into OK.
    SetEscapeId(wxID_CANCEL);
    SetSizerAndFit(top);
    CentreOnParent();
}

void CImportChDlg::OnOK(wxCommandEvent&) {
    int frame = 0;
    std::string message;
    // A frame before the start of the file has no meaning.
    if (!ReadIntegerEdit(startFrame_->GetValue().utf8_string(), 0, INT_MAX, &frame, &message)) {
        // The dialog stays open after a refusal, with SelChannel and StartFrame unchanged, so the
        // user can correct the entry.
        RefuseEdit(startFrame_, message);
        return;
    }
    StartFrame = frame;
    SelChannel = channel_->GetSelection();
    EndModal(wxID_OK);
}

// The hook sees a key before the focused control does, so Esc also works while the text field is
// being edited. Other keys must be skipped, or typing would not reach the field. EndModal is valid
// only while the dialog runs modally, hence the test.
void CImportChDlg::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE && IsModal()) {
        EndModal(wxID_CANCEL);
        return;
    }
    event.Skip();
}
