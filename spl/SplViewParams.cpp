// spl/SplViewParams.cpp — "SPL graph setup".
#include "spl/SplViewParams.h"

#include "core/MeterSettingsRecords.h"
#include "platform/UserMessages.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// Builds a dialog for the graph's level axis, time window, curves and display mode, and moves
// values between its controls and the meter's settings record. Opening and Default go from a
// settings record through SplViewParamsFrom to ShowFields. OK and Update go the other way, from
// Read to ApplySplViewParams, whose text, when not empty, is shown as a refusal. Position in the
// id tables ties a control to its field, so the tables, Read and ShowFields must keep one order.
const int kTimeEdits[6] = {IDC_SVP_MIN_H, IDC_SVP_MIN_M, IDC_SVP_MIN_S, IDC_SVP_MAX_H, IDC_SVP_MAX_M, IDC_SVP_MAX_S};
const int kTimeSpins[6] = {IDC_SVP_MIN_H_SPIN, IDC_SVP_MIN_M_SPIN, IDC_SVP_MIN_S_SPIN,
                           IDC_SVP_MAX_H_SPIN, IDC_SVP_MAX_M_SPIN, IDC_SVP_MAX_S_SPIN};
const int kChecks[7] = {IDC_SVP_LEQ, IDC_SVP_FAST, IDC_SVP_SLOW, IDC_SVP_IMPULSE, IDC_SVP_PEAK, IDC_SVP_THICK, IDC_SVP_LOCAL_TIME};
const char* const kCheckTexts[7] = {"Leq", "Lfast", "Lslow", "Limpulse", "Lpeak", "Thick lines", "Show local time"};

// Text that is not a whole number, an empty field included, counts as 0.
int IntOf(const wxTextCtrl* edit) {
    long v = 0;
    return edit->GetValue().ToLong(&v) ? int(v) : 0;
}

// Parses with a decimal point whatever the locale, matching the FromCDouble that fills the fields.
// Text such as "94,5" does not parse and gives the fallback.
float FloatOf(const wxTextCtrl* edit, float fallback) {
    double v = 0;
    return edit->GetValue().ToCDouble(&v) ? float(v) : fallback;
}

}  // namespace

CSplViewParams::CSplViewParams(wxWindow* parent, std::function<void()> apply)
    : wxDialog(parent, IDD_SPL_VIEW_PARAMS, "SPL graph setup"), apply_(std::move(apply)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    grid->Add(new wxStaticText(this, wxID_ANY, "Magn top (dB)"), 0, wxALIGN_CENTER_VERTICAL);
    top_ = new wxTextCtrl(this, IDC_SVP_TOP);
    grid->Add(top_);
    grid->Add(new wxStaticText(this, wxID_ANY, "Magn range (dB)"), 0, wxALIGN_CENTER_VERTICAL);
    range_ = new wxTextCtrl(this, IDC_SVP_RANGE);
    grid->Add(range_);
    for (int row = 0; row < 2; ++row) {
        grid->Add(new wxStaticText(this, wxID_ANY, row == 0 ? "Graph min" : "Graph max"), 0, wxALIGN_CENTER_VERTICAL);
        auto* hms = new wxBoxSizer(wxHORIZONTAL);
        for (int k = 0; k < 3; ++k) {
            // Rows are minimum then maximum, columns hours, minutes, seconds. Row 1, column 2
            // gives 5, the seconds of the maximum.
            const int i = row * 3 + k;
            time_[i] = new wxTextCtrl(this, kTimeEdits[i], "", wxDefaultPosition, wxSize(44, -1));
            hms->Add(time_[i]);
            hms->Add(new wxSpinButton(this, kTimeSpins[i], wxDefaultPosition, wxSize(-1, 24), wxSP_VERTICAL), 0, wxRIGHT, 4);
            // The spin button's own position is not used; the number lives in the text field, and
            // an event just steps it. The index is captured by value because the loop variable is
            // gone when the event arrives.
            Bind(wxEVT_SPIN_UP, [this, i](wxSpinEvent&) { Spin(i, 1); }, kTimeSpins[i]);
            Bind(wxEVT_SPIN_DOWN, [this, i](wxSpinEvent&) { Spin(i, -1); }, kTimeSpins[i]);
        }
        grid->Add(hms);
    }
    sizer->Add(grid, 0, wxALL, 8);
    auto* checks = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < 7; ++i) {
        checks_[i] = new wxCheckBox(this, kChecks[i], kCheckTexts[i]);
        checks->Add(checks_[i], 0, wxRIGHT, 6);
    }
    sizer->Add(checks, 0, wxLEFT | wxRIGHT, 8);
    auto* showRow = new wxBoxSizer(wxHORIZONTAL);
    showRow->Add(new wxStaticText(this, wxID_ANY, "Show"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    show_ = new wxChoice(this, IDC_SVP_SHOW);
    for (const char* item : {" SPL history record graph", " Leq level - large font", " SPL (Slow) - large font",
                             " SPL (Fast) - large font ", " SPL (Impulse) - large font", " Peak SPL - large font"})
        show_->Append(item);
    showRow->Add(show_);
    sizer->Add(showRow, 0, wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_SVP_DEFAULT, "Default"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, IDC_SVP_UPDATE, "Update"), 0, wxRIGHT, 4);
    buttons->Add(NewOkButton(this), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    sizer->Add(buttons, 0, wxALL, 8);
    SetSizerAndFit(sizer);

    // Has to follow the creation of the controls, since it writes to each of them.
    ShowFields(SplViewParamsFrom(*GetSplMeterSettings()));
    // Handling the button without Skip keeps wxDialog's own OK handling from closing the window,
    // so a refused entry leaves it open.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Ok())
            EndModal(wxID_OK);
    }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { UpdateSettings(); }, IDC_SVP_UPDATE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Defaults(); }, IDC_SVP_DEFAULT);
}

