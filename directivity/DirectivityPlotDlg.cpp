// directivity/DirectivityPlotDlg.cpp — controls, menus and commands of the directivity plot window.
#include "directivity/DirectivityPlotDlg.h"

#include "core/GraphColors.h"
#include "directivity/DifInfo.h"
#include "directivity/DirectivityPlotSteps.h"
#include "directivity/PolarOverlayManager.h"
#include "platform/UserMessages.h"
#include "ui/GraphDialogLayout.h"
#include "ui/SaveFileDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Builds the plot window, fills its controls from the stored settings and turns their events into
// changes of the view's state, the settings and the drawing. A value can live in three places: the
// control, view_->State and the shared settings record that settings_ refers to; the measured set
// itself comes from GetDirectivityData(). Typed numbers stay in the text boxes until ReadControls
// takes them, so the steps and the create and load commands call it first. A new set then goes
// through SnapBand and RebuildMaps, in that order. The runner kept here is a function-local
// static, so it exists whenever it is first registered.
std::function<bool(wxWindow*)>& MakeDirectivityRunner() {
    static std::function<bool(wxWindow*)> runner;
    return runner;
}

// The position in this list is the number stored in DrawMode, so reordering the texts changes what
// a saved setting selects. A new mode also needs the count of 7 in the constructor and
// kDirectivityModeCount to agree.
const char* const kModes[] = {"Waterfall-1", "Waterfall-2", "Contour plot", "Filled contour",
                              "Color map",   "Polar - Full", "Polar - Half"};
// The index goes as it is to SetColorMap or SetSteppedColorMap, and OnInitDialog limits the
// selection to 0..4; keep both in step with this list.
const char* const kPalettes[] = {"Jet", "Grey", "Copper", "Hot", "Cool"};
// The index is stored as DITypeIdx and handed to ComputeBandPolars and Load.
const char* const kDirectivityTypes[] = {"Cylindrical", "Spherical"};

// The count is passed by hand because the array has decayed to a pointer; a count above the
// array's length would read past its end.
wxArrayString Items(const char* const* texts, int count) {
    wxArrayString items;
    for (int i = 0; i < count; ++i)
        items.Add(texts[i]);
    return items;
}

// Reads a leading number and ignores what follows it: "250 Hz" gives 250. Empty text or "abc"
// returns false and leaves *value as it was.
bool ParseFloat(const wxString& text, float* value) {
    const std::string s = text.utf8_string();
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // strtod leaves end at the start when it converts nothing, which tells bad text from a typed
    // 0.
    if (end == s.c_str())
        return false;
    *value = static_cast<float>(v);
    return true;
}

}  // namespace

// Replaces any earlier runner; an empty function withdraws it, and the create command is then
// disabled again.
void SetMakeDirectivityRunner(std::function<bool(wxWindow*)> runner) { MakeDirectivityRunner() = std::move(runner); }
bool HasMakeDirectivityRunner() { return static_cast<bool>(MakeDirectivityRunner()); }

