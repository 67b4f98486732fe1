// room/AcParamsView.cpp — the room-parameter graph window and its axis setup dialog.
#include "room/AcParamsView.h"

#include "core/GraphColors.h"
#include "core/MeterSettingsRecords.h"
#include "platform/UserMessages.h"
#include "room/AcParamsDlg.h"
#include "room/AcParamsOverlays.h"
#include "ui/EditChecks.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Drives the room-parameter graph window and the dialog that edits its axes. The window's setters
// pass their arguments to the model and then repaint, and its overlay calls change the
// process-wide overlay array before redrawing. The dialog loads the shared graph settings into six
// fields and a check box. Update and OK check the fields, store them in those settings and have
// the window take them over, so settings and graph meet only through that shared record.
CAcParamsView::CAcParamsView(wxWindow* parent, wxWindowID id) : CBandLevelGraphWindow(parent, id, &acModel) {
    SetThickGrid(GetAcParGraphSettings()->ThickGrid != 0);
    SetThickLines(true);
}

void CAcParamsView::SetData(const CRevEstData* record, int kind) {
    acModel.SetData(record, kind);
    Redraw();
}

void CAcParamsView::SetParameterType(int kind) {
    acModel.SetParameterType(kind);
    Redraw();
}

void CAcParamsView::SetBwColors() {
    SetThickLines(true);
    UseBwColors();
}

void CAcParamsView::SetNormalColors() {
    SetThickLines(true);
    UseNormalColors();
}

void CAcParamsView::ApplyAxisSettings() {
    acModel.ApplyAxisSettings();
    Refresh(false);
}

void CAcParamsView::StepAxisTop(int delta) {
    acModel.StepAxisTop(delta);
    Redraw();
}

void CAcParamsView::ShiftAxis(int delta) {
    acModel.ShiftAxis(delta);
    Redraw();
}

void CAcParamsView::FitAxis() {
    acModel.FitAxis();
    Redraw();
}

std::vector<CopyHeaderName> CAcParamsView::CopyHeaderOverlays() const {
    // The palette follows the window's current mode, black-and-white or normal, at the time of the
    // copy.
    return acModel.OverlayHeaderNames(IsBw() ? *GetBwGraphColors() : *GetGraphColors());
}

bool CAcParamsView::AddOverlay() {
    // The record test comes first, so with no record shown nothing is dereferenced and the result
    // is false. The redraw runs in either case.
    const bool added = acModel.Record() && AddRoomParamOverlay(*acModel.Record());
    Redraw();
    return added;
}

bool CAcParamsView::ReplaceOverlay(int index) {
    // False means either that no record is shown or that the index lies outside the overlay array.
    const bool replaced = acModel.Record() && ReplaceRoomParamOverlay(*acModel.Record(), index);
    Redraw();
    return replaced;
}

void CAcParamsView::DeleteAllOverlays() {
    DeleteAllRoomParamOverlays();
    Redraw();
}

void CAcParamsView::DeleteLastOverlay() {
    DeleteLastRoomParamOverlay();
    Redraw();
}

void CAcParamsView::ManageOverlays() {
    CAcParOvrMngDlg manager(this, this);
    manager.ShowModal();
}

namespace {

// An axis edit of the setup: its control, label and the values it accepts.
struct AxisEdit {
    int id;
    const char* label;
    double low, high;
};
// Entries come in pairs, range then bottom, one pair for each title in kGroups. Group g owns
// entries 2g and 2g + 1, so g = 1 gives 2 and 3, the milliseconds. SettingOf must list its members
// in the same order, or an edit would be stored in another axis.
const AxisEdit kFields[6] = {
    {IDC_ACPS_SEC_RANGE, "Range", 0.1, 100}, {IDC_ACPS_SEC_BOTTOM, "Bottom", 0, 50},
    {IDC_ACPS_MS_RANGE, "Range", 0.1, 100},  {IDC_ACPS_MS_BOTTOM, "Bottom", 0, 50},
    {IDC_ACPS_DB_RANGE, "Range", 1, 100},    {IDC_ACPS_DB_BOTTOM, "Bottom", -100, 100},
};
const char* const kGroups[3] = {"T60, EDT axis (seconds)", "Ts axis (milliseconds)", "C80, C50 axis (dB)"};

// Returns a pointer into `s`, so one index both reads and writes, for the current settings as well
// as the defaults. The index is not checked and must be 0 .. 5.
double* SettingOf(AcParGraphSettings& s, int i) {
    double* const fields[6] = {&s.RangeSec, &s.MinSec, &s.RangeMs, &s.MinMs, &s.RangeDb, &s.MinDb};
    return fields[i];
}

}  // namespace

