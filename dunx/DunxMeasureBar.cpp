// dunx/DunxMeasureBar.cpp — the two bars' controls.
#include "dunx/DunxMeasureBar.h"

#include "impedance/DunxSettings.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace dunx {

namespace {

// "%d" of the value + 0.1, so that 19.9999 shows as 20.
wxString WholeHertz(float value) { return wxString::Format("%d", static_cast<int>(value + 0.1f)); }

// The control must already have `parent` as its parent window, because the sizer only positions
// it. The label sits 8 pixels from what precedes it and 4 from its control, so the two read as a
// pair.
void AddLabelled(wxWindow* parent, wxSizer* row, const char* label, wxWindow* control) {
    row->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    row->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
}

// The range is symmetrical about the starting position 0, so both arrows can step from the outset.
// With a lower limit of 0, the down arrow would have nowhere to go at first.
wxSpinButton* Spin(wxWindow* parent, int id, long style) {
    auto* spin = new wxSpinButton(parent, id, wxDefaultPosition, wxDefaultSize, style);
    spin->SetRange(-1000, 1000);
    return spin;
}

}  // namespace

CMeasureBar::CMeasureBar(wxWindow* parent) : wxPanel(parent, IDD) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    generator_ = new wxChoice(this, ID_GENERATOR_TYPE);
    // The order of these entries is tied to the indices that Fill selects: 0, 1 and 2. The same
    // holds for the averaging choice below, whose index is `AvgType` itself.
    generator_->Append({"Stepped Sine", "Multitone", "PN Pink"});
    AddLabelled(this, row, "Gen", generator_);
    start_ = new wxTextCtrl(this, ID_START_FREQUENCY, "", wxDefaultPosition, wxSize(60, -1), wxTE_READONLY);
    AddLabelled(this, row, "Fstart(Hz)", start_);
    row->Add(Spin(this, ID_START_SPIN, wxSP_VERTICAL), 0, wxALIGN_CENTER_VERTICAL);
    stop_ = new wxTextCtrl(this, ID_STOP_FREQUENCY, "", wxDefaultPosition, wxSize(60, -1), wxTE_READONLY);
    AddLabelled(this, row, "Fstop(Hz)", stop_);
    row->Add(Spin(this, ID_STOP_SPIN, wxSP_VERTICAL), 0, wxALIGN_CENTER_VERTICAL);
    averaging_ = new wxChoice(this, ID_AVERAGING_TYPE);
    averaging_->Append({"None", "Linear", "Exp"});
    AddLabelled(this, row, "Avg", averaging_);
    reset_ = new wxButton(this, ID_AVERAGING_RESET, "Reset");
    row->Add(reset_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(row, 0, wxALL, 3);
    SetSizerAndFit(outer);
    // Fill comes last because it uses all five control pointers, which have no value until the
    // lines above have run.
    Fill();
}

void CMeasureBar::Fill() {
    ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    const int type = GetImpGeneratorSettings()->GeneratorType;
    // Type 5 selects "Stepped Sine", type 6 "Multitone", and every other value falls to "PN Pink".
    generator_->SetSelection(type == 5 ? 0 : type == 6 ? 1 : 2);
    ShowFrequencies();
    averaging_->SetSelection(s.AvgType >= 0 && s.AvgType <= 2 ? s.AvgType : 0);
    // Besides showing the settings, this writes one: the mode flag is derived from the generator
    // type, so type 5 gives 1 and disables averaging, while type 6 gives 0 and enables it.
    s.SteppedSineMode = type == 5 ? 1 : 0;
    EnableAveraging(s.SteppedSineMode == 0);
}

void CMeasureBar::ShowFrequencies() {
    const ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    // ChangeValue, unlike SetValue, sends no text event, so refreshing the fields cannot be taken
    // for user input.
    start_->ChangeValue(WholeHertz(s.LowCutOffHz));
    stop_->ChangeValue(WholeHertz(s.HighCutOffHz));
}

void CMeasureBar::EnableAveraging(bool enable) {
    averaging_->Enable(enable);
    reset_->Enable(enable);
}

CRangeBar::CRangeBar(wxWindow* parent) : wxPanel(parent, IDD) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto pair = [&](const char* label, int spinId) {
        column->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 6);
        column->Add(Spin(this, spinId, wxSP_VERTICAL), 0, wxALIGN_CENTER_HORIZONTAL);
    };
    pair("Max", ID_RANGE_MAX_SPIN);
    // The buttons' command numbers lie above what a window id may be: they carry their
    // command to the frame as a menu event instead.
    auto button = [&](const char* label, int command) {
        auto* b = new wxButton(this, wxID_ANY, label, wxDefaultPosition, wxSize(44, -1));
        // `command` is captured by value because the handler runs long after the constructor's
        // lambda has returned.
        b->Bind(wxEVT_BUTTON, [this, command](wxCommandEvent&) {
            wxCommandEvent event(wxEVT_MENU, command);
            event.SetEventObject(this);
            // The event is handed straight to the parent's handlers, which see it as an ordinary
            // menu choice.
            GetParent()->ProcessWindowEvent(event);
        });
        column->Add(b, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 4);
    };
    button("Fit", ID_RANGE_FIT);
    pair("Min", ID_RANGE_MIN_SPIN);
    button("Set", ID_RANGE_SET);
    pair("FrHigh", ID_RANGE_HIGH_SPIN);
    pair("FrLow", ID_RANGE_LOW_SPIN);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(column, 0, wxALL, 3);
    SetSizerAndFit(outer);
}

}  // namespace dunx
