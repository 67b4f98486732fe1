// fr/DftFrDlg.cpp — the DFT frequency-response window: its controls, menus and commands.
#include "fr/DftFrDlg.h"

#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "fr/DftFrPar.h"
#include "fr/FrDlg.h"
#include "fr/FrWindowDocument.h"
#include "ir/ResponseGating.h"
#include "ir/ResponseHost.h"
#include "ir/RtaDoc.h"
#include "platform/UserMessages.h"
#include "ui/ColorDialogs.h"
#include "ui/DialogHelpers.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include <memory>

namespace {

// Buttons that pop up the window's menus, and labels: ids no command names.
constexpr int kFirstMenuButton = 30401;
constexpr int kFirstLabel = 30411;

int RadioOfKind(int kind) {
    switch (kind) {
    case kFrMagnitudePhase: return 1;
    case kFrPhase: return 2;
    case kFrGroupDelay: return 3;
    default: return 0;
    }
}

}  // namespace

CDftFrDlg::CDftFrDlg(wxWindow* parent, IResponseHost* host)
    : CGraphHostDialog(parent, IDD_DFT_FR, "Frequency Response", wxDefaultPosition, wxSize(900, 560)), host_(host),
      document_(host ? host->ResponseDocument() : nullptr) {
    const wxSize client = GetClientSize();
    const int column = client.x - 140;
    const int bottomRow = client.y - 34;
    new wxWindow(this, IDC_DFT_GRAPH, wxPoint(5, 5), wxSize(column - 15, bottomRow - 10));
    AddControl(IDC_DFT_GRAPH, kAnchorStretchX | kAnchorStretchY);
    view_ = new CDftFrView(this, wxID_ANY, GetFrViewSettings());
    SetGraph(view_);

    const std::pair<const char*, std::function<wxMenu*()>> menus[] = {
        {"&File", [this] { return CreateFileMenu(); }},
        {"&Edit", [this] { return CreateEditMenu(); }},
        {"&Overlay", [this] { return CreateOverlayMenu(); }},
        {"&View", [this] { return CreateViewMenu(); }},
    };
    for (int i = 0; i < 4; ++i) {
        const int id = kFirstMenuButton + i;
        new wxButton(this, id, menus[i].first, wxPoint(column + 62 * (i % 2), 5 + 30 * (i / 2)), wxSize(60, 26));
        AddControl(id, kAnchorMoveRight);
        Bind(
            wxEVT_BUTTON,
            [this, make = menus[i].second](wxCommandEvent&) {
                std::unique_ptr<wxMenu> menu(make());
                UpdateMenuCommandUI(this, menu.get());
                TrackContextMenu(menu.get(), this);
            },
            id);
    }

    int y = 75;
    int labelId = kFirstLabel;
    auto label = [&](const char* text) {
        new wxStaticText(this, labelId, text, wxPoint(column, y));
        AddControl(labelId++, kAnchorMoveRight);
        y += 18;
    };
    auto spin = [&](int id, bool horizontal) {
        auto* s = new wxSpinButton(this, id, wxPoint(column, y), wxDefaultSize, horizontal ? wxSP_HORIZONTAL : wxSP_VERTICAL);
        s->SetRange(-1000, 1000);
        AddControl(id, kAnchorMoveRight);
        y += s->GetSize().y + 8;
        Bind(wxEVT_SPIN_UP, &CDftFrDlg::OnSpin, this, id);
        Bind(wxEVT_SPIN_DOWN, &CDftFrDlg::OnSpin, this, id);
    };
    label("Top");
    spin(IDC_DFT_TOP_SPIN, false);
    label("Range");
    spin(IDC_DFT_RANGE_SPIN, false);
    new wxButton(this, IDC_DFT_FIT, "Fit", wxPoint(column, y), wxSize(60, -1));
    new wxButton(this, IDC_DFT_SET, "Set", wxPoint(column + 64, y), wxSize(60, -1));
    AddControl(IDC_DFT_FIT, kAnchorMoveRight);
    AddControl(IDC_DFT_SET, kAnchorMoveRight);
    y += 40;
    label("High Fr");
    spin(IDC_DFT_HIGH_SPIN, true);
    label("Low Fr");
    spin(IDC_DFT_LOW_SPIN, true);

    // The bottom row.
    int x = 5;
    const struct { int id; const char* text; } radios[4] = {
        {IDC_DFT_MAG, "&Mag"}, {IDC_DFT_MAG_PHASE, "M&+P"}, {IDC_DFT_PHASE, "&Ph"}, {IDC_DFT_GROUP_DELAY, "&Gd"}};
    for (int i = 0; i < 4; ++i) {
        kinds_[i] = new wxRadioButton(this, radios[i].id, radios[i].text, wxPoint(x, bottomRow + 4), wxDefaultSize,
                                      i == 0 ? wxRB_GROUP : 0);
        x += kinds_[i]->GetSize().x + 8;
        AddControl(radios[i].id, kAnchorMoveDown);
        Bind(wxEVT_RADIOBUTTON, &CDftFrDlg::OnRadio, this, radios[i].id);
    }
    x += 10;
    const struct { int id; const char* text; } buttons[3] = {
        {IDC_DFT_RECORD, "&Record"}, {IDC_DFT_COPY, "&Copy"}, {IDC_DFT_BW, "&B/W"}};
    for (const auto& b : buttons) {
        auto* button = new wxButton(this, b.id, b.text, wxPoint(x, bottomRow), wxSize(70, 28));
        x += button->GetSize().x + 6;
        AddControl(b.id, kAnchorMoveDown);
    }
    thickLine_ = new wxCheckBox(this, IDC_DFT_THICK_LINE, "Thick line", wxPoint(x + 10, bottomRow + 4));
    x += 10 + thickLine_->GetSize().x + 8;
    thickGrid_ = new wxCheckBox(this, IDC_DFT_THICK_GRID, "Thick grid", wxPoint(x, bottomRow + 4));
    AddControl(IDC_DFT_THICK_LINE, kAnchorMoveDown);
    AddControl(IDC_DFT_THICK_GRID, kAnchorMoveDown);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand(IDC_DFT_FIT); }, IDC_DFT_FIT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand(ID_DFT_SETUP); }, IDC_DFT_SET);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand(ID_DFT_REPEAT); }, IDC_DFT_RECORD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnCopy(e); }, IDC_DFT_COPY);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnBwBackground(e); }, IDC_DFT_BW);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { OnThickLines(e); }, IDC_DFT_THICK_LINE);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { OnThickGrid(e); }, IDC_DFT_THICK_GRID);
    const int commands[] = {ID_DFT_EXPORT_TEXT,  ID_DFT_EXPORT_CSV,     ID_DFT_REPEAT,        ID_DFT_SAVE_PIR,
                            ID_DFT_SET_OVERLAY,  ID_DFT_SET_OVERLAY_KEY, ID_DFT_DELETE_OVERLAY, ID_DFT_COLORS,
                            ID_DFT_PHASE_DELAY,  ID_DFT_MAGNITUDE,      ID_DFT_MAGN_PHASE,    ID_DFT_PHASE_VIEW,
                            ID_DFT_GROUP_DELAY_VIEW, ID_DFT_UNIT_20UPA, ID_DFT_UNIT_283V,     ID_DFT_UNIT_1PA,
                            ID_DFT_SETUP,        ID_DFT_TIME_BANDWIDTH};
    for (int id : commands) {
        Bind(wxEVT_MENU, &CDftFrDlg::OnCommand, this, id);
        Bind(wxEVT_UPDATE_UI, &CDftFrDlg::OnUpdateCommand, this, id);
    }
}

