// tarvi/TarviViewPar.cpp — the Graph Setup dialog on TarviGraphSetup.
#include "tarvi/TarviViewPar.h"

#include "steppedsine/TarviSettings.h"
#include "ui/EditRefusal.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cstdio>

namespace tarvi {

namespace {
constexpr int kGraphSetupDialogId = 135;
constexpr int kShowIds[kCurveCount] = {IDC_SHOW_THD, IDC_SHOW_D2, IDC_SHOW_D3, IDC_SHOW_D4, IDC_SHOW_D5, IDC_SHOW_D6};
constexpr const char* kShowLabels[kCurveCount] = {"THD", "D2", "D3", "D4", "D5", "D6+"};
}  // namespace

CTarviViewPar::CTarviViewPar(wxWindow* parent, TarviGraphModel& view, std::function<void()> redraw)
    : wxDialog(parent, kGraphSetupDialogId, "Graph Setup"), view_(view), redraw_(std::move(redraw)) {
    auto row = [this](wxSizer* box, const char* label, int id) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
        auto* edit = new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(80, -1));
        line->Add(edit, 1);
        box->Add(line, 0, wxEXPAND | wxALL, 3);
        return edit;
    };
    auto* level = new wxBoxSizer(wxVERTICAL);
    top_ = row(level, "Graph top", IDC_GRAPH_TOP);
    range_ = row(level, "Graph range ", IDC_GRAPH_RANGE);
    level->Add(new wxButton(this, IDC_FIT_TOP, "Fit to graph top"), 0, wxALL, 3);
    auto* frequency = new wxStaticBoxSizer(wxVERTICAL, this, "Freq. range (Hz)");
    high_ = row(frequency, "High", IDC_FR_HIGH);
    low_ = row(frequency, "Low", IDC_FR_LOW);
    auto* impedance = new wxStaticBoxSizer(wxVERTICAL, this, "Impedance (ohm)");
    max_ = row(impedance, "Max", IDC_IMPEDANCE_MAX);
    min_ = row(impedance, "Min", IDC_IMPEDANCE_MIN);

    auto* choices = new wxFlexGridSizer(2, 4, 6);
    units_ = new wxChoice(this, IDC_PRESSURE_UNITS);
    units_->Append({"dB re 20 uPa / V", "dB re 20 uPa / 2.83V", "dB re 1 Pa / V"});
    plotType_ = new wxChoice(this, IDC_PLOT_TYPE);
    plotType_->Append({"Magnitude", "Phase", "Magn + Phase", "Magn + Distortion"});
    choices->Add(new wxStaticText(this, wxID_ANY, "Pressure units"), 0, wxALIGN_CENTER_VERTICAL);
    choices->Add(units_);
    choices->Add(new wxStaticText(this, wxID_ANY, "Plot type"), 0, wxALIGN_CENTER_VERTICAL);
    choices->Add(plotType_);

    auto* distortion = new wxStaticBoxSizer(wxHORIZONTAL, this, "Harmonic distortion  levels");
    for (int i = 0; i < kCurveCount; ++i) {
        show_[i] = new wxCheckBox(this, kShowIds[i], kShowLabels[i]);
        distortion->Add(show_[i], 0, wxALL, 4);
    }

    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    upper->Add(level, 0, wxALL, 6);
    upper->Add(frequency, 0, wxALL, 6);
    upper->Add(impedance, 0, wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_UPDATE, "Update"), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, IDC_DEFAULT, "Default"), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 8);
    buttons->Add(NewOkButton(this));
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(upper, 0, wxEXPAND);
    body->Add(choices, 0, wxALL, 8);
    body->Add(distortion, 0, wxEXPAND | wxALL, 6);
    body->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(body);
    CentreOnParent();

    ShowValues(SetupFromView(view_, *GetTarviGraphSettings()));

    Bind(wxEVT_BUTTON, &CTarviViewPar::OnFitTop, this, IDC_FIT_TOP);
    Bind(wxEVT_BUTTON, &CTarviViewPar::OnDefault, this, IDC_DEFAULT);
    Bind(wxEVT_BUTTON, &CTarviViewPar::OnUpdateView, this, IDC_UPDATE);
    Bind(wxEVT_BUTTON, &CTarviViewPar::OnOK, this, wxID_OK);
}

wxTextCtrl* CTarviViewPar::Edit(TarviSetupField field) const {
    switch (field) {
    case TarviSetupField::Top: return top_;
    case TarviSetupField::Range: return range_;
    case TarviSetupField::High: return high_;
    case TarviSetupField::Low: return low_;
    case TarviSetupField::Max: return max_;
    case TarviSetupField::Min: return min_;
    case TarviSetupField::None: break;
    }
    return nullptr;
}

void CTarviViewPar::ShowValues(const TarviGraphSetupValues& values) {
    const TarviGraphSetupFields f = FieldsOf(values);
    top_->ChangeValue(wxString::FromUTF8(f.top));
    range_->ChangeValue(wxString::FromUTF8(f.range));
    high_->ChangeValue(wxString::FromUTF8(f.high));
    low_->ChangeValue(wxString::FromUTF8(f.low));
    max_->ChangeValue(wxString::FromUTF8(f.impedanceMax));
    min_->ChangeValue(wxString::FromUTF8(f.impedanceMin));
    units_->SetSelection(f.units);
    plotType_->SetSelection(f.plotType);
    for (int i = 0; i < kCurveCount; ++i)
        show_[i]->SetValue(f.show[i]);
}

bool CTarviViewPar::Read(TarviGraphSetupValues* values) {
    TarviGraphSetupFields f;
    f.top = top_->GetValue().utf8_string();
    f.range = range_->GetValue().utf8_string();
    f.high = high_->GetValue().utf8_string();
    f.low = low_->GetValue().utf8_string();
    f.impedanceMax = max_->GetValue().utf8_string();
    f.impedanceMin = min_->GetValue().utf8_string();
    f.units = units_->GetSelection();
    f.plotType = plotType_->GetSelection();
    for (int i = 0; i < kCurveCount; ++i)
        f.show[i] = show_[i]->GetValue();
    TarviSetupField failed = TarviSetupField::None;
    std::string message;
    if (ReadTarviGraphSetup(f, values, &failed, &message))
        return true;
    RefuseEdit(Edit(failed), message);
    return false;
}

void CTarviViewPar::OnFitTop(wxCommandEvent&) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", view_.FitGraphTop());
    top_->ChangeValue(text);
}

void CTarviViewPar::OnDefault(wxCommandEvent&) { ShowValues(SetupFromSettings(*GetDefaultTarviGraphSettings())); }

void CTarviViewPar::OnUpdateView(wxCommandEvent&) {
    TarviGraphSetupValues values;
    if (!Read(&values))
        return;
    ApplySetupUpdate(values, *GetTarviGraphSettings(), view_);
    if (redraw_)
        redraw_();
    // The paint may have fitted the top (after a file load): show what it settled on.
    wxMilliSleep(100);
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", view_.LevelTop());
    top_->ChangeValue(text);
    GetTarviGraphSettings()->FRplotDBtop = view_.LevelTop();
}

void CTarviViewPar::OnOK(wxCommandEvent&) {
    TarviGraphSetupValues values;
    if (!Read(&values))
        return;
    ApplySetupOk(values, *GetTarviGraphSettings());
    EndModal(wxID_OK);
}

}  // namespace tarvi
