// fr/FrDistDlg.cpp — the distortion window, its setup and scaling dialogs.
#include "fr/FrDistDlg.h"

#include "core/GraphColors.h"
#include "core/ViewSettingsRecords.h"
#include "fr/FrDialogControls.h"
#include "fr/FrExport.h"
#include "ir/RtaDoc.h"
#include "platform/UserMessages.h"
#include "ui/ColorDialogs.h"
#include "ui/DialogHelpers.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Buttons that pop up the window's menus: ids no command names.
constexpr int kFirstMenuButton = 30321;

}  // namespace

// Builds the controls on the gated-window base. No samples are read here; TakeDocument does that
// with the document handed to the base. The graph is placed first and kept in view_, which the
// later methods and both dialogs work through. Each menu is passed as a function that builds a new
// one, not as a finished menu.
CFrDistDlg::CFrDistDlg(wxWindow* parent, CRtaDoc* document)
    : CGatedFrDlg(parent, IDD_FR_DIST, "Frequency Response and Distortions", "Frequency Response and Distortions (",
                  document, nullptr) {
    view_ = PlaceGraph<CFrDistView>(IDC_FRD_GRAPH);
    AddMenuButtons(kFirstMenuButton,
                   {{"&File", [this] { return CreateFileMenu(); }},
                    {"&Edit", [this] { return CreateEditMenu(); }},
                    {"&View", [this] { return CreateViewMenu(); }},
                    {"&Smooth", [this] { return CreateSmoothingMenu(); }}},
                   2);
    AddLevelSteps(IDC_FRD_TOP_LABEL, IDC_FRD_RANGE_LABEL);
    AddSmoothingList();
    // Must exist before UpdateStateChecks runs, which uses it without a test.
    percent_ = new wxCheckBox(this, IDC_FRD_PERCENT, "Dist(%)");
    AddColumnCheck(percent_);
    AddFrequencySteps(IDC_FRD_HIGH_LABEL, IDC_FRD_LOW_LABEL, true);
    AddBottomButtons({{IDC_FRD_COPY, "&Copy"}, {IDC_FRD_BW, "&B/W"}});
    AddThickChecks();

    // The click is turned into the menu's command and the box's own state is ignored. RunCommand
    // flips the mode and then sets the box from it, so box and menu item cannot drift apart.
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { RunCommand(ID_FRD_PERCENT); }, IDC_FRD_PERCENT);
    // These are the ids RunCommand switches on. A new command needs an entry here and a case
    // there, and one in UpdateOwnCommand if it shows a check mark.
    BindCommands({ID_FRD_EXPORT_TEXT, ID_FRD_EXPORT_CSV, ID_FRD_COLORS, ID_FRD_SCALE_LEVEL, ID_FRD_UNIT_20UPA,
                  ID_FRD_UNIT_283V, ID_FRD_UNIT_1PA, ID_FRD_PERCENT, ID_FRD_SETUP, ID_FRD_TIME_BANDWIDTH});
    BindSmoothingCommands();
    Bind(wxEVT_SIZE, &CFrDistDlg::OnResize, this);
}

void CFrDistDlg::TakeDocument() {
    // The black-and-white choice comes before RefreshPens, so the pens are made for the colours in
    // force.
    if (GetIsBWBkgColor())
        view_->UseBwColors();
    view_->RefreshPens();
    if (document_ && document_->Samples) {
        // The gate starts and the FFT length are taken from GetFrDistParams at this moment, so
        // they must be set before the document is taken. Without samples the model is left as it
        // is and the window is not named.
        Dist().SetData(document_->Header, document_->Samples, document_->Header.NumSamples, *GetFrDistParams());
        NameDocument();
    }
}

std::optional<std::string> CFrDistDlg::AnsweredPath(const wxString& /*message*/, const wxString& name,
                                                    const wxString& filter, bool /*save*/) {
    if (!AskPath)
        return std::nullopt;
    return AskPath(name, filter);
}