bool CDftFrDlg::OnInitDialog() {
    CGraphHostDialog::OnInitDialog();
    if (!view_->AttachToDlgItem(IDC_DFT_GRAPH, this)) {
        // The dialog stays usable without its graph.
        ShowMessage("Can't create FrView object...\n");
        return false;
    }
    view_->RefreshPens();
    if (document_) {
        if (float* spectrum = GetGeneratorWorkBuffer())
            Dft().TakeData(document_->Header, spectrum, *GetPirAnalysisSettings());
        Dft().DocumentTitle = document_->GetUserReadableName().utf8_string();
    }
    SetCaption();
    UpdateChecks();
    view_->SetFocus();
    return false;
}

void CDftFrDlg::SetCaption() {
    SetTitle("DFT frequency response (" + wxString::FromUTF8(Dft().DocumentTitle) + ")");
}

void CDftFrDlg::UpdateChecks() {
    const int radio = RadioOfKind(Dft().PlotKind());
    for (int i = 0; i < 4; ++i)
        kinds_[i]->SetValue(i == radio);
    const FrViewSettings& s = *GetFrViewSettings();
    thickLine_->SetValue(s.DftThickLines != 0);
    thickGrid_->SetValue(s.DftThickGrid != 0);
    view_->RefreshPens();
}

