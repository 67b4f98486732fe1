// spl/ThirdOctSplView.cpp — the third-octave SPL graph window and its parameters dialog.
#include "spl/ThirdOctSplView.h"

#include "core/GraphColors.h"
#include "core/MeterSettingsRecords.h"
#include "platform/UserMessages.h"
#include "spl/ThirdOctSplExport.h"
#include "ui/EditChecks.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

// Runs the graph window and the dialog that edits its scales. The window hands its record and the
// process-wide overlay set to the model, and its overlay commands work on that set or on the
// record and then redraw, whether or not anything changed. Attach has to come before the commands
// that use the record: without one, adding leaves the set alone, and replacing, averaging and
// exporting return false. The dialog writes to the shared settings, and the window takes them over
// through RefreshFromSettings.
CThirdOctSplView::CThirdOctSplView(wxWindow* parent, wxWindowID id)
    : CBandLevelGraphWindow(parent, id, &thirdOctModel) {
    SetName("OctaveSplGraphCtrlClass");
    UpdatePens();
}

void CThirdOctSplView::Attach(CThirdOctSplData* record) {
    record_ = record;
    thirdOctModel.Attach(record, &GetThirdOctSplOverlays());
    Redraw();
}

// The grid setting is read at the call, so this has to run again after ThickGrid changes.
void CThirdOctSplView::UpdatePens() { ApplyPens(true, GetOct3SplSettings()->ThickGrid != 0); }

void CThirdOctSplView::RefreshFromSettings() {
    // The model draws from its own copies of the settings, so they must be read again before the
    // redraw.
    thirdOctModel.RefreshFromSettings();
    Redraw();
}

void CThirdOctSplView::AddOverlayFromRecord() {
    if (record_)
        GetThirdOctSplOverlays().AddCopy(*record_);
    Redraw();
}

bool CThirdOctSplView::ReplaceOverlay(int index) {
    // The record is tested first, so with none attached the set is not touched and the result is
    // false.
    const bool replaced = record_ && GetThirdOctSplOverlays().Replace(index, *record_);
    Redraw();
    return replaced;
}

bool CThirdOctSplView::LoadOverlay(const std::string& path) {
    const bool loaded = GetThirdOctSplOverlays().LoadAppend(path);
    Redraw();
    return loaded;
}

bool CThirdOctSplView::DeleteLastOverlay() {
    const bool deleted = GetThirdOctSplOverlays().DeleteLast();
    Redraw();
    return deleted;
}

void CThirdOctSplView::DeleteAllOverlays() {
    GetThirdOctSplOverlays().DeleteAll();
    Redraw();
}

bool CThirdOctSplView::AverageWithOverlays() {
    // The set gets the attached record itself, not a copy, so the average replaces the live levels
    // and no earlier state is kept here.
    const bool averaged = record_ && GetThirdOctSplOverlays().AverageInto(record_);
    Redraw();
    return averaged;
}

bool CThirdOctSplView::ExportText(const std::string& path) const {
    return record_ && ExportThirdOctSpl(path, *record_, thirdOctModel.SpecificMode(), false);
}

bool CThirdOctSplView::ExportCsv(const std::string& path) const {
    return record_ && ExportThirdOctSpl(path, *record_, thirdOctModel.SpecificMode(), true);
}

std::vector<CopyHeaderName> CThirdOctSplView::CopyHeaderOverlays() const {
    const GraphColors& colors = IsBw() ? *GetBwGraphColors() : *GetGraphColors();
    std::vector<CopyHeaderName> names;
    for (const CThirdOctSplData* o : GetThirdOctSplOverlays().Shown()) {
        // Without individual colours the overlays share slot 0. With them the index is held inside
        // the colour table, so a colorIndex of -1 uses slot 0 as well.
        const int slot = colors.individualOverlayColors ? std::clamp(o->colorIndex, 0, kOverlayColorCount - 1) : 0;
        names.push_back({o->name, colors.overlay[slot]});
    }
    return names;
}