void CFrDistDlg::OnResize(wxSizeEvent& event) {
    // The graph's and the controls' rectangles all change: repaint the whole window.
    Refresh(false);
    // Lets the default size handling, which lays out the sizers, see the event as well.
    event.Skip();
}

void CFrDistDlg::UpdateStateChecks() {
    // Setting a wxCheckBox from code sends no event, so this does not run the percent command
    // again.
    percent_->SetValue(Dist().PercentMode());
    CGatedFrDlg::UpdateStateChecks();
}

void CFrDistDlg::UpdateOwnCommand(wxUpdateUIEvent& event) {
    // The check marks follow the stored view settings. The numbers 0, 1 and 2 are the unit codes
    // of FrDistReferenceLevel.
    const int unit = GetFrViewSettings()->PressureUnits;
    switch (event.GetId()) {
    case ID_FRD_UNIT_20UPA: event.Check(unit == 0); break;
    case ID_FRD_UNIT_283V: event.Check(unit == 1); break;
    case ID_FRD_UNIT_1PA: event.Check(unit == 2); break;
    case ID_FRD_PERCENT: event.Check(Dist().PercentMode()); break;
    // Held unchecked, since RunCommand gives this command no effect in this window.
    case ID_FRD_TIME_BANDWIDTH: event.Check(false); break;
    default: break;
    }
}

wxMenu* CFrDistDlg::CreateFileMenu() {
    auto* menu = new wxMenu;
    AppendExportItems(menu, ID_FRD_EXPORT_CSV);
    return menu;
}

wxMenu* CFrDistDlg::CreateEditMenu() {
    auto* menu = new wxMenu;
    menu->Append(kCmdCopy, "&Copy\tCtrl+C");
    menu->Append(ID_FRD_SCALE_LEVEL, "&Scale level");
    return menu;
}

wxMenu* CFrDistDlg::CreateViewMenu() {
    auto* menu = new wxMenu;
    auto* units = new wxMenu;
    AppendUnitItems(units);
    menu->AppendSubMenu(units, "Sound pressure u&nits");
    menu->AppendCheckItem(ID_FRD_PERCENT, "&Distortion in Percentage ");
    menu->AppendSeparator();
    AppendStyleItems(menu, "C&olors and grid style ");
    return menu;
}

wxMenu* CFrDistDlg::CreateSmoothingMenu() {
    auto* menu = new wxMenu;
    AppendFrSmoothingItems(menu);
    return menu;
}

void CFrDistDlg::SetSmoothing(int ns) {
    Dist().SetSmoothing(ns);
    // Keeps the list in step with the model. A denominator missing from kFrSmoothings shows as 1/3
    // in the list, while the model keeps ns.
    smoothing_->SetSelection(FrSmoothingIndexOf(ns));
    Redraw();
}

void CFrDistDlg::Export(bool csv) {
    const wxString name = csv ? "mag-dist.csv" : "mag-dist.txt";
    const wxString filter = csv ? "Magnitude + distortion .csv Files (*.csv)|*.csv" : "Magnitude + distortion Files (*.txt)|*.txt";
    const std::string path = ChooseFile("Save As", name, filter, true);
    // An empty path means no file was chosen; the lines are built only when there is somewhere to
    // write them.
    if (!path.empty())
        WriteFrExport(path, Dist().ExportLines(csv), csv);
}