CDlgDirectivityPlot::CDlgDirectivityPlot(wxWindow* parent)
    : CGraphHostDialog(parent, kDialogId, "Directivity pattern", wxDefaultPosition, wxSize(1000, 700)),
      settings_(*GetDirectivitySettings()) {
    GraphDialogLayout layout(this, IDC_VIEW);
    view_ = new CDirectivityView(this, wxID_ANY);
    SetGraph(view_);

    // Two rows under the graph.
    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    // Returns the window it has added as a plain wxWindow*, so the callers that keep the control
    // cast it back to the type they have just created.
    auto place = [](wxSizer* row, wxWindow* w, int gap = 8) {
        row->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
        return w;
    };
    auto button = [this](int id, const char* text) {
        return new wxButton(this, id, text, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    };
    place(row1, button(IDC_FILE_MENU, "&File"));
    place(row1, button(IDC_EDIT_MENU, "&Edit"));
    place(row1, button(IDC_COPY, "Copy"));
    place(row1, button(IDC_BW, "B/W"), 16);
    place(row1, new wxStaticText(this, 1271, "Mode"), 4);
    mode_ = static_cast<wxChoice*>(place(row1, new wxChoice(this, IDC_MODE, wxDefaultPosition, wxDefaultSize, Items(kModes, 7))));
    place(row1, new wxStaticText(this, 1272, "Palette"), 4);
    palette_ = static_cast<wxChoice*>(
        place(row1, new wxChoice(this, IDC_PALETTE, wxDefaultPosition, wxDefaultSize, Items(kPalettes, 5))));
    colored_ = static_cast<wxCheckBox*>(place(row2, new wxCheckBox(this, IDC_COLORED, "Colored Curves")));
    stepped_ = static_cast<wxCheckBox*>(place(row2, new wxCheckBox(this, IDC_STEPPED, "Stepped colors"), 16));
    place(row2, new wxStaticText(this, 1344, "Range (dB)"), 4);
    range_ = static_cast<wxTextCtrl*>(place(row2, new wxTextCtrl(this, IDC_RANGE, "", wxDefaultPosition, wxSize(50, -1)), 2));
    place(row2, new wxSpinButton(this, IDC_RANGE_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL), 16);
    sonogramGrid_ = static_cast<wxCheckBox*>(place(row2, new wxCheckBox(this, IDC_SONOGRAM_GRID, "Sonogram grid")));
    thickGrid_ = static_cast<wxCheckBox*>(place(row2, new wxCheckBox(this, IDC_THICK_GRID, "Thick grid lines")));
    auto* rows = new wxBoxSizer(wxVERTICAL);
    rows->Add(row1, 0, wxBOTTOM, 4);
    rows->Add(row2);
    layout.Bottom()->Add(rows);

    // The "Polar plot" group on the right.
    auto* polar = new wxStaticBoxSizer(new wxStaticBox(this, 1363, "Polar plot"), wxVERTICAL);
    // The controls of the group are children of the static box, not of the dialog. Their command
    // and spin events still climb to the dialog, so the Bind calls on the dialog below catch them.
    wxWindow* box = polar->GetStaticBox();
    // Makes one horizontal row per call, so a label and its control that belong side by side must
    // come in the same list.
    auto line = [&](std::initializer_list<wxWindow*> controls, int gapBelow = 6) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        for (wxWindow* w : controls)
            row->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        polar->Add(row, 0, wxLEFT | wxRIGHT | wxBOTTOM, gapBelow);
    };
    line({new wxStaticText(box, 1360, "Frequency (Hz)")}, 2);
    frequency_ = new wxTextCtrl(box, IDC_FREQUENCY, "", wxDefaultPosition, wxSize(90, -1));
    line({frequency_, new wxSpinButton(box, IDC_FREQUENCY_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL)});
    line({new wxButton(box, IDC_OVERLAY, "Overlay")});
    thickLines_ = new wxCheckBox(box, IDC_THICK_LINES, "Thick lines");
    refTo0dB_ = new wxCheckBox(box, IDC_REF_0DB, "Ref->0dB");
    showDi_ = new wxCheckBox(box, IDC_SHOW_DI, "Show DI");
    line({thickLines_}, 2);
    line({refTo0dB_}, 2);
    line({showDi_});
    line({new wxStaticText(box, 1366, "Top div."), new wxSpinButton(box, IDC_TOP_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL)});
    line({new wxStaticText(box, 1665, "Directivity type")}, 2);
    diType_ = new wxChoice(box, IDC_DI_TYPE, wxDefaultPosition, wxDefaultSize, Items(kDirectivityTypes, 2));
    line({diType_});
    layout.Column()->Add(polar, 0, wxEXPAND);
    layout.Apply();

    for (int id : {IDC_FILE_MENU, IDC_EDIT_MENU, IDC_COPY, IDC_BW, IDC_OVERLAY})
        Bind(wxEVT_BUTTON, &CDlgDirectivityPlot::OnCommand, this, id);
    for (int id : {kCmdCreateDpf, kCmdLoadDpf, kCmdSaveDpf, kCmdDirFileInfo, kCmdExportDiText, kCmdExportDiCsv,
                   kCmdExportPolar1Text, kCmdExportPolar1Csv, kCmdExportPolar3Text, kCmdExportPolar3Csv, kCmdPolarThickLine})
        Bind(wxEVT_MENU, &CDlgDirectivityPlot::OnCommand, this, id);
    // The menus are rebuilt at each opening, so enabled and checked states are supplied through
    // these update handlers instead of being kept in a menu.
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(HasMakeDirectivityRunner()); }, kCmdCreateDpf);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(view_->State.ThickLine); }, kCmdPolarThickLine);
    // Bound without an id, so each choice and check box of the window arrives in OnControl, which
    // sorts them by id and ignores the ones it doesn't know.
    Bind(wxEVT_CHOICE, &CDlgDirectivityPlot::OnControl, this);
    Bind(wxEVT_CHECKBOX, &CDlgDirectivityPlot::OnControl, this);
    // Up sends -1 for range and frequency, because the step functions raise the value on a
    // negative step.
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { StepRange(-1); }, IDC_RANGE_SPIN);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { StepRange(+1); }, IDC_RANGE_SPIN);
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { StepFrequency(-1); }, IDC_FREQUENCY_SPIN);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { StepFrequency(+1); }, IDC_FREQUENCY_SPIN);
    // The signs are the other way round here: StepTopDivision raises the division on a positive
    // step.
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { StepTopDivision(+1); }, IDC_TOP_SPIN);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { StepTopDivision(-1); }, IDC_TOP_SPIN);

    // A replaceable member, so a caller can supply paths without a file dialog. The default
    // captures this and must not be called after the window is gone.
    AskPath = [this](bool save, const wxString& name, const wxString& extension, const wxString& filter) {
        // The load command passes the pattern "*.dpf" as its name; it is turned into an empty
        // proposal so that the pattern doesn't appear as a file name.
        const wxString proposed = name == "*.dpf" ? wxString() : name;
        if (save)
            return AskSaveFilePath(this, wxEmptyString, proposed, extension.utf8_string(), filter);
        wxFileDialog files(this, wxEmptyString, wxEmptyString, proposed, filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        return files.ShowModal() == wxID_OK ? files.GetPath().utf8_string() : std::string();
    };
}

