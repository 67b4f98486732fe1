// tarvi/DisplaceViewPar.cpp — the setup dialog of the distortion-and-displacement graph.
#include "tarvi/DisplaceViewPar.h"

#include "room/StiWindowHelpers.h"
#include "steppedsine/TarviSettings.h"
#include "ui/EditRefusal.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace tarvi {

namespace {
// Shows a set of graph settings in controls and writes them back once the entries pass their range
// checks. ShowValues and ReadValues are the two directions and work on whichever settings object
// they are given. Update and OK read into the live settings, while Default only fills the controls
// from the default set, so defaults count only after one of those two. Cancel does not undo what
// an earlier Update stored.
constexpr int kDisplaceViewParDialogId = 162;
}  // namespace

CDisplaceViewPar::CDisplaceViewPar(wxWindow* parent, std::function<void()> redraw)
    : wxDialog(parent, kDisplaceViewParDialogId, "Distortion/displacement graph setup"), redraw_(std::move(redraw)) {
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    auto edit = [&](const char* label, int id) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* e = new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(80, -1));
        grid->Add(e);
        return e;
    };
    distTop_ = edit("Distortion\n(%)", IDC_DVP_DISTORTION_TOP);
    displTop_ = edit("Displacement\n(mm)", IDC_DVP_DISPLACEMENT_TOP);
    low_ = edit("Low (V)", IDC_DVP_VOLT_LOW);
    high_ = edit("High (V)", IDC_DVP_VOLT_HIGH);
    grid->Add(new wxStaticText(this, wxID_ANY, "Num\ndecades"), 0, wxALIGN_CENTER_VERTICAL);
    decades_ = new wxChoice(this, IDC_DVP_DECADES);
    // The entry's position plus one is the number of decades; ShowValues and ReadValues both
    // depend on that.
    decades_->Append({"1", "2", "3", "4", "5", "6", "7"});
    grid->Add(decades_);
    logX_ = new wxCheckBox(this, IDC_DVP_LOG_X, "Log X-axis");
    logY_ = new wxCheckBox(this, IDC_DVP_LOG_Y, "Log Y-axis");
    showD2D3_ = new wxCheckBox(this, IDC_DVP_SHOW_D2D3, "Show 2nd and 3rd harmonic distortion");
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_DVP_DEFAULT, "Default"), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, IDC_DVP_UPDATE, "Update"), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 8);
    buttons->Add(NewOkButton(this));
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(grid, 0, wxALL, 8);
    for (wxCheckBox* box : {logX_, logY_, showD2D3_})
        body->Add(box, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    body->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(body);
    CentreOnParent();
    ShowValues(*GetDisplacementGraphSettings());

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowValues(*GetDefaultDisplacementGraphSettings()); }, IDC_DVP_DEFAULT);
    // A refused entry skips the redraw and leaves the dialog open. redraw_ may be empty, so it is
    // tested before the call.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (ReadValues(*GetDisplacementGraphSettings()) && redraw_)
            redraw_();
    }, IDC_DVP_UPDATE);
    // This handler does not call Skip, so it replaces wxDialog's own OK handling, and a refused
    // entry keeps the dialog open.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (ReadValues(*GetDisplacementGraphSettings()))
            EndModal(wxID_OK);
    }, wxID_OK);
}

void CDisplaceViewPar::ShowValues(const DisplacementGraphSettings& s) {
    // ChangeValue, unlike SetValue, sends no text event.
    distTop_->ChangeValue(FloatEditText(s.DisplacementDistTop));
    displTop_->ChangeValue(FloatEditText(s.DisplacementDisplTop));
    low_->ChangeValue(FloatEditText(s.DisplacementVoltLow));
    high_->ChangeValue(FloatEditText(s.DisplacementVoltHigh));
    // Forces a stored number into the list: 0 is shown as 1 (index 0) and 9 as 7 (index 6).
    decades_->SetSelection(std::clamp(s.DisplacementNumDecadesYaxis, 1, 7) - 1);
    logX_->SetValue(s.DisplacementLogXaxis != 0);
    logY_->SetValue(s.DisplacementLogYaxis != 0);
    showD2D3_->SetValue(s.DisplacementShowD2D3 != 0);
}

bool CDisplaceViewPar::ReadValues(DisplacementGraphSettings& s) {
    // Starting from a copy of `s` preserves fields this dialog does not show, and assigning it
    // back at the end keeps a refusal from leaving `s` half changed.
    DisplacementGraphSettings read = s;
    double distTop = 0, displTop = 0, low = 0, high = 0;
    // The chain stops at the first refused edit, so the user deals with one at a time. Low may be
    // 0, but high must be at least 1e-6.
    if (!ReadNumberOrRefuse(distTop_, 0.0001, 100, &distTop) || !ReadNumberOrRefuse(displTop_, 0.001, 1000, &displTop) ||
        !ReadNumberOrRefuse(low_, 0, 1000, &low) || !ReadNumberOrRefuse(high_, 1e-6, 1000, &high))
        return false;
    read.DisplacementDistTop = static_cast<float>(distTop);
    read.DisplacementDisplTop = static_cast<float>(displTop);
    read.DisplacementVoltLow = static_cast<float>(low);
    read.DisplacementVoltHigh = static_cast<float>(high);
    read.DisplacementNumDecadesYaxis = decades_->GetSelection() + 1;
    read.DisplacementLogXaxis = logX_->GetValue() ? 1 : 0;
    read.DisplacementLogYaxis = logY_->GetValue() ? 1 : 0;
    read.DisplacementShowD2D3 = showD2D3_->GetValue() ? 1 : 0;
    s = read;
    return true;
}

}  // namespace tarvi