SplViewParamsFields CSplViewParams::Read() const {
    SplViewParamsFields f;
    // Unreadable text gives 120, and a typed 250 becomes 200. The range is passed on as typed,
    // because its limit depends on which button was pressed.
    f.top = std::clamp(FloatOf(top_, 120), -200.0f, 200.0f);
    f.range = FloatOf(range_, 100);
    int* hms[6] = {&f.minH, &f.minM, &f.minS, &f.maxH, &f.maxM, &f.maxS};
    for (int i = 0; i < 6; ++i) *hms[i] = IntOf(time_[i]);
    bool* flags[7] = {&f.leq, &f.fast, &f.slow, &f.impulse, &f.peak, &f.thick, &f.localTime};
    for (int i = 0; i < 7; ++i) *flags[i] = checks_[i]->GetValue();
    // GetSelection gives -1 when nothing is selected; that becomes 0, the history graph.
    f.show = std::max(show_->GetSelection(), 0);
    return f;
}

void CSplViewParams::ShowFields(const SplViewParamsFields& f) {
    // ChangeValue, unlike SetValue, sends no text event. One decimal is kept, so a later Read
    // returns the rounded number.
    top_->ChangeValue(wxString::FromCDouble(f.top, 1));
    range_->ChangeValue(wxString::FromCDouble(f.range, 1));
    const int hms[6] = {f.minH, f.minM, f.minS, f.maxH, f.maxM, f.maxS};
    for (int i = 0; i < 6; ++i) time_[i]->ChangeValue(wxString::Format("%d", hms[i]));
    const bool flags[7] = {f.leq, f.fast, f.slow, f.impulse, f.peak, f.thick, f.localTime};
    for (int i = 0; i < 7; ++i) checks_[i]->SetValue(flags[i]);
    // The list has six entries, so a stored mode outside 0 to 5 is brought to the nearest one.
    show_->SetSelection(std::clamp(f.show, 0, 5));
}

void CSplViewParams::Spin(int i, int delta) {
    // Hours reach 24, minutes and seconds 59, without wrapping.
    const int limit = i % 3 == 0 ? 24 : 59;
    // Neighbouring fields are not carried into: minutes at 59 stay 59 and the hours do not move. A
    // typed 75 stepped down becomes 59.
    time_[i]->ChangeValue(wxString::Format("%d", std::clamp(IntOf(time_[i]) + delta, 0, limit)));
}

bool CSplViewParams::Ok() {
    const std::string refusal = ApplySplViewParams(Read(), true, GetSplMeterSettings());
    if (!refusal.empty()) {
        ShowMessage(refusal);
        return false;
    }
    return true;
}

// Unlike Ok, this passes the range unlimited and leaves the dialog open, then runs the callback so
// that the new settings take effect.
bool CSplViewParams::UpdateSettings() {
    const std::string refusal = ApplySplViewParams(Read(), false, GetSplMeterSettings());
    if (!refusal.empty()) {
        ShowMessage(refusal);
        return false;
    }
    // Calling an empty std::function would throw, so a dialog created without a callback skips
    // this.
    if (apply_)
        apply_();
    return true;
}

// Fills the controls alone; the meter's record keeps its values until OK or Update, so Cancel
// after Default changes nothing.
void CSplViewParams::Defaults() { ShowFields(SplViewParamsFrom(*GetDefaultSplMeterSettings())); }