// The overlay manager was given view_, so it is closed here, while the view still exists; the base
// destructors destroy the child windows only after this body.
CDlgDirectivityPlot::~CDlgDirectivityPlot() { ClosePolarOverlayManager(); }

// Carries the settings and the current set into the view and the controls. The setters used on the
// controls send no change events, so OnControl doesn't run and write half-loaded values back to
// the settings.
bool CDlgDirectivityPlot::OnInitDialog() {
    CGraphHostDialog::OnInitDialog();
    attached_ = view_->AttachToDlgItem(IDC_VIEW, this);
    // A failed attachment hides the view but doesn't stop the setup: view_ remains a valid object,
    // and the calls below still use it.
    if (!attached_) {
        ShowMessage("Can't create CsdView object...\n");
        view_->Hide();
    }
    CDirectivityData& data = GetDirectivityData();
    view_->SetThickLines(view_->State.ThickLine);
    view_->SetThickGrid(view_->State.ThickGrid);
    if (GetIsBWBkgColor())
        view_->UseBwColors();
    else
        view_->UseNormalColors();
    view_->SetFileName(data.FileName);
    SetTitle(wxString::FromUTF8(DirectivitySavedTitle(data.FileName)));
    // State gets the stored values before ShowRange and ShowFrequency run, since those two print
    // from State and not from the settings.
    view_->State.BandFrequency = settings_.PlotFr;
    view_->State.Range = settings_.DbRange;
    ApplyPalette();

    // The clamps keep the selection inside the list when a stored index is out of range: a palette
    // of 9 selects entry 4, a negative one entry 0. The stored value itself isn't changed.
    mode_->SetSelection(std::clamp(settings_.DrawMode, 0, kDirectivityModeCount - 1));
    palette_->SetSelection(std::clamp(settings_.Palette, 0, 4));
    diType_->SetSelection(std::clamp(settings_.DITypeIdx, 0, 1));
    colored_->SetValue(settings_.ColouredWaterfall != 0);
    stepped_->SetValue(settings_.ContouredColors != 0);
    thickLines_->SetValue(settings_.PolarThickLine != 0);
    refTo0dB_->SetValue(settings_.PolarNormalizeZeroDeg != 0);
    showDi_->SetValue(settings_.ShowDI != 0);
    sonogramGrid_->SetValue(settings_.ShowSonogramGrid != 0);
    thickGrid_->SetValue(settings_.PolarThickGrid != 0);
    ShowRange();
    ShowFrequency();
    // With no angles there is no band to snap to and nothing to contour, so an empty set leaves
    // the stored frequency on show.
    if (data.AngleCount() > 0) {
        SnapBand();
        RebuildMaps();
    }
    return false;
}

