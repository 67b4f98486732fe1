// spl/ThirdOctTimeRecViewParams.cpp — the time recorder's graph parameters dialog.
#include "spl/ThirdOctTimeRecViewParams.h"

#include "core/MeterSettingsRecords.h"
#include "platform/UserMessages.h"
#include "spl/ThirdOctTimeRecView.h"
#include "ui/EditChecks.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// Fills a dialog from the recorder's settings record and writes the fields back to that record.
// The constructor builds the controls and shows the stored values; Update and OK both go through
// UpdateSettings, which reads the three number edits into locals, then stores everything and has
// the graph reload. Default puts the default record into the same controls through FillScales. The
// settings record is the only channel to the view, so it has to be written before the view is told
// to reload.
void FillScales(wxTextCtrl* top, wxTextCtrl* range, wxTextCtrl* sone, wxCheckBox* colored, wxCheckBox* stepped,
                wxChoice* palette, const TrOct3SplSettings& s) {
    // ChangeValue sets the text without sending a text event, and "%g" keeps up to six significant
    // digits without trailing zeros: 100 shows as "100", 0.1 as "0.1".
    top->ChangeValue(wxString::Format("%g", s.MagnTop));
    range->ChangeValue(wxString::Format("%g", s.MagnRange));
    sone->ChangeValue(wxString::Format("%g", s.SoneRange));
    colored->SetValue(s.ColoredCurves != 0);
    stepped->SetValue(s.SteppedColors != 0);
    // The clamp keeps the selection on one of the five entries: a stored 7 selects entry 4, Cool.
    palette->SetSelection(std::clamp(s.PaletteType, 0, 4));
}

// Reads one edit within its limits; a refusal is shown and the edit takes the focus.
bool ReadEdit(wxTextCtrl* edit, double low, double high, double* value) {
    std::string message;
    if (ReadNumberEdit(edit->GetValue().utf8_string(), low, high, value, &message))
        return true;
    ShowMessage(message, MessageKind::Warning);
    edit->SetFocus();
    return false;
}

}  // namespace

CThirdOctTimeRecViewParams::CThirdOctTimeRecViewParams(wxWindow* parent, CThirdOctTimeRecView* view)
    : wxDialog(parent, IDD_TIME_REC_VIEW_PARAMS, "Third Octave Time Record Graph Parameters"), view_(view) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Controls inside a box are children of the static box, not of the dialog, while the sizers
    // only place them.
    auto* spl = new wxStaticBoxSizer(wxVERTICAL, this, "SPL graph");
    auto* splGrid = new wxFlexGridSizer(2, 6, 6);
    splGrid->Add(new wxStaticText(spl->GetStaticBox(), wxID_ANY, "Magnitude top (dB)"), 0, wxALIGN_CENTER_VERTICAL);
    top_ = new wxTextCtrl(spl->GetStaticBox(), IDC_TRP_TOP, "");
    splGrid->Add(top_);
    splGrid->Add(new wxStaticText(spl->GetStaticBox(), wxID_ANY, "Magnitude range (dB)"), 0, wxALIGN_CENTER_VERTICAL);
    range_ = new wxTextCtrl(spl->GetStaticBox(), IDC_TRP_RANGE, "");
    splGrid->Add(range_);
    spl->Add(splGrid, 0, wxALL, 4);
    column->Add(spl, 0, wxEXPAND | wxALL, 6);

    loudness_ = new wxCheckBox(this, IDC_TRP_LOUDNESS, "Show Specific loudness graph");
    column->Add(loudness_, 0, wxLEFT | wxRIGHT, 10);
    auto* loud = new wxStaticBoxSizer(wxHORIZONTAL, this, "Specific loudness graph");
    loud->Add(new wxStaticText(loud->GetStaticBox(), wxID_ANY, "Range (bark/sone)"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    soneRange_ = new wxTextCtrl(loud->GetStaticBox(), IDC_TRP_SONE_RANGE, "");
    loud->Add(soneRange_);
    column->Add(loud, 0, wxEXPAND | wxALL, 6);

    auto* colors = new wxStaticBoxSizer(wxVERTICAL, this, "Colors");
    colored_ = new wxCheckBox(colors->GetStaticBox(), IDC_TRP_COLORED, "Colored curves");
    stepped_ = new wxCheckBox(colors->GetStaticBox(), IDC_TRP_STEPPED, "Stepped colors");
    colors->Add(colored_, 0, wxALL, 2);
    colors->Add(stepped_, 0, wxALL, 2);
    auto* paletteRow = new wxBoxSizer(wxHORIZONTAL);
    paletteRow->Add(new wxStaticText(colors->GetStaticBox(), wxID_ANY, "Palette"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    palette_ = new wxChoice(colors->GetStaticBox(), IDC_TRP_PALETTE);
    // The order counts: the index of the selected name is what is stored as PaletteType, from 0
    // for Jet to 4 for Cool.
    for (const char* name : {"Jet", "Grey", "Copper", "Hot", "Cool"})
        palette_->Append(name);
    paletteRow->Add(palette_);
    colors->Add(paletteRow, 0, wxALL, 2);
    column->Add(colors, 0, wxEXPAND | wxALL, 6);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_TRP_UPDATE, "Update"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, IDC_TRP_DEFAULT, "Default"), 0, wxRIGHT, 4);
    buttons->Add(NewOkButton(this), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    column->Add(buttons, 0, wxALL, 8);
    SetSizerAndFit(column);

    const TrOct3SplSettings& s = *GetTrOct3SplSettings();
    FillScales(top_, range_, soneRange_, colored_, stepped_, palette_, s);
    // FillScales does not take this check box, so the flag is set here once and Default leaves the
    // user's choice alone.
    loudness_->SetValue(s.ShowSpecLoudness != 0);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { UpdateSettings(); }, IDC_TRP_UPDATE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetDefaults(); }, IDC_TRP_DEFAULT);
    // OK closes only after the fields were accepted; on a refusal the dialog stays open with the
    // focus in the refused edit. Cancel has no handler here and undoes nothing, so what an earlier
    // Update stored stays.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (UpdateSettings())
            EndModal(wxID_OK);
    }, wxID_OK);
}

bool CThirdOctTimeRecViewParams::UpdateSettings() {
    double top = 0, range = 0, sone = 0;
    // The reads stop at the first refused edit, so one message appears at a time. With top 80 and
    // range 0.5 the range is refused, the sone edit is not read and the settings keep their old
    // values.
    if (!ReadEdit(top_, 0, 200, &top) || !ReadEdit(range_, 1, 200, &range) || !ReadEdit(soneRange_, 0.1, 100, &sone))
        return false;
    TrOct3SplSettings* s = GetTrOct3SplSettings();
    s->MagnTop = std::clamp(top, 0.0, 200.0);
    s->MagnRange = std::clamp(range, 1.0, 200.0);
    s->ShowSpecLoudness = loudness_->GetValue() ? 1 : 0;
    s->SoneRange = sone;
    s->ColoredCurves = colored_->GetValue() ? 1 : 0;
    s->SteppedColors = stepped_->GetValue() ? 1 : 0;
    // With nothing selected GetSelection gives -1, which is stored as 0.
    s->PaletteType = std::max(palette_->GetSelection(), 0);
    if (view_)
        view_->ReloadSettings();
    return true;
}

void CThirdOctTimeRecViewParams::SetDefaults() {
    FillScales(top_, range_, soneRange_, colored_, stepped_, palette_, *GetDefaultTrOct3SplSettings());
    if (view_)
        view_->ReloadSettings();
}
