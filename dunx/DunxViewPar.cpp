// dunx/DunxViewPar.cpp — the Graph Setup dialog on DunxGraphSetup.
#include "dunx/DunxViewPar.h"

#include "impedance/ImpCurve.h"
#include "impedance/ImpedanceGraphModel.h"
#include "ui/EditRefusal.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace dunx {

namespace {
constexpr int kGraphSetupDialogId = 131;
}

CDunxViewPar::CDunxViewPar(wxWindow* parent, ImpedanceGraphModel& graph, const CImpCurve& measured,
                           std::function<void()> redraw)
    : wxDialog(parent, kGraphSetupDialogId, "Graph  Setup"), graph_(graph), measured_(measured),
      redraw_(std::move(redraw)) {
    const GraphSetupFields fields = FieldsOf(GraphSetupFromModel(graph_));
    auto row = [this](wxSizer* box, const char* label, int id, const std::string& value) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
        auto* edit = new wxTextCtrl(this, id, wxString::FromUTF8(value));
        line->Add(edit, 1);
        box->Add(line, 0, wxEXPAND | wxALL, 4);
        return edit;
    };
    auto* magnitude = new wxStaticBoxSizer(wxVERTICAL, this, "Imedance range (ohm)");
    max_ = row(magnitude, "Max", IDC_ZPLOT_MAX, fields.max);
    min_ = row(magnitude, "Min", IDC_ZPLOT_MIN, fields.min);
    auto* frequency = new wxStaticBoxSizer(wxVERTICAL, this, "Freq. range (Hz)");
    high_ = row(frequency, "High", IDC_ZPLOT_FR_HIGH, fields.high);
    low_ = row(frequency, "Low", IDC_ZPLOT_FR_LOW, fields.low);
    frequency->Add(new wxButton(this, IDC_ZPLOT_VIEW_ALL, "View all"), 0, wxALL, 4);
    phase_ = new wxCheckBox(this, IDC_ZPLOT_VIEW_PHASE, "View Phase");
    phase_->SetValue(fields.viewPhase);

    auto* ranges = new wxBoxSizer(wxHORIZONTAL);
    ranges->Add(magnitude, 1, wxEXPAND | wxALL, 6);
    ranges->Add(frequency, 1, wxEXPAND | wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_ZPLOT_UPDATE, "Update"), 0, wxRIGHT, 8);
    buttons->Add(NewOkButton(this), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(ranges, 0, wxEXPAND);
    top->Add(phase_, 0, wxALL, 10);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
    CentreOnParent();

    Bind(wxEVT_BUTTON, &CDunxViewPar::OnViewAll, this, IDC_ZPLOT_VIEW_ALL);
    Bind(wxEVT_BUTTON, &CDunxViewPar::OnUpdate, this, IDC_ZPLOT_UPDATE);
    Bind(wxEVT_BUTTON, &CDunxViewPar::OnOK, this, wxID_OK);
}

wxTextCtrl* CDunxViewPar::Edit(GraphSetupField field) const {
    switch (field) {
    case GraphSetupField::Max: return max_;
    case GraphSetupField::Min: return min_;
    case GraphSetupField::High: return high_;
    case GraphSetupField::Low: return low_;
    case GraphSetupField::None: break;
    }
    return nullptr;
}

bool CDunxViewPar::Read(GraphSetupValues* values) {
    const GraphSetupFields fields{max_->GetValue().utf8_string(), min_->GetValue().utf8_string(),
                                  high_->GetValue().utf8_string(), low_->GetValue().utf8_string(),
                                  phase_->GetValue()};
    GraphSetupField failed = GraphSetupField::None;
    std::string message;
    if (ReadGraphSetup(fields, values, &failed, &message))
        return true;
    RefuseEdit(Edit(failed), message);
    return false;
}

void CDunxViewPar::OnViewAll(wxCommandEvent&) {
    int low = 0, high = 0;
    ViewAllFrequencies(measured_, &low, &high);
    low_->ChangeValue(wxString::Format("%d", low));
    high_->ChangeValue(wxString::Format("%d", high));
}

void CDunxViewPar::OnUpdate(wxCommandEvent&) {
    GraphSetupValues values;
    if (!Read(&values))
        return;
    ApplyGraphSetup(values, graph_, false);
    if (redraw_)
        redraw_();
}

void CDunxViewPar::OnOK(wxCommandEvent&) {
    GraphSetupValues values;
    if (!Read(&values))
        return;
    ApplyGraphSetup(values, graph_, true);
    if (redraw_)
        redraw_();
    EndModal(wxID_OK);
}

}  // namespace dunx