// The caller owns the returned menu; the submenus belong to it and are freed with it.
wxMenu* CDlgDirectivityPlot::CreateFileMenu() {
    auto* menu = new wxMenu;
    menu->Append(kCmdCreateDpf, "&Create directivity pattern file");
    menu->Append(kCmdSaveDpf, "&Save directivity pattern file");
    menu->Append(kCmdLoadDpf, "&Load directivity  pattern file");
    menu->AppendSeparator();
    auto* octave = new wxMenu;
    octave->Append(kCmdExportPolar1Text, "ASCII  file");
    octave->Append(kCmdExportPolar1Csv, "CSV file");
    menu->AppendSubMenu(octave, "Export 1/&1 octave data");
    auto* third = new wxMenu;
    third->Append(kCmdExportPolar3Text, "ASCII file");
    third->Append(kCmdExportPolar3Csv, "CSV file");
    menu->AppendSubMenu(third, "Export 1/&3 octave data");
    auto* di = new wxMenu;
    di->Append(kCmdExportDiText, "&ASCII file");
    di->Append(kCmdExportDiCsv, "&CSV file");
    menu->AppendSubMenu(di, "Export &Directivity Index and Angle(-6 dB)");
    menu->AppendSeparator();
    menu->Append(kCmdDirFileInfo, "File &Info");
    return menu;
}

// Of these four commands, kCmdPolarThickLine is the one bound in this class's constructor. The
// caller owns the menu.
wxMenu* CDlgDirectivityPlot::CreateGraphMenu() {
    auto* menu = new wxMenu;
    menu->Append(kCmdCopy, "&Copy\tCtrl+C");
    menu->Append(kCmdBwBackground, "&B/W background color\tCtrl+B");
    menu->AppendCheckItem(kCmdPolarThickLine, "Thick &Line (in polar plot)");
    menu->AppendCheckItem(kCmdThickGrid, "Thick &Grid (and contour lines)");
    return menu;
}

// Moves the typed frequency and range into State without rewriting the boxes. Text that isn't a
// number leaves the old value in force.
void CDlgDirectivityPlot::ReadControls() {
    float value = 0;
    // A number outside the limits is moved to the nearer one, so a typed 0 or a negative frequency
    // becomes the minimum.
    if (ParseFloat(frequency_->GetValue(), &value))
        view_->State.BandFrequency = std::clamp(value, kPolarFrequencyMin, kPolarFrequencyMax);
    // Zero and negative ranges are refused, not clamped, and keep the old range. The test of the
    // parse result comes first because after a failure value may still hold the frequency.
    if (ParseFloat(range_->GetValue(), &value) && value > 0)
        view_->State.Range = std::min(value, kDirectivityRangeMax);
}

// "%g" prints six significant digits, so a frequency read back from the box can differ slightly
// from the band's own; it has to be matched to the nearest band, not compared for equality.
// ChangeValue sends no text event.
void CDlgDirectivityPlot::ShowFrequency() {
    frequency_->ChangeValue(wxString::Format("%g", view_->State.BandFrequency));
}

void CDlgDirectivityPlot::ShowRange() { range_->ChangeValue(wxString::Format("%g", view_->State.Range)); }

