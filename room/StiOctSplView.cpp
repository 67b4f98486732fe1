// room/StiOctSplView.cpp — the speech and noise octave-level graph and its setup dialog.
#include "room/StiOctSplView.h"

#include "core/GraphColors.h"
#include "core/MeterSettingsRecords.h"
#include "platform/UserMessages.h"
#include "ui/EditChecks.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

// Draws the speech and noise levels of an attached record and lets a small dialog set the level
// axis. The view passes the record to its graph model and redraws; the dialog writes top and range
// into the octave SPL settings, to which the model's axis is bound, so a redraw is enough to show
// them. The thick grid flag lives in a different settings record, the meter's own.
CStiOctSplView::CStiOctSplView(wxWindow* parent, wxWindowID id) : CBandLevelGraphWindow(parent, id, &octModel) {
    ApplyColors();
}

void CStiOctSplView::Attach(const CStiOctSplData* record) {
    octModel.Attach(record);
    Redraw();
}

void CStiOctSplView::ApplyColors() {
    const bool thick = GetStiOctSplSettings()->MeterValue != 0;
    ApplyPens(thick, thick);
}

void CStiOctSplView::ApplyRangeSettings() { Redraw(); }

// False without an attached record as well as when the export itself fails.
bool CStiOctSplView::ExportText(const std::string& path) const {
    return octModel.Record() && ExportStiOctSplText(*octModel.Record(), path);
}

// The file name without its folders, or an empty string while no record is attached.
std::string CStiOctSplView::DocumentTitle() const {
    if (!octModel.Record())
        return {};
    const std::string& name = octModel.Record()->fileName;
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

CStiOctSplViewParamsDlg::CStiOctSplViewParamsDlg(wxWindow* parent, CStiOctSplView* view)
    : wxDialog(parent, IDD_STI_OCT_SPL_VIEW_PARAMS, "Octave Noise Rating Graph Setup"), view_(view) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 6);
    grid->Add(new wxStaticText(this, wxID_ANY, "Magnitude top (dB)"), 0, wxALIGN_CENTER_VERTICAL);
    top_ = new wxTextCtrl(this, IDC_OCT_PARAMS_TOP, "");
    grid->Add(top_);
    grid->Add(new wxStaticText(this, wxID_ANY, "Magnitude range (dB)"), 0, wxALIGN_CENTER_VERTICAL);
    range_ = new wxTextCtrl(this, IDC_OCT_PARAMS_RANGE, "");
    grid->Add(range_);
    top->Add(grid, 0, wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_OCT_PARAMS_UPDATE, "Update"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, IDC_OCT_PARAMS_DEFAULT, "Default"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 4);
    buttons->Add(NewOkButton(this));
    top->Add(buttons, 0, wxALL, 8);
    SetSizerAndFit(top);
    const OctSplSettings* s = GetOctSplSettings();
    // ChangeValue fills the field without sending a text event.
    top_->ChangeValue(wxString::Format("%g", double(s->MagnTop)));
    range_->ChangeValue(wxString::Format("%g", double(s->MagnRange)));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { UpdateSettings(); }, IDC_OCT_PARAMS_UPDATE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetDefaults(); }, IDC_OCT_PARAMS_DEFAULT);
    // OK closes the dialog only when both fields were accepted; otherwise it stays open with the
    // focus in the wrong field.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (UpdateSettings())
            EndModal(wxID_OK);
    }, wxID_OK);
}

// Both fields are checked before either is stored: with top 90 and range 0 the range is refused
// and the old top stays as well.
bool CStiOctSplViewParamsDlg::UpdateSettings() {
    double top = 0, range = 0;
    std::string message;
    if (!ReadNumberEdit(top_->GetValue().utf8_string(), -200, 200, &top, &message)) {
        ShowMessage(message, MessageKind::Warning);
        top_->SetFocus();
        return false;
    }
    if (!ReadNumberEdit(range_->GetValue().utf8_string(), 1, 200, &range, &message)) {
        ShowMessage(message, MessageKind::Warning);
        range_->SetFocus();
        return false;
    }
    OctSplSettings* s = GetOctSplSettings();
    s->MagnTop = float(top);
    s->MagnRange = float(std::clamp(range, 1.0, 200.0));
    if (view_)
        view_->ApplyRangeSettings();
    return true;
}

// Takes effect at once, like Update, so leaving with Cancel afterwards does not bring the former
// values back.
void CStiOctSplViewParamsDlg::SetDefaults() {
    OctSplSettings* s = GetOctSplSettings();
    s->MagnTop = 100;
    s->MagnRange = 100;
    top_->ChangeValue("100");
    range_->ChangeValue("100");
    if (view_)
        view_->ApplyRangeSettings();
}
