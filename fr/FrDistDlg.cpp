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
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>

namespace {

// Buttons that pop up the window's menus: ids no command names.
constexpr int kFirstMenuButton = 30321;

}  // namespace

CFrDistDlg::CFrDistDlg(wxWindow* parent, CRtaDoc* document)
    : CGraphHostDialog(parent, IDD_FR_DIST, "Frequency Response and Distortions", wxDefaultPosition,
                       wxSize(900, 560)),
      document_(document) {
    const wxSize client = GetClientSize();
    const int column = client.x - 140;
    const int bottomRow = client.y - 34;
    new wxWindow(this, IDC_FRD_GRAPH, wxPoint(5, 5), wxSize(column - 15, bottomRow - 10));
    AddControl(IDC_FRD_GRAPH, kAnchorStretchX | kAnchorStretchY);
    view_ = new CFrDistView(this, wxID_ANY, GetFrViewSettings());
    SetGraph(view_);

    const std::pair<const char*, std::function<wxMenu*()>> menus[] = {
        {"&File", [this] { return CreateFileMenu(); }},
        {"&Edit", [this] { return CreateEditMenu(); }},
        {"&View", [this] { return CreateViewMenu(); }},
        {"&Smooth", [this] { return CreateSmoothingMenu(); }},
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
    auto label = [&](int id, const char* text, int anchor) {
        new wxStaticText(this, id, text, wxPoint(column, y));
        AddControl(id, anchor);
        y += 18;
    };
    auto spin = [&](int id, bool horizontal, int anchor) {
        auto* s = new wxSpinButton(this, id, wxPoint(column, y), wxDefaultSize, horizontal ? wxSP_HORIZONTAL : wxSP_VERTICAL);
        s->SetRange(-1000, 1000);
        AddControl(id, anchor);
        y += s->GetSize().y + 8;
        Bind(wxEVT_SPIN_UP, &CFrDistDlg::OnSpin, this, id);
        Bind(wxEVT_SPIN_DOWN, &CFrDistDlg::OnSpin, this, id);
    };
    label(IDC_FRD_TOP_LABEL, "Top", kAnchorMoveRight);
    spin(IDC_FRD_TOP_SPIN, false, kAnchorMoveRight);
    label(IDC_FRD_RANGE_LABEL, "Range", kAnchorMoveRight);
    spin(IDC_FRD_RANGE_SPIN, false, kAnchorMoveRight);
    new wxButton(this, IDC_FRD_FIT, "Fit", wxPoint(column, y), wxSize(60, -1));
    new wxButton(this, IDC_FRD_SET, "Set", wxPoint(column + 64, y), wxSize(60, -1));
    AddControl(IDC_FRD_FIT, kAnchorMoveRight);
    AddControl(IDC_FRD_SET, kAnchorMoveRight);
    y += 40;
    label(IDC_FRD_SMOOTHING_LABEL, "Smoothing", kAnchorMoveRight);
    const wxArrayString smoothings = FrSmoothingChoices();
    smoothing_ = new wxChoice(this, IDC_FRD_SMOOTHING, wxPoint(column, y), wxSize(124, -1), smoothings);
    AddControl(IDC_FRD_SMOOTHING, kAnchorMoveRight);
    y += smoothing_->GetSize().y + 8;
    percent_ = new wxCheckBox(this, IDC_FRD_PERCENT, "Dist(%)", wxPoint(column, y));
    AddControl(IDC_FRD_PERCENT, kAnchorMoveRight);
    y += percent_->GetSize().y + 12;
    label(IDC_FRD_HIGH_LABEL, "High Fr", kAnchorMoveRight | kAnchorMoveDown);
    spin(IDC_FRD_HIGH_SPIN, true, kAnchorMoveRight | kAnchorMoveDown);
    label(IDC_FRD_LOW_LABEL, "Low Fr", kAnchorMoveRight | kAnchorMoveDown);
    spin(IDC_FRD_LOW_SPIN, true, kAnchorMoveRight | kAnchorMoveDown);

    int x = 5;
    const struct { int id; const char* text; } buttons[2] = {{IDC_FRD_COPY, "&Copy"}, {IDC_FRD_BW, "&B/W"}};
    for (const auto& b : buttons) {
        auto* button = new wxButton(this, b.id, b.text, wxPoint(x, bottomRow), wxSize(70, 28));
        x += button->GetSize().x + 6;
        AddControl(b.id, kAnchorMoveDown);
    }
    thickLine_ = new wxCheckBox(this, IDC_FRD_THICK_LINE, "Thick line", wxPoint(x + 10, bottomRow + 4));
    x += 10 + thickLine_->GetSize().x + 8;
    thickGrid_ = new wxCheckBox(this, IDC_FRD_THICK_GRID, "Thick grid", wxPoint(x, bottomRow + 4));
    AddControl(IDC_FRD_THICK_LINE, kAnchorMoveDown);
    AddControl(IDC_FRD_THICK_GRID, kAnchorMoveDown);

    Bind(wxEVT_CHOICE, &CFrDistDlg::OnSmoothingChoice, this, IDC_FRD_SMOOTHING);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand(IDC_FRD_FIT); }, IDC_FRD_FIT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand(ID_FRD_SETUP); }, IDC_FRD_SET);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnCopy(e); }, IDC_FRD_COPY);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnBwBackground(e); }, IDC_FRD_BW);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { RunCommand(ID_FRD_PERCENT); }, IDC_FRD_PERCENT);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { OnThickLines(e); }, IDC_FRD_THICK_LINE);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { OnThickGrid(e); }, IDC_FRD_THICK_GRID);
    const int commands[] = {ID_FRD_EXPORT_TEXT, ID_FRD_EXPORT_CSV, ID_FRD_COLORS,   ID_FRD_SCALE_LEVEL,
                            ID_FRD_UNIT_20UPA,  ID_FRD_UNIT_283V,  ID_FRD_UNIT_1PA, ID_FRD_PERCENT,
                            ID_FRD_SETUP,       ID_FRD_TIME_BANDWIDTH};
    for (int id : commands) {
        Bind(wxEVT_MENU, &CFrDistDlg::OnCommand, this, id);
        Bind(wxEVT_UPDATE_UI, &CFrDistDlg::OnUpdateCommand, this, id);
    }
    for (int i = 0; i < 7; ++i) {
        Bind(wxEVT_MENU, &CFrDistDlg::OnCommand, this, FrSmoothingCommand(i));
        Bind(wxEVT_UPDATE_UI, &CFrDistDlg::OnUpdateCommand, this, FrSmoothingCommand(i));
    }
    Bind(wxEVT_SIZE, &CFrDistDlg::OnResize, this);
}