// Moves the frequency to the nearest band of the set and keeps BandFrequency, BandIndex, the box
// and the setting in agreement. The callers first make sure that the set has angles. With bands at
// 1000 and 1250, a typed 1020 becomes 1000.
void CDlgDirectivityPlot::SnapBand() {
    const CDirectivityData& data = GetDirectivityData();
    const int band = data.NearestBandIndex(view_->State.BandFrequency);
    if (data.BandFrequency[band] != view_->State.BandFrequency) {
        view_->State.BandFrequency = data.BandFrequency[band];
        ShowFrequency();
    }
    view_->State.BandIndex = band;
    settings_.PlotFr = view_->State.BandFrequency;
}

// For a new set: the contours are built from the grid, so the grid comes first.
void CDlgDirectivityPlot::RebuildMaps() {
    view_->BuildContourGrid();
    view_->BuildContours(view_->State.Range);
    view_->Refresh(false);
}

// The stepped flag and the palette index together select the color map, so this must run after a
// change of either.
void CDlgDirectivityPlot::ApplyPalette() {
    if (settings_.ContouredColors)
        view_->SetSteppedColorMap(settings_.Palette);
    else
        view_->SetColorMap(settings_.Palette);
}

// Takes the typed frequency first, so the step starts from what the user sees in the box and not
// from the last band used.
void CDlgDirectivityPlot::StepFrequency(int step) {
    ReadControls();
    const CDirectivityData& data = GetDirectivityData();
    const int band = StepPolarBand(data, view_->State.BandFrequency, step);
    // -1 means there are no bands; a typed frequency has then already reached State, but the box
    // and the setting stay as they are.
    if (band < 0)
        return;
    view_->State.BandIndex = band;
    view_->State.BandFrequency = data.BandFrequency[band];
    ShowFrequency();
    settings_.PlotFr = view_->State.BandFrequency;
    view_->Refresh(false);
}

// Steps from the typed range, then rebuilds the contours, which depend on it. The grid takes no
// range and is left alone, unlike in RebuildMaps.
void CDlgDirectivityPlot::StepRange(int step) {
    ReadControls();
    view_->State.Range = StepDirectivityRange(view_->State.Range, step);
    ShowRange();
    settings_.DbRange = view_->State.Range;
    view_->BuildContours(view_->State.Range);
    view_->Refresh(false);
}

void CDlgDirectivityPlot::StepTopDivision(int step) {
    // The :: is required: inside the class the member of the same name hides the free function,
    // which takes two arguments.
    view_->State.TopDivision = ::StepTopDivision(view_->State.TopDivision, step);
    view_->Refresh(false);
}

// Both the menu command and the check box end here, so State, the setting, the box and the view's
// pens change together. SetValue sends no event, so setting the box doesn't call OnControl again.
void CDlgDirectivityPlot::SetThickLine(bool on) {
    view_->State.ThickLine = on;
    settings_.PolarThickLine = on ? 1 : 0;
    thickLines_->SetValue(on);
    view_->SetThickLines(on);
    view_->UpdatePens();
    view_->Refresh(false);
}

// Works as SetThickLine does, for the grid flag; the check box and the menu's toggle share it.
void CDlgDirectivityPlot::SetThickGrid(bool on) {
    view_->State.ThickGrid = on;
    settings_.PolarThickGrid = on ? 1 : 0;
    thickGrid_->SetValue(on);
    view_->SetThickGrid(on);
    view_->UpdatePens();
    view_->Refresh(false);
}

void CDlgDirectivityPlot::OnThickGrid(wxCommandEvent&) { SetThickGrid(!view_->State.ThickGrid); }

void CDlgDirectivityPlot::OnBwBackground(wxCommandEvent& event) {
    CGraphHostDialog::OnBwBackground(event);
    // The overlay manager is a separate window with colors of its own to update. If it isn't open
    // the cast gives null and nothing is done.
    if (auto* manager = dynamic_cast<CPolarOvrMng*>(PolarOverlayManagerTracker().GetDialog()))
        manager->UpdateColors();
}