void CDftFrDlg::OnUpdateCommand(wxUpdateUIEvent& event) {
    const DftFrGraphModel& m = Dft();
    switch (event.GetId()) {
    case ID_DFT_MAGNITUDE: event.Check(m.PlotKind() == kFrMagnitude); break;
    case ID_DFT_MAGN_PHASE: event.Check(m.PlotKind() == kFrMagnitudePhase); break;
    case ID_DFT_PHASE_VIEW: event.Check(m.PlotKind() == kFrPhase); break;
    case ID_DFT_GROUP_DELAY_VIEW: event.Check(m.PlotKind() == kFrGroupDelay); break;
    case ID_DFT_UNIT_20UPA: event.Check(m.Units() == kFrDbRe20uPaPerV); break;
    case ID_DFT_UNIT_283V: event.Check(m.Units() == kFrDbRe20uPaPer283V); break;
    case ID_DFT_UNIT_1PA: event.Check(m.Units() == kFrDbRe1PaPerV); break;
    case ID_DFT_TIME_BANDWIDTH: event.Check(m.TimeBandwidth()); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------
// Menus

wxMenu* CDftFrDlg::CreateFileMenu() {
    auto* menu = new wxMenu;
    auto* exports = new wxMenu;
    exports->Append(ID_DFT_EXPORT_TEXT, "&ASCII file");
    exports->Append(ID_DFT_EXPORT_CSV, "&CSV file");
    menu->AppendSubMenu(exports, "&Export...");
    menu->AppendSeparator();
    menu->Append(ID_DFT_REPEAT, "&Repeat PIR measurement");
    menu->Append(ID_DFT_SAVE_PIR, "&Save PIR as..");
    return menu;
}

wxMenu* CDftFrDlg::CreateEditMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_DFT_COPY, "&Copy\tCtrl+C");
    menu->AppendSeparator();
    menu->Append(ID_DFT_PHASE_DELAY, "&Delay for phase estimation");
    return menu;
}

wxMenu* CDftFrDlg::CreateOverlayMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_DFT_SET_OVERLAY, "&Set as overlay\tCtrl+A");
    menu->Append(ID_DFT_DELETE_OVERLAY, "&Delete overlay");
    return menu;
}

wxMenu* CDftFrDlg::CreateViewMenu() {
    auto* menu = new wxMenu;
    menu->AppendCheckItem(ID_DFT_MAGNITUDE, "&Magnitude");
    menu->AppendCheckItem(ID_DFT_MAGN_PHASE, "M&agn+Phase");
    menu->AppendCheckItem(ID_DFT_PHASE_VIEW, "&Phase");
    menu->AppendCheckItem(ID_DFT_GROUP_DELAY_VIEW, "&Group delay");
    menu->AppendSeparator();
    menu->AppendCheckItem(ID_DFT_UNIT_20UPA, "dB re &20 uPa/V");
    menu->AppendCheckItem(ID_DFT_UNIT_283V, "dB re 20 uPa/2.8&3V");
    menu->AppendCheckItem(ID_DFT_UNIT_1PA, "dB re &1 Pa/V");
    menu->AppendSeparator();
    menu->Append(ID_DFT_SETUP, "&Setup");
    menu->AppendCheckItem(ID_DFT_TIME_BANDWIDTH, "Time-Bandwith &Requirement");
    menu->Append(ID_DFT_COLORS, "C&olors and grid style");
    menu->Append(ID_DFT_BW, "&B/W background color\tCtrl+B ");
    menu->AppendCheckItem(ID_DFT_THICK_LINES, "Thick &Lines");
    menu->AppendCheckItem(ID_DFT_THICK_GRID, "Thick &Grid");
    return menu;
}