bool CFrDistDlg::OnInitDialog() {
    CGraphHostDialog::OnInitDialog();
    SetMinSize(wxSize(500, 350));
    if (!view_->AttachToDlgItem(IDC_FRD_GRAPH, this)) {
        ShowMessage("Can't create FrView object...\n");
        return false;
    }
    if (GetIsBWBkgColor())
        view_->UseBwColors();
    view_->RefreshPens();
    if (document_ && document_->Samples) {
        Dist().SetData(document_->Header, document_->Samples, document_->Header.NumSamples, *GetFrDistParams());
        Dist().DocumentTitle = document_->GetUserReadableName().utf8_string();
    }
    SetTitle("Frequency Response and Distortions (" + wxString::FromUTF8(Dist().DocumentTitle) + ")");
    smoothing_->SetSelection(FrSmoothingIndexOf(GetFrViewSettings()->Smoothing));
    UpdateStateChecks();
    view_->SetFocus();
    return false;
}

void CFrDistDlg::Redraw() { view_->Redraw(); }

void CFrDistDlg::OnResize(wxSizeEvent& event) {
    // The graph's and the controls' rectangles all change: repaint the whole window.
    Refresh(false);
    event.Skip();
}

void CFrDistDlg::UpdateStateChecks() {
    const FrViewSettings& s = *GetFrViewSettings();
    thickLine_->SetValue(s.ThickLines != 0);
    thickGrid_->SetValue(s.ThickGrid != 0);
    percent_->SetValue(Dist().PercentMode());
    view_->RefreshPens();
}