// Stores the changed choice in the settings and, where the view keeps its own copy, in State, then
// redraws. Numbers typed but not yet taken are read first, so the redraw uses them.
void CDlgDirectivityPlot::OnControl(wxCommandEvent& event) {
    ReadControls();
    CDirectivityData& data = GetDirectivityData();
    DirectivityViewState& state = view_->State;
    switch (event.GetId()) {
    case IDC_MODE:
        // GetSelection gives -1 when nothing is selected; max turns that into the first entry. The
        // same guard is used for the palette and the directivity type.
        settings_.DrawMode = state.DrawMode = std::max(mode_->GetSelection(), 0);
        break;
    case IDC_PALETTE:
    case IDC_STEPPED:
        settings_.Palette = std::max(palette_->GetSelection(), 0);
        settings_.ContouredColors = stepped_->GetValue() ? 1 : 0;
        ApplyPalette();
        break;
    case IDC_COLORED:
        settings_.ColouredWaterfall = colored_->GetValue() ? 1 : 0;
        state.ColoredCurves = colored_->GetValue();
        break;
    case IDC_SHOW_DI:
        settings_.ShowDI = showDi_->GetValue() ? 1 : 0;
        state.ShowDI = showDi_->GetValue();
        break;
    case IDC_SONOGRAM_GRID:
        settings_.ShowSonogramGrid = sonogramGrid_->GetValue() ? 1 : 0;
        state.SonogramGrid = sonogramGrid_->GetValue();
        break;
    // These two return at once because SetThickLine and SetThickGrid already refresh the view.
    case IDC_THICK_LINES: SetThickLine(thickLines_->GetValue()); return;
    case IDC_THICK_GRID: SetThickGrid(thickGrid_->GetValue()); return;
    case IDC_REF_0DB:
        settings_.PolarNormalizeZeroDeg = refTo0dB_->GetValue() ? 1 : 0;
        state.RefTo0dB = refTo0dB_->GetValue();
        // Changing the reference also resets the top division: 0 becomes 1, while 1 and 2 become
        // 0.
        state.TopDivision = ToggledTopDivision(state.TopDivision);
        settings_.DITypeIdx = std::max(diType_->GetSelection(), 0);
        // The polars depend on the directivity type, so it is stored first and the set recomputed
        // before the redraw.
        data.ComputeBandPolars(true, settings_.DITypeIdx);
        break;
    case IDC_DI_TYPE:
        settings_.DITypeIdx = std::max(diType_->GetSelection(), 0);
        data.ComputeBandPolars(true, settings_.DITypeIdx);
        break;
    default: return;
    }
    view_->Refresh(false);
}

// The six exports differ just in the member function, the proposed name and the filter, so they
// share this path. An empty set returns before the user is asked for a file, and a cancelled
// dialog writes nothing.
void CDlgDirectivityPlot::ExportWith(bool (CDirectivityData::*export_)(const std::string&) const, const char* name,
                                     const char* extension, const char* filter) {
    CDirectivityData& data = GetDirectivityData();
    if (data.AngleCount() == 0)
        return;
    const std::string path = AskPath(true, name, extension, filter);
    if (!path.empty())
        (data.*export_)(path);
}