// ---------------------------------------------------------------------------------------
// Controls

void CDftFrDlg::OnSpin(wxSpinEvent& event) {
    // The up arrow of a vertical spin and the right arrow of a horizontal one step by -1.
    const int delta = event.GetEventType() == wxEVT_SPIN_UP ? -1 : 1;
    DftFrGraphModel& m = Dft();
    switch (event.GetId()) {
    case IDC_DFT_TOP_SPIN: m.StepGraphTop(GetTopMagnSpinMoveGraph() ? delta : -delta); break;
    case IDC_DFT_RANGE_SPIN: m.StepGraphRange(delta); break;
    case IDC_DFT_HIGH_SPIN: m.StepHighFrequency(delta); break;
    case IDC_DFT_LOW_SPIN: m.StepLowFrequency(delta); break;
    default: break;
    }
    if (auto* spin = wxDynamicCast(event.GetEventObject(), wxSpinButton))
        spin->SetValue(0);
    view_->Redraw();
}

void CDftFrDlg::OnRadio(wxCommandEvent& event) {
    switch (event.GetId()) {
    case IDC_DFT_MAG: SetPlotKind(kFrMagnitude); break;
    case IDC_DFT_MAG_PHASE: SetPlotKind(kFrMagnitudePhase); break;
    case IDC_DFT_PHASE: SetPlotKind(kFrPhase); break;
    default: SetPlotKind(kFrGroupDelay); break;
    }
}

void CDftFrDlg::SetPlotKind(int kind) {
    Dft().SetPlotKind(kind);
    UpdateChecks();
    view_->Redraw();
}

void CDftFrDlg::OnThickLines(wxCommandEvent&) {
    FrViewSettings& s = *GetFrViewSettings();
    s.DftThickLines = s.DftThickLines ? 0 : 1;
    UpdateChecks();
    view_->Redraw();
}

void CDftFrDlg::OnThickGrid(wxCommandEvent&) {
    FrViewSettings& s = *GetFrViewSettings();
    s.DftThickGrid = s.DftThickGrid ? 0 : 1;
    UpdateChecks();
    view_->Redraw();
}

void CDftFrDlg::OnBwBackground(wxCommandEvent&) {
    if (view_->IsBw())
        view_->UseNormalColors();
    else
        view_->UseBwColors();
    view_->Redraw();
}

// ---------------------------------------------------------------------------------------
// Commands