void CFrDistDlg::OnUpdateCommand(wxUpdateUIEvent& event) {
    const int id = event.GetId();
    const int unit = GetFrViewSettings()->PressureUnits;
    switch (id) {
    case ID_FRD_UNIT_20UPA: event.Check(unit == 0); break;
    case ID_FRD_UNIT_283V: event.Check(unit == 1); break;
    case ID_FRD_UNIT_1PA: event.Check(unit == 2); break;
    case ID_FRD_PERCENT: event.Check(Dist().PercentMode()); break;
    case ID_FRD_TIME_BANDWIDTH: event.Check(false); break;
    default:
        for (int i = 0; i < 7; ++i)
            if (id == FrSmoothingCommand(i))
                event.Check(Dist().Analysis().Smoothing() == kFrSmoothings[i]);
        break;
    }
}

wxMenu* CFrDistDlg::CreateFileMenu() {
    auto* menu = new wxMenu;
    auto* exports = new wxMenu;
    exports->Append(ID_FRD_EXPORT_TEXT, "&ASCII file");
    exports->Append(ID_FRD_EXPORT_CSV, "&CSV file");
    menu->AppendSubMenu(exports, "&Export...");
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
    units->AppendCheckItem(ID_FRD_UNIT_20UPA, "dB re &20 uPa/V");
    units->AppendCheckItem(ID_FRD_UNIT_283V, "dB re 20 uPa/2.8&3V");
    units->AppendCheckItem(ID_FRD_UNIT_1PA, "dB re &1 Pa/V");
    menu->AppendSubMenu(units, "Sound pressure u&nits");
    menu->AppendCheckItem(ID_FRD_PERCENT, "&Distortion in Percentage ");
    menu->AppendSeparator();
    menu->Append(ID_FRD_SETUP, "&Setup");
    menu->AppendCheckItem(ID_FRD_TIME_BANDWIDTH, "Time-Bandwith &Requirement");
    menu->Append(ID_FRD_COLORS, "C&olors and grid style ");
    menu->Append(kCmdBwBackground, "&B/W background color\tCtrl+B ");
    menu->AppendCheckItem(kCmdThickLines, "Thick &Lines");
    menu->AppendCheckItem(kCmdThickGrid, "Thick &Grid");
    return menu;
}

wxMenu* CFrDistDlg::CreateSmoothingMenu() {
    auto* menu = new wxMenu;
    AppendFrSmoothingItems(menu);
    return menu;
}

void CFrDistDlg::OnSpin(wxSpinEvent& event) {
    // The up arrow of a vertical spin and the right arrow of a horizontal one step by -1.
    const int delta = event.GetEventType() == wxEVT_SPIN_UP ? -1 : 1;
    FrDistGraphModel& m = Dist();
    switch (event.GetId()) {
    case IDC_FRD_TOP_SPIN: m.StepGraphTop(GetTopMagnSpinMoveGraph() ? delta : -delta); break;
    case IDC_FRD_RANGE_SPIN: m.StepGraphRange(delta); break;
    case IDC_FRD_HIGH_SPIN: m.StepHighFrequency(delta); break;
    case IDC_FRD_LOW_SPIN: m.StepLowFrequency(delta); break;
    default: break;
    }
    if (auto* spin = wxDynamicCast(event.GetEventObject(), wxSpinButton))
        spin->SetValue(0);
    Redraw();
}

void CFrDistDlg::OnSmoothingChoice(wxCommandEvent&) {
    const int index = smoothing_->GetSelection();
    if (index >= 0 && index < 7)
        SetSmoothing(kFrSmoothings[index]);
}

void CFrDistDlg::SetSmoothing(int ns) {
    Dist().SetSmoothing(ns);
    smoothing_->SetSelection(FrSmoothingIndexOf(ns));
    Redraw();
}

void CFrDistDlg::OnThickLines(wxCommandEvent&) {
    FrViewSettings& s = *GetFrViewSettings();
    s.ThickLines = s.ThickLines ? 0 : 1;
    UpdateStateChecks();
    Redraw();
}

void CFrDistDlg::OnThickGrid(wxCommandEvent&) {
    FrViewSettings& s = *GetFrViewSettings();
    s.ThickGrid = s.ThickGrid ? 0 : 1;
    UpdateStateChecks();
    Redraw();
}