// Takes a bare id, so a command can be run without an event; buttons and menu items both come
// through here from OnCommand.
void CDlgDirectivityPlot::RunCommand(int id) {
    CDirectivityData& data = GetDirectivityData();
    switch (id) {
    case IDC_FILE_MENU:
    case IDC_EDIT_MENU: {
        // The menu lives until the end of this block, so it has to be used up by TrackContextMenu
        // before then.
        std::unique_ptr<wxMenu> menu(id == IDC_FILE_MENU ? CreateFileMenu() : CreateGraphMenu());
        UpdateMenuCommandUI(this, menu.get());
        TrackContextMenu(menu.get(), this);
        break;
    }
    case IDC_COPY: {
        wxCommandEvent event;
        OnCopy(event);
        break;
    }
    case IDC_BW: {
        wxCommandEvent event;
        OnBwBackground(event);
        break;
    }
    case kCmdPolarThickLine: SetThickLine(!view_->State.ThickLine); break;
    case kCmdCreateDpf:
        // The order of the tests matters: calling an empty std::function throws, and the angle
        // count means something only after the runner has filled the set. data is a reference, so
        // it shows the new content without being fetched again.
        if (HasMakeDirectivityRunner() && MakeDirectivityRunner()(this) && data.AngleCount() > 0) {
            ReadControls();
            SnapBand();
            view_->SetFileName(data.FileName);
            RebuildMaps();
        }
        break;
    case kCmdSaveDpf: {
        const std::string path = AskPath(true, wxString::FromUTF8(data.FileName), "dpf", "Directivity Pattern Files (*.dpf)|*.dpf");
        // A failed or refused save leaves the window named after the set it shows.
        if (path.empty() || !data.Save(path))
            break;
        view_->SetFileName(FileNameOfPath(path));
        SetTitle(wxString::FromUTF8(DirectivitySavedTitle(FileNameOfPath(path))));
        break;
    }
    case kCmdLoadDpf: {
        const std::string path = AskPath(false, "*.dpf", "dpf", "Directivity pattern Files (*.dpf)|*.dpf");
        if (path.empty())
            break;
        // A refused file leaves the old set in place, so the window keeps its old name too.
        if (!data.Load(path, settings_.DITypeIdx))
            break;
        if (data.AngleCount() > 0) {
            // The frequency in the box is kept across a load and moved to the nearest band of the
            // new set. If the loaded set has no angles, the view's name, the title and the maps
            // stay unchanged.
            ReadControls();
            SnapBand();
            view_->SetFileName(FileNameOfPath(path));
            SetTitle(wxString::FromUTF8(DirectivityLoadedTitle(FileNameOfPath(path))));
            RebuildMaps();
        }
        break;
    }
    case kCmdExportPolar1Text:
        ExportWith(&CDirectivityData::ExportPolar1Text, "polar1.txt", "txt", "ASCII 1/1 Octave Polar Data (*.txt)|*.txt");
        break;
    case kCmdExportPolar1Csv:
        ExportWith(&CDirectivityData::ExportPolar1Csv, "polar1.csv", "csv", "CSV 1/1 Octave Polar Data (*.csv)|*.csv");
        break;
    case kCmdExportPolar3Text:
        ExportWith(&CDirectivityData::ExportPolar3Text, "polar3.txt", "txt", "ASCII 1/3 Octave Polar Data (*.txt)|*.txt");
        break;
    case kCmdExportPolar3Csv:
        ExportWith(&CDirectivityData::ExportPolar3Csv, "polar3.csv", "csv", "CSV 1/3 Octave Polar Data (*.csv)|*.csv");
        break;
    case kCmdExportDiText:
        ExportWith(&CDirectivityData::ExportDiText, "DI.txt", "txt", "Directivity index data (*.txt)|*.txt");
        break;
    case kCmdExportDiCsv:
        ExportWith(&CDirectivityData::ExportDiCsv, "DI.csv", "csv", "CSV Directivity index data (*.csv)|*.csv");
        break;
    case kCmdDirFileInfo: {
        CDifInfo info(this, data);
        info.ShowModal();
        break;
    }
    case IDC_OVERLAY:
        if (data.AngleCount() == 0)
            break;
        // One manager at a time: a second press brings the open one forward. The new pointer isn't
        // kept here; the tracker is asked for it, and a null answer is skipped.
        if (!PolarOverlayManagerTracker().IsDialogOpen())
            new CPolarOvrMng(this, view_);
        if (wxWindow* manager = PolarOverlayManagerTracker().GetDialog()) {
            manager->Show();
            PolarOverlayManagerTracker().ActivateDialog();
        }
        break;
    default: break;
    }
}

void CDlgDirectivityPlot::OnCommand(wxCommandEvent& event) { RunCommand(event.GetId()); }

// The dialog is on the stack, so its destructor closes the overlay manager before this returns.
void RunDirectivityPlot(wxWindow* parent) {
    CDlgDirectivityPlot dialog(parent);
    dialog.ShowModal();
}
