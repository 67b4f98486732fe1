// spl/ThirdOct2ChView.cpp — the two-channel third-octave graph and its setup dialog.
#include "spl/ThirdOct2ChView.h"

#include "core/GraphColors.h"
#include "core/MeterSettingsRecords.h"
#include "platform/UserMessages.h"
#include "ui/CopyHeader.h"
#include "ui/EditChecks.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

// Connects the two-channel graph window and its setup dialog to the graph model, the overlay set
// and the meter's settings. The view's overlay commands change the set, then have the model gather
// its series again before repainting. The dialog checks its fields, stores them in the settings
// and calls the view's ApplyGraphSettings, so the settings record is where the two meet.
const char* const kChDisplayModeNames[5] = {"LEFT input level", "RIGHT input level", "LEFT and RIGHT levels",
                                            "LEFT / RIGHT level", "RIGHT / LEFT level"};

// The model sits in the holder base, which is constructed before the window base, so the address
// passed here is that of a finished object.
CThirdOct2ChView::CThirdOct2ChView(wxWindow* parent, wxWindowID id) : CBandLevelGraphWindow(parent, id, &levelModel) {
    ApplyColors();
}

void CThirdOct2ChView::Attach(const CThirdOct2ChData* record) {
    levelModel.Attach(record);
    Redraw();
}

void CThirdOct2ChView::ApplyGraphSettings() {
    levelModel.ApplyGraphSettings();
    Redraw();
}

void CThirdOct2ChView::ApplyColors() {
    const TwoCh3OctSettings* s = Get2Ch3OctSettings();
    ApplyPens(s->ThickLines != 0, s->ThickGrid != 0);
}

void CThirdOct2ChView::RefreshCurves() {
    levelModel.UpdateSeries();
    Redraw();
}

// Without a record the && stops before the dereference and the export reports false; the last
// argument picks text or, when true, CSV.
bool CThirdOct2ChView::ExportText(const std::string& path) const {
    return levelModel.Record() && ExportThirdOct2Ch(path, *levelModel.Record(), false);
}

bool CThirdOct2ChView::ExportCsv(const std::string& path) const {
    return levelModel.Record() && ExportThirdOct2Ch(path, *levelModel.Record(), true);
}

void CThirdOct2ChView::AddOverlayFromCurrent() {
    if (levelModel.Record()) AddThirdOct2ChOverlayFromCurrent(*levelModel.Record());
    RefreshCurves();
}

bool CThirdOct2ChView::LoadOverlay(const std::string& path) {
    const bool loaded = LoadThirdOct2ChOverlay(path);
    RefreshCurves();
    return loaded;
}

// The model's series point at the overlays' levels, so they must be gathered again before the next
// paint once an overlay is gone.
void CThirdOct2ChView::DeleteLastOverlay() {
    DeleteLastThirdOct2ChOverlay();
    RefreshCurves();
}

void CThirdOct2ChView::DeleteAllOverlays() {
    DeleteAllThirdOct2ChOverlays();
    RefreshCurves();
}

// Counts hidden overlays in k just as the model does, so a name gets the colour of the first pen
// of its pair: the third overlay takes colour 4 even when the second is hidden.
std::vector<CopyHeaderName> CThirdOct2ChView::CopyHeaderOverlays() const {
    const GraphColors& colors = IsBw() ? *GetBwGraphColors() : *GetGraphColors();
    std::vector<CopyHeaderName> names;
    const auto& overlays = ThirdOct2ChOverlays();
    for (std::size_t k = 0; k < overlays.size(); ++k)
        if (overlays[k]->shown) names.push_back({overlays[k]->overlayName, OverlayColorOf(colors, int(2 * k % 14))});
    return names;
}

CDlgChLevelsPar::CDlgChLevelsPar(wxWindow* parent, CThirdOct2ChView* view)
    : wxDialog(parent, IDD_CH_LEVELS_PAR, "1/3 octave level graph"), view_(view) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 6);
    grid->Add(new wxStaticText(this, wxID_ANY, "Magnitude top (dB)"), 0, wxALIGN_CENTER_VERTICAL);
    top_ = new wxTextCtrl(this, IDC_CHLP_TOP, "");
    grid->Add(top_);
    grid->Add(new wxStaticText(this, wxID_ANY, "Magnitude range (dB)"), 0, wxALIGN_CENTER_VERTICAL);
    range_ = new wxTextCtrl(this, IDC_CHLP_RANGE, "");
    grid->Add(range_);
    grid->Add(new wxStaticText(this, wxID_ANY, "1/3 octave display"), 0, wxALIGN_CENTER_VERTICAL);
    display_ = new wxChoice(this, IDC_CHLP_DISPLAY);
    for (const char* name : kChDisplayModeNames) display_->Append(name);
    grid->Add(display_);
    top->Add(grid, 0, wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_CHLP_UPDATE, "Update"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, IDC_CHLP_DEFAULT, "Default"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 4);
    buttons->Add(NewOkButton(this));
    top->Add(buttons, 0, wxALL, 8);
    SetSizerAndFit(top);
    const TwoCh3OctSettings* s = Get2Ch3OctSettings();
    // ChangeValue, unlike SetValue, sends no text event.
    top_->ChangeValue(wxString::Format("%g", s->MagnTop));
    range_->ChangeValue(wxString::Format("%g", s->MagnRange));
    display_->SetSelection(std::clamp(s->DisplayMode, 0, 4));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { UpdateSettings(); }, IDC_CHLP_UPDATE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetDefaults(); }, IDC_CHLP_DEFAULT);
    // The event isn't skipped, so wxDialog's own OK handling doesn't run and the dialog stays open
    // while a field is refused.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (UpdateSettings()) EndModal(wxID_OK);
    }, wxID_OK);
}

// Both fields are read before anything is stored, so a refused range leaves the old top in place
// too. The refused field gets the focus.
bool CDlgChLevelsPar::UpdateSettings() {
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
    TwoCh3OctSettings* s = Get2Ch3OctSettings();
    s->MagnTop = top;
    s->MagnRange = std::clamp(range, 1.0, 200.0);
    // GetSelection gives -1 with nothing selected; that is stored as 0, the left level.
    s->DisplayMode = std::max(display_->GetSelection(), 0);
    if (view_) view_->ApplyGraphSettings();
    return true;
}

// Goes through UpdateSettings, so the defaults reach the settings and the graph at once rather
// than waiting for Update or OK.
void CDlgChLevelsPar::SetDefaults() {
    const TwoCh3OctSettings* d = GetDefault2Ch3OctSettings();
    top_->ChangeValue(wxString::Format("%g", d->MagnTop));
    range_->ChangeValue(wxString::Format("%g", d->MagnRange));
    display_->SetSelection(std::clamp(d->DisplayMode, 0, 4));
    UpdateSettings();
}