// Cases that break share the redraw at the end. The two that return skip it: one does nothing, the
// other leaves everything to RunSharedCommand.
void CFrDistDlg::RunCommand(int id) {
    FrDistGraphModel& m = Dist();
    switch (id) {
    case ID_FRD_EXPORT_TEXT: Export(false); break;
    case ID_FRD_EXPORT_CSV: Export(true); break;
    case ID_FRD_COLORS: {
        CColorDlg dialog(view_->IsBw(), this);
        if (dialog.ShowModal() == wxID_OK)
            view_->RefreshPens();
        break;
    }
    case ID_FRD_SCALE_LEVEL: {
        FrDScaleDlg dialog(this, view_);
        dialog.ShowModal();
        break;
    }
    case ID_FRD_UNIT_20UPA:
    case ID_FRD_UNIT_283V:
    // The subtraction needs the three ids to be consecutive and in this order, giving units 0, 1
    // and 2.
    case ID_FRD_UNIT_1PA: m.SetUnit(id - ID_FRD_UNIT_20UPA); break;
    case ID_FRD_PERCENT:
        m.SetPercentMode(!m.PercentMode());
        // The command may come from the menu, so the check box is brought into line here.
        UpdateStateChecks();
        break;
    case ID_FRD_SETUP: ShowSetup<CFrDistParamsDlg>(view_); break;
    case IDC_FRD_FIT: m.FitTop(); break;
    case ID_FRD_TIME_BANDWIDTH: return;  // the gates' band is the setup's time-bandwidth option here
    default: RunSharedCommand(id); return;
    }
    Redraw();
}

// ---------------------------------------------------------------------------------------
// Setup

CFrDistParamsDlg::CFrDistParamsDlg(wxWindow* parent, CFrDistView* graph, std::function<void()> taken)
    : wxDialog(parent, kDialogId, "Magnitude/Distortion Graph Setup"), graph_(graph), taken_(std::move(taken)) {
    values_ = FrDistSetupFromGraph(graph_->Dist(), *GetFrViewSettings());
    // The order is a contract with Show and ReadFields, which address the edits by position: 0
    // high, 1 low, 2 top, 3 range, 4 lowest percentage.
    const struct { int id; const char* label; } edits[5] = {{IDC_HIGH_FREQ, "High freq"}, {IDC_LOW_FREQ, "Low freq"},
                                                           {IDC_MAGN_TOP, "Magn top"},   {IDC_MAGN_RANGE, "Magn range "},
                                                           {IDC_LOWEST, "Lowest (%)"}};
    auto* grid = new wxFlexGridSizer(2, 4, 4);
    for (int e = 0; e < 5; ++e) {
        grid->Add(new wxStaticText(this, wxID_ANY, edits[e].label), 0, wxALIGN_CENTER_VERTICAL);
        edits_[e] = new wxTextCtrl(this, edits[e].id, "", wxDefaultPosition, wxSize(90, -1));
        grid->Add(edits_[e]);
    }
    checks_[0] = new wxCheckBox(this, IDC_TIME_BANDWIDTH, "Time-Bandwidth");
    checks_[1] = new wxCheckBox(this, IDC_THICK_LINES, "Thick lines");
    // Slot 5 is filled before slots 2 .. 4 because creation order sets the tab order, and this box
    // stands above the harmonics. The slots themselves are fixed by Show and ReadFields.
    checks_[5] = new wxCheckBox(this, IDC_PERCENT, "Show %  distortion");
    auto* harmonics = new wxStaticBoxSizer(wxHORIZONTAL, this, "Show harmonics level");
    const struct { int id; const char* text; } shows[3] = {{IDC_SHOW_2, "2nd"}, {IDC_SHOW_3, "3rd"}, {IDC_SHOW_4, "4th"}};
    for (int k = 0; k < 3; ++k) {
        // Slot 2 + k stands for harmonic k + 2, so k = 0 is the 2nd harmonic in slot 2.
        checks_[2 + k] = new wxCheckBox(harmonics->GetStaticBox(), shows[k].id, shows[k].text);
        harmonics->Add(checks_[2 + k], 0, wxALL, 4);
    }
    auto* options = new wxBoxSizer(wxVERTICAL);
    for (int c : {0, 1, 5})
        options->Add(checks_[c], 0, wxALL, 4);
    options->Add(harmonics, 0, wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_VIEW_ALL, "View all"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, IDC_UPDATE, "Update"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, IDC_DEFAULT, "Default"), 0, wxRIGHT, 18);
    buttons->Add(OkCancelRow(this));
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    columns->Add(grid, 0, wxALL, 8);
    columns->Add(options, 0, wxALL, 4);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(columns);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(top);
    CentreOnParent();
    // This is the overload that fills the controls, not the window method that makes the dialog
    // visible.
    Show(values_);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Typed but not yet applied numbers are taken into values_ before the fit changes it.
        // After a refusal the fields stay as typed.
        if (ReadFields()) {
            FrDistSetupViewAll(graph_->Dist(), &values_);
            Show(values_);
        }
    }, IDC_VIEW_ALL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Replaces the whole set without reading the fields, so bad text is no obstacle. The graph
        // keeps its state until Apply.
        values_ = FrDistSetupDefaults(*GetDefaultFrViewSettings());
        Show(values_);
    }, IDC_DEFAULT);
    // The result can be dropped: a refusal has already been shown by the read functions, and the
    // dialog stays open either way.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Apply(); }, IDC_UPDATE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Apply())
            EndModal(wxID_OK);
    }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // "Update" may have changed the window's states.
        if (taken_)
            taken_();
        EndModal(wxID_CANCEL);
    }, wxID_CANCEL);
}

