// room/RastiDlg.cpp — the RASTI window.
#include "room/RastiDlg.h"
#include "ui/GraphImage.h"

#include "ir/RtaDoc.h"
#include "room/StiFileDialogs.h"
#include "room/StiWindowHelpers.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Builds the RASTI window around a model that does the rating and owns the text and both
// signal-to-noise levels. The constructor lays out the controls, wires the commands, hands the
// document's header and samples to the model and shows what it returns. Apply reads the two fields
// into the model before recomputing, while Cancel and the close box read what they can and have
// the model store it. Typed levels reach the model only through ReadFields.
CRastiDlg::CRastiDlg(wxWindow* parent, const CRtaDoc* document)
    : wxDialog(parent, IDD_RASTI, "RASTI", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    report_ = new wxTextCtrl(this, IDC_RASTI_REPORT, "", wxDefaultPosition, wxSize(520, 340),
                             wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxVSCROLL);
    report_->SetFont(ReportFont());
    top->Add(report_, 1, wxEXPAND | wxALL, 4);
    auto* grid = new wxFlexGridSizer(3, 4, 6);
    grid->Add(new wxStaticText(this, wxID_ANY, "F (Hz)"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(this, wxID_ANY, "500"), 0, wxALIGN_CENTER);
    grid->Add(new wxStaticText(this, wxID_ANY, "2000"), 0, wxALIGN_CENTER);
    grid->Add(new wxStaticText(this, wxID_ANY, "SNR(dB)"), 0, wxALIGN_CENTER_VERTICAL);
    snr500_ = new wxTextCtrl(this, IDC_RASTI_SNR_500, "", wxDefaultPosition, wxSize(70, -1), wxTE_CENTRE);
    snr2k_ = new wxTextCtrl(this, IDC_RASTI_SNR_2K, "", wxDefaultPosition, wxSize(70, -1), wxTE_CENTRE);
    grid->Add(snr500_);
    grid->Add(snr2k_);
    top->Add(grid, 0, wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_RASTI_APPLY, "Apply SNR correction"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, IDC_RASTI_COPY_TEXT, "Copy text"));
    top->Add(buttons, 0, wxALL, 6);
    SetSizerAndFit(top);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ApplySnr(); }, IDC_RASTI_APPLY);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CopyText(); }, IDC_RASTI_COPY_TEXT);
    // A handler that does not call Skip() ends the event, so an OK command never reaches
    // wxDialog's own handler, which would close the window without storing the levels.
    Bind(wxEVT_BUTTON, [](wxCommandEvent&) {}, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseStoringLevels(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CloseStoringLevels(); });
    BindWindowImageKeys(this, ID_RASTI_COPY_WINDOW, ID_RASTI_SAVE_WINDOW);

    // Without a document the model keeps its constructed state, and its text and levels are still
    // shown.
    if (document)
        model_.Initialise(document->Header, document->Samples);
    report_->ChangeValue(wxString::FromUTF8(model_.BoxText()));
    ShowFields();
}

bool CRastiDlg::ReadFields(bool showRefusal) {
    const bool first = ReadFloatEdit(snr500_, &model_.snr500, showRefusal);
    // With refusals shown, a bad 500 Hz field stops the reading, so one attempt refuses one field
    // at most. In the silent mode the 2000 Hz field is read all the same, and true still needs
    // both.
    if (!first && showRefusal)
        return false;
    return ReadFloatEdit(snr2k_, &model_.snr2k, showRefusal) && first;
}

void CRastiDlg::ShowFields() {
    snr500_->ChangeValue(FloatEditText(model_.snr500));
    snr2k_->ChangeValue(FloatEditText(model_.snr2k));
}

void CRastiDlg::ApplySnr() {
    if (!ReadFields(true))
        return;
    model_.Apply();
    // An unrated result leaves the previous report standing.
    if (model_.Rated())
        report_->ChangeValue(wxString::FromUTF8(model_.Report()));
}

void CRastiDlg::CopyText() {
    // Selecting everything is only visible feedback; the copied text comes from the model.
    report_->SetSelection(-1, -1);
    CopyReportText(model_.BoxText());
}

void CRastiDlg::CloseStoringLevels() {
    // The result is ignored on purpose: an unreadable field must not hold up closing.
    ReadFields(false);
    model_.StoreFields();
    // EndModal is valid only inside ShowModal; a modeless window is hidden and keeps its state.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}