std::string CDftFrDlg::ChooseSavePath(const wxString& message, const wxString& name, const wxString& filter) {
    if (AskSavePath)
        return AskSavePath(message, name, filter);
    wxFileDialog dialog(this, message, "", name, filter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath().utf8_string() : std::string();
}

void CDftFrDlg::OnCommand(wxCommandEvent& event) { RunCommand(event.GetId()); }

void CDftFrDlg::RunCommand(int id) {
    DftFrGraphModel& m = Dft();
    switch (id) {
    case ID_DFT_EXPORT_TEXT: Export(false); break;
    case ID_DFT_EXPORT_CSV: Export(true); break;
    case ID_DFT_REPEAT: RepeatMeasurement(); break;
    case ID_DFT_SAVE_PIR: SavePir(); break;
    case ID_DFT_SET_OVERLAY:
    case ID_DFT_SET_OVERLAY_KEY:
        if (m.Response().Bound())
            SetDftOverlay(m.Response());
        break;
    case ID_DFT_DELETE_OVERLAY: DeleteDftOverlay(); break;
    case ID_DFT_COLORS: {
        CColorDlg dialog(view_->IsBw(), this);
        if (dialog.ShowModal() == wxID_OK) {
            if (view_->IsBw())
                view_->UseBwColors();
            else
                view_->UseNormalColors();
        }
        break;
    }
    case ID_DFT_PHASE_DELAY: {
        // The delay is read from the settings at the next paint.
        const FrWindowDialogs& dialogs = GetFrWindowDialogs();
        if (dialogs.PhaseDelay)
            dialogs.PhaseDelay(this, view_);
        break;
    }
    case ID_DFT_MAGNITUDE: SetPlotKind(kFrMagnitude); break;
    case ID_DFT_MAGN_PHASE: SetPlotKind(kFrMagnitudePhase); break;
    case ID_DFT_PHASE_VIEW: SetPlotKind(kFrPhase); break;
    case ID_DFT_GROUP_DELAY_VIEW: SetPlotKind(kFrGroupDelay); break;
    case ID_DFT_UNIT_20UPA: m.SetUnits(kFrDbRe20uPaPerV); break;
    case ID_DFT_UNIT_283V: m.SetUnits(kFrDbRe20uPaPer283V); break;
    case ID_DFT_UNIT_1PA: m.SetUnits(kFrDbRe1PaPerV); break;
    case ID_DFT_SETUP: {
        CDftFrPar dialog(this, view_, [this] {
            UpdateChecks();
            view_->Redraw();
        });
        dialog.ShowModal();
        UpdateChecks();
        break;
    }
    case ID_DFT_TIME_BANDWIDTH: m.SetTimeBandwidth(!m.TimeBandwidth()); break;
    case IDC_DFT_FIT: m.FitCurrent(); break;
    default: break;
    }
    view_->Redraw();
}

void CDftFrDlg::Export(bool csv) {
    const DftFrResponse& r = Dft().Response();
    if (!r.Bound())
        return;
    const std::string path = csv ? ChooseSavePath("Save As", "dft.csv", "CSV Excel Files (*.csv)|*.csv")
                                 : ChooseSavePath("Save As", "dtf.txt", "Txt Files (*.txt)|*.txt");
    if (!path.empty())
        WriteDftExport(path, csv ? DftCsvExportLines(r) : DftTextExportLines(r), csv);
}

void CDftFrDlg::SavePir() {
    if (!document_)
        return;
    const std::string path = ChooseSavePath("Save As", "untitled.pir", "Pir Files (*.Pir)|*.pir");
    if (path.empty())
        return;
    if (SaveDocumentAs(*document_, path)) {
        Dft().DocumentTitle = document_->GetUserReadableName().utf8_string();
        SetCaption();
    }
}

bool CDftFrDlg::Regate() {
    float* work = GetGeneratorWorkBuffer();
    if (!document_ || !host_ || !work)
        return false;
    PirAnalysisSettings& settings = *GetPirAnalysisSettings();
    if (!GateSingle(HostGateSource(*document_, *host_), settings, kLongGateQuestionWindow, work))
        return false;
    return Dft().SetResponse(document_->Header, work, settings.FftLength, settings.GateLength);
}

void CDftFrDlg::RepeatMeasurement() {
    if (!host_ || !document_)
        return;
    const RepeatOutcome outcome = RepeatPirMeasurement(this, host_);
    if (outcome == RepeatOutcome::Cancelled)
        return;
    if (outcome == RepeatOutcome::NewRecord) {
        Dft().DocumentTitle = document_->GetUserReadableName().utf8_string();
        SetCaption();
    }
    // A page without a new record regates the document as it is.
    Regate();
}

void RunDftFrWindow(wxWindow* parent, IResponseHost* host) {
    CDftFrDlg dialog(parent, host);
    dialog.ShowModal();
}