void CFrDistParamsDlg::Show(const FrDistSetupValues& v) {
    // ChangeValue, unlike SetValue, sends no text event.
    edits_[0]->ChangeValue(wxString::Format("%d", v.HighFrequency));
    edits_[1]->ChangeValue(wxString::Format("%d", v.LowFrequency));
    edits_[2]->ChangeValue(FloatText(v.Top));
    edits_[3]->ChangeValue(FloatText(v.Range));
    // Six significant digits are shown, and very small numbers in exponent form: the lowest
    // accepted value, 0.000001, appears as 1e-06.
    edits_[4]->ChangeValue(FloatText(v.LowestPercent));
    checks_[0]->SetValue(v.TimeBandwidth);
    checks_[1]->SetValue(v.ThickLines);
    for (int k = 0; k < 3; ++k)
        checks_[2 + k]->SetValue(v.Show[k]);
    checks_[5]->SetValue(v.PercentMode);
}

bool CFrDistParamsDlg::ReadFields() {
    // Works on a copy that replaces values_ only when every field has passed, so a refusal halfway
    // leaves no mixture of old and new numbers.
    FrDistSetupValues v = values_;
    // The chain stops at the first refusal, so one message appears and the focus stays on that
    // field.
    if (!ReadIntEdit(edits_[0], 10, 100000, &v.HighFrequency) || !ReadIntEdit(edits_[1], 1, 50000, &v.LowFrequency) ||
        !ReadFloatEdit(edits_[2], -200, 300, &v.Top) || !ReadFloatEdit(edits_[3], 0.1, 200, &v.Range) ||
        !ReadFloatEdit(edits_[4], 0.000001, 1, &v.LowestPercent))
        return false;
    v.TimeBandwidth = checks_[0]->GetValue();
    v.ThickLines = checks_[1]->GetValue();
    for (int k = 0; k < 3; ++k)
        v.Show[k] = checks_[2 + k]->GetValue();
    v.PercentMode = checks_[5]->GetValue();
    values_ = v;
    return true;
}

bool CFrDistParamsDlg::Apply() {
    if (!ReadFields())
        return false;
    // values_ goes in by pointer and may come back changed, which is why the fields are shown
    // again before taken_ tells the window.
    FrDistSetupApply(&values_, *GetFrViewSettings(), graph_->Dist());
    Show(values_);
    if (taken_)
        taken_();
    return true;
}

FrDScaleDlg::FrDScaleDlg(wxWindow* parent, CFrDistView* graph)
    : CScaleMagnitudeDlg(parent, [graph](float db) {
          graph->Dist().AddLevelOffset(db);
          graph->Redraw();
      }) {}

// The window lives on the stack and ShowModal returns only once it is closed, so the document must
// stay alive for the length of this call.
void RunFrDistortionWindow(wxWindow* parent, CRtaDoc* document) {
    CFrDistDlg dialog(parent, document);
    dialog.ShowModal();
}