CAcoParGraphSetup::CAcoParGraphSetup(wxWindow* parent, CAcParamsView* view)
    : wxDialog(parent, IDD_AC_PAR_GRAPH_SETUP, "Acoustic Parameters Graph Setup"), view_(view) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    for (int g = 0; g < 3; ++g) {
        auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, kGroups[g]);
        for (int k = 0; k < 2; ++k) {
            const AxisEdit& edit = kFields[2 * g + k];
            box->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, edit.label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
            fields_[2 * g + k] = new wxTextCtrl(box->GetStaticBox(), edit.id, "");
            box->Add(fields_[2 * g + k], 0, wxALL, 4);
        }
        top->Add(box, 0, wxALL | wxEXPAND, 6);
    }
    stepped_ = new wxCheckBox(this, IDC_ACPS_STEPPED, "Stepped graph");
    top->Add(stepped_, 0, wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_ACPS_DEFAULT, "Default"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, IDC_ACPS_UPDATE, "Update"), 0, wxRIGHT, 4);
    buttons->Add(NewOkButton(this), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 6);
    SetSizerAndFit(top);

    AcParGraphSettings& s = *GetAcParGraphSettings();
    // ChangeValue sets the text without sending a text event.
    for (int i = 0; i < 6; ++i)
        fields_[i]->ChangeValue(wxString::Format("%g", *SettingOf(s, i)));
    stepped_->SetValue(s.Stepped != 0);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { LoadDefaults(); }, IDC_ACPS_DEFAULT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { UpdateSettings(); }, IDC_ACPS_UPDATE);
    // The handler does not skip the event, so wxDialog's own OK handling does not run and the
    // dialog stays open when a field is refused. Cancel has no handler here and closes through
    // wxDialog.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (UpdateSettings())
            EndModal(wxID_OK);
    }, wxID_OK);
}

// Finds a text control by its id through kFields, whose indices match fields_. The check box and
// the buttons are not in that table, so their ids give null.
wxTextCtrl* CAcoParGraphSetup::Field(int id) const {
    for (int i = 0; i < 6; ++i)
        if (kFields[i].id == id)
            return fields_[i];
    return nullptr;
}

bool CAcoParGraphSetup::UpdateSettings() {
    // Values are gathered here first and stored only after all six pass. If the fourth field is
    // refused, the first three settings keep their old values too.
    double values[6] = {};
    for (int i = 0; i < 6; ++i) {
        std::string message;
        if (!ReadNumberEdit(fields_[i]->GetValue().utf8_string(), kFields[i].low, kFields[i].high, &values[i], &message)) {
            ShowMessage(message, MessageKind::Warning);
            fields_[i]->SetFocus();
            return false;
        }
    }
    AcParGraphSettings& s = *GetAcParGraphSettings();
    for (int i = 0; i < 6; ++i)
        *SettingOf(s, i) = values[i];
    s.Stepped = stepped_->GetValue() ? 1 : 0;
    // The view may be null; the settings are stored all the same.
    if (view_)
        view_->ApplyAxisSettings();
    return true;
}

// Nothing is stored until Update or OK, so Cancel after this leaves the settings alone. Cancel
// does not take back an earlier Update, though.
void CAcoParGraphSetup::LoadDefaults() {
    AcParGraphSettings& d = *GetDefaultAcParGraphSettings();
    for (int i = 0; i < 6; ++i)
        fields_[i]->ChangeValue(wxString::Format("%g", *SettingOf(d, i)));
    stepped_->SetValue(d.Stepped != 0);
}