CThirdOctSplViewParams::CThirdOctSplViewParams(wxWindow* parent, CThirdOctSplView* view)
    : wxDialog(parent, IDD_THIRD_OCT_SPL_PARAMS, "Third octave / Specific Loudness graph parameters"), view_(view) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 6);
    // Each call adds a label and a field, which fill one row of the two-column grid, so the order
    // of the calls is the order of the rows.
    auto edit = [&](const char* label, int id) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* control = new wxTextCtrl(this, id, "");
        grid->Add(control);
        return control;
    };
    top_ = edit("Magnitude top (dB)", IDC_TOSP_TOP);
    range_ = edit("Magnitude range (dB)", IDC_TOSP_RANGE);
    soneRange_ = edit("Range (bark/sone)", IDC_TOSP_SONE_RANGE);
    top->Add(grid, 0, wxALL, 8);
    showSpecific_ = new wxCheckBox(this, IDC_TOSP_SHOW_SPECIFIC, "Show Specific loudness graph");
    top->Add(showSpecific_, 0, wxLEFT | wxRIGHT, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_TOSP_UPDATE, "Update"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, IDC_TOSP_DEFAULT, "Default"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 4);
    buttons->Add(NewOkButton(this));
    top->Add(buttons, 0, wxALL, 8);
    SetSizerAndFit(top);
    const Oct3SplSettings* s = GetOct3SplSettings();
    // ChangeValue fills a field without sending a text event. The %g format keeps six significant
    // digits, so a stored 93.33333 appears as 93.3333, and that is the value a later Update
    // stores.
    top_->ChangeValue(wxString::Format("%g", s->MagnTop));
    range_->ChangeValue(wxString::Format("%g", s->MagnRange));
    soneRange_->ChangeValue(wxString::Format("%g", s->SoneRange));
    showSpecific_->SetValue(s->ShowSpecLoudness != 0);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { UpdateSettings(); }, IDC_TOSP_UPDATE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetDefaults(); }, IDC_TOSP_DEFAULT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The dialog closes only when the fields were accepted. The event is not skipped, so the
        // default handling of OK in wx does not close it after a refusal.
        if (UpdateSettings())
            EndModal(wxID_OK);
    }, wxID_OK);
}

bool CThirdOctSplViewParams::UpdateSettings() {
    struct Field {
        wxTextCtrl* edit;
        double low, high;
        double value = 0;
    } fields[] = {{top_, -200, 200}, {range_, 1, 200}, {soneRange_, 0.1, 100}};
    // All three fields are checked before any setting is written, so a bad sone range leaves the
    // top and range unstored too. The first bad field gets the focus.
    for (Field& f : fields) {
        std::string message;
        if (!ReadNumberEdit(f.edit->GetValue().utf8_string(), f.low, f.high, &f.value, &message)) {
            ShowMessage(message, MessageKind::Warning);
            f.edit->SetFocus();
            return false;
        }
    }
    Oct3SplSettings* s = GetOct3SplSettings();
    s->MagnTop = fields[0].value;
    // The model takes a tenth of the range as its step for the top, so a range of 0 would give no
    // step at all; the floor of 1 rules that out.
    s->MagnRange = std::clamp(fields[1].value, 1.0, 200.0);
    s->SoneRange = fields[2].value;
    s->ShowSpecLoudness = showSpecific_->GetValue() ? 1 : 0;
    // Without a view the settings are still stored, and the next model reads them in its
    // constructor.
    if (view_)
        view_->RefreshFromSettings();
    return true;
}

// Changes the edit fields alone: the settings and the graph stay as they are until Update or OK,
// so Cancel straight after this drops the defaults.
void CThirdOctSplViewParams::SetDefaults() {
    const Oct3SplSettings* d = GetDefaultOct3SplSettings();
    top_->ChangeValue(wxString::Format("%g", d->MagnTop));
    range_->ChangeValue(wxString::Format("%g", d->MagnRange));
    soneRange_->ChangeValue(wxString::Format("%g", d->SoneRange));
}