void CFrDistDlg::OnBwBackground(wxCommandEvent&) {
    // This graph only: the stored "IsBWBkgColor" stays.
    if (view_->IsBw())
        view_->UseNormalColors();
    else
        view_->UseBwColors();
    Redraw();
}

void CFrDistDlg::OnCommand(wxCommandEvent& event) { RunCommand(event.GetId()); }

void CFrDistDlg::Export(bool csv) {
    const wxString name = csv ? "mag-dist.csv" : "mag-dist.txt";
    const wxString filter = csv ? "Magnitude + distortion .csv Files (*.csv)|*.csv" : "Magnitude + distortion Files (*.txt)|*.txt";
    std::string path;
    if (AskPath) {
        path = AskPath(name, filter);
    } else {
        wxFileDialog dialog(this, "Save As", "", name, filter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() == wxID_OK)
            path = dialog.GetPath().utf8_string();
    }
    if (!path.empty())
        WriteFrExport(path, Dist().ExportLines(csv), csv);
}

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
    case ID_FRD_UNIT_1PA: m.SetUnit(id - ID_FRD_UNIT_20UPA); break;
    case ID_FRD_PERCENT:
        m.SetPercentMode(!m.PercentMode());
        UpdateStateChecks();
        break;
    case ID_FRD_SETUP: {
        CFrDistParamsDlg dialog(this, view_, [this] {
            UpdateStateChecks();
            Redraw();
        });
        dialog.ShowModal();
        break;
    }
    case IDC_FRD_FIT: m.FitTop(); break;
    case ID_FRD_TIME_BANDWIDTH: return;  // the gates' band is the setup's time-bandwidth option here
    default:
        for (int i = 0; i < 7; ++i)
            if (id == FrSmoothingCommand(i))
                SetSmoothing(kFrSmoothings[i]);
        return;
    }
    Redraw();
}

// ---------------------------------------------------------------------------------------
// Setup

CFrDistParamsDlg::CFrDistParamsDlg(wxWindow* parent, CFrDistView* graph, std::function<void()> taken)
    : wxDialog(parent, kDialogId, "Magnitude/Distortion Graph Setup"), graph_(graph), taken_(std::move(taken)) {
    values_ = FrDistSetupFromGraph(graph_->Dist(), *GetFrViewSettings());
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
    checks_[5] = new wxCheckBox(this, IDC_PERCENT, "Show %  distortion");
    auto* harmonics = new wxStaticBoxSizer(wxHORIZONTAL, this, "Show harmonics level");
    const struct { int id; const char* text; } shows[3] = {{IDC_SHOW_2, "2nd"}, {IDC_SHOW_3, "3rd"}, {IDC_SHOW_4, "4th"}};
    for (int k = 0; k < 3; ++k) {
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
    Show(values_);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (ReadFields()) {
            FrDistSetupViewAll(graph_->Dist(), &values_);
            Show(values_);
        }
    }, IDC_VIEW_ALL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        values_ = FrDistSetupDefaults(*GetDefaultFrViewSettings());
        Show(values_);
    }, IDC_DEFAULT);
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
    edits_[0]->ChangeValue(wxString::Format("%d", v.HighFrequency));
    edits_[1]->ChangeValue(wxString::Format("%d", v.LowFrequency));
    edits_[2]->ChangeValue(FloatText(v.Top));
    edits_[3]->ChangeValue(FloatText(v.Range));
    edits_[4]->ChangeValue(FloatText(v.LowestPercent));
    checks_[0]->SetValue(v.TimeBandwidth);
    checks_[1]->SetValue(v.ThickLines);
    for (int k = 0; k < 3; ++k)
        checks_[2 + k]->SetValue(v.Show[k]);
    checks_[5]->SetValue(v.PercentMode);
}

bool CFrDistParamsDlg::ReadFields() {
    FrDistSetupValues v = values_;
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

void RunFrDistortionWindow(wxWindow* parent, CRtaDoc* document) {
    CFrDistDlg dialog(parent, document);
    dialog.ShowModal();
}
