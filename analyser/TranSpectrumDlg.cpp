// analyser/TranSpectrumDlg.cpp — the graph and the dialog of a signal record's spectrum.
#include "analyser/TranSpectrumDlg.h"

#include "analyser/TranSpectrumExport.h"
#include "analyser/TranSpectrumViewPar.h"
#include "core/GraphColors.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "fr/FrCompData.h"
#include "ir/RecordGraphWindow.h"
#include "ir/RtaDoc.h"
#include "platform/UserMessages.h"
#include "ui/ColorDialogs.h"
#include "ui/DialogHelpers.h"
#include "ui/GraphImage.h"
#include "ui/SaveFileDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include <algorithm>
#include <fstream>
#include <memory>

// ---------------------------------------------------------------------------------------
// The graph

CTranSpectrumView::CTranSpectrumView(wxWindow* parent, wxWindowID id)
    : CFrequencyGraphWindow(parent, id, &tranGraph) {
    // The model points at the object behind RecordSpectrumOverlay(), the same one that LoadOverlay
    // and SaveOverlay read and write. A loaded curve therefore needs only UpdateCurve and a
    // redraw, not another SetOverlay.
    tranModel.SetOverlay(&RecordSpectrumOverlay());
    SetThickLines(tranModel.Settings().ThickLines != 0);
    SetThickGrid(tranModel.Settings().ThickGrid != 0);
    InitColors();
    // Bound after the family's handlers, so these run first; the sample-record input of the
    // family (zoom, marker, pan) has no meaning on a spectrum.
    Bind(wxEVT_LEFT_DOWN, &CTranSpectrumView::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CTranSpectrumView::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CTranSpectrumView::OnLeftUp, this);
    Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent&) { OnGraphSetup(); });
    // The empty handlers swallow the event: without Skip() it does not go on to the handlers bound
    // earlier.
    Bind(wxEVT_RIGHT_UP, [](wxMouseEvent&) {});
    Bind(wxEVT_RIGHT_DCLICK, [](wxMouseEvent&) {});
    Bind(wxEVT_KEY_DOWN, &CTranSpectrumView::OnKeyDown, this);
    // Skip() lets the key release travel on to the earlier handlers after the model has seen it.
    Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
        tranModel.KeyUp();
        e.Skip();
    });
    Bind(wxEVT_MOUSEWHEEL, &CTranSpectrumView::OnWheel, this);
    // The capture is already gone when this event arrives, so only the flag is cleared; calling
    // ReleaseMouse here would be an error in wxWidgets.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { dragging_ = false; });
}

// Hands the model the microphone curve and then the spectrum. The curve is passed only when it is
// switched on for spectra and has points; otherwise nullptr turns the compensation off, which also
// clears a curve set by an earlier call.
void CTranSpectrumView::SetData(const PirHeader& header, const float* power, const PirAnalysisSettings& analysis) {
    CFrCompData& mic = GetMicFrComp();
    tranModel.SetCompensation(mic.UseForSpectra && mic.HasPoints() ? &mic : nullptr);
    tranModel.SetData(RecordSpectrumSource(header, analysis), power);
    Redraw();
}

// The window keeps its own line and grid thickness beside the model's settings. A change of either
// setting shows only after this call has copied it across, and the caller still has to redraw.
void CTranSpectrumView::UpdateColors() {
    SetThickLines(tranModel.Settings().ThickLines != 0);
    SetThickGrid(tranModel.Settings().ThickGrid != 0);
    if (IsBw())
        UseBwColors();
    else
        UseNormalColors();
}

void CTranSpectrumView::DrawGraph(wxDC& dc) {
    // A nested paint (a message box raised while drawing) returns at once.
    if (painting_)
        return;
    // OnKeyDown also tests this flag and drops keys while a paint is running. An early return
    // added between here and the reset would leave the graph unpainted and deaf to keys from then
    // on.
    painting_ = true;
    if (tranModel.LevelsStale())
        tranModel.UpdateCurve();
    // Clamped after the recompute and before the base class draws, so the cursor is checked
    // against the levels this paint will show.
    tranModel.ClampCursor();
    CFrequencyGraphWindow::DrawGraph(dc);
    painting_ = false;
}

// The model does the step and reports whether anything changed; the redraw is skipped when it did
// not. The arrow keys, the wheel and the dialog's spin buttons all come through here.
void CTranSpectrumView::StepGraphTop(int dir) {
    if (tranModel.StepGraphTop(dir))
        Redraw();
}

void CTranSpectrumView::StepGraphRange(int dir) {
    if (tranModel.StepGraphRange(dir))
        Redraw();
}

void CTranSpectrumView::StepLowFrequency(int dir) {
    if (tranModel.StepLowFrequency(dir))
        Redraw();
}

// Redraws on every call, without asking whether the step changed anything.
void CTranSpectrumView::StepHighFrequency(int dir) {
    tranModel.StepHighFrequency(dir);
    Redraw();
}

void CTranSpectrumView::FitGraphTop() {
    tranModel.FitGraphTop();
    Redraw();
}

bool CTranSpectrumView::OnGraphSetup() {
    // Both values are taken before the dialog opens, because it receives a pointer to the live
    // model and could change the settings before OK is pressed.
    const int thickLines = tranModel.Settings().ThickLines;
    const int thickGrid = tranModel.Settings().ThickGrid;
    // The callback lets the dialog show changes on the graph while it is still open. It refreshes
    // the thickness and colours first and then redraws, as the code after OK does.
    CTranSpectrumViewPar dialog(this, &tranModel, [this] {
        UpdateColors();
        Redraw();
    });
    if (dialog.ShowModal() != wxID_OK)
        return false;
    tranModel.ApplySetup(dialog.Values());
    // ApplySetup changes only the model, so a new thickness must be copied into the window before
    // the redraw.
    if (tranModel.Settings().ThickLines != thickLines || tranModel.Settings().ThickGrid != thickGrid)
        UpdateColors();
    Redraw();
    return true;
}

// Returns whether the file was written. A failure has already been reported to the user when this
// returns, so callers need no message of their own.
bool CTranSpectrumView::ExportTo(const std::string& path, bool csv) {
    if (WriteTranSpectrumExport(path, tranModel, csv))
        return true;
    ShowMessage("Cant create file");
    return false;
}

void CTranSpectrumView::OnExport(bool csv) {
    const std::string path =
        AskSaveFilePath(this, "Export", csv ? "spectrum.csv" : "spectrum.txt", csv ? "csv" : "txt",
                               csv ? "CSV Excel Files (*.csv)|*.csv" : "Txt Files (*.txt)|*.txt");
    // An empty path means there is no file to write, and the command ends without a message.
    if (!path.empty())
        ExportTo(path, csv);
}

bool CTranSpectrumView::LoadOverlay(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ShowMessage("Cant create file");
        return false;
    }
    // The read goes straight into the shared overlay, so the curve is recomputed and the graph
    // redrawn whatever the result; ok only tells the caller how the read went.
    const bool ok = RecordSpectrumOverlay().ReadOvs(in);
    tranModel.UpdateCurve();
    Redraw();
    return ok;
}

bool CTranSpectrumView::SaveOverlay(const std::string& path) {
    // Tested before the file is opened: opening with trunc empties an existing file, which would
    // be lost if there were no overlay to write.
    if (!RecordSpectrumOverlay().Exists()) {
        ShowMessage("Overlay curve is not defined!");
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !RecordSpectrumOverlay().WriteOvs(out)) {
        ShowMessage("Cant create file");
        return false;
    }
    return true;
}

void CTranSpectrumView::OnSetOverlay() {
    tranModel.SetAsOverlay();
    Redraw();
}

void CTranSpectrumView::OnDeleteOverlay() {
    tranModel.DeleteOverlay();
    Redraw();
}

void CTranSpectrumView::OnLoadOverlay() {
    wxFileDialog dialog(this, "Load overlay", "", "", "Spectrum overlay files (*.ovs)|*.ovs", wxFD_OPEN);
    if (dialog.ShowModal() == wxID_OK)
        LoadOverlay(dialog.GetPath().utf8_string());
}

void CTranSpectrumView::OnSaveOverlay() {
    // SaveOverlay makes the same test, but here it comes before the user is asked for a file name.
    // The one in SaveOverlay still covers direct callers.
    if (!RecordSpectrumOverlay().Exists()) {
        ShowMessage("Overlay curve is not defined!");
        return;
    }
    const std::string path =
        AskSaveFilePath(this, "Save overlay", "sp_ovl.ovs", "ovs", "Spectrum overlays (*.ovs)|*.ovs");
    if (!path.empty())
        SaveOverlay(path);
}

// Moves the cursor to a window pixel column; both mouse handlers check first that the pointer is
// inside the plot. Update() paints at once instead of waiting for the event loop, so the cursor
// keeps up with a drag.
void CTranSpectrumView::PlaceCursor(int x) {
    tranGraph.PlaceCursorAtPixel(x);
    Refresh(false);
    Update();
}

void CTranSpectrumView::OnLeftDown(wxMouseEvent& e) {
    // Focus is taken even for a click outside the plot, so that the arrow keys reach this window
    // afterwards.
    SetFocus();
    if (!tranGraph.Plot().Contains(e.GetX(), e.GetY()))
        return;
    dragging_ = true;
    // wxWidgets requires captures and releases to be paired; the test avoids capturing a second
    // time when a release was missed.
    if (!HasCapture())
        CaptureMouse();
    PlaceCursor(e.GetX());
}

void CTranSpectrumView::OnMotion(wxMouseEvent& e) {
    // A drag that leaves the plot keeps the cursor at its last place and resumes when the pointer
    // comes back with the button still down.
    if (dragging_ && e.LeftIsDown() && tranGraph.Plot().Contains(e.GetX(), e.GetY()))
        PlaceCursor(e.GetX());
}

void CTranSpectrumView::OnLeftUp(wxMouseEvent&) {
    dragging_ = false;
    // A press outside the plot never captured the mouse, yet its release still arrives here;
    // ReleaseMouse without a capture would assert.
    if (HasCapture())
        ReleaseMouse();
}

void CTranSpectrumView::OnKeyDown(wxKeyEvent& e) {
    if (painting_)
        return;
    const bool ctrl = e.ControlDown();
    switch (e.GetKeyCode()) {
    case WXK_LEFT:
    case WXK_RIGHT:
        tranModel.MoveCursor(e.GetKeyCode() == WXK_LEFT ? -1 : 1);
        Refresh(false);
        break;
    // Up raises the top by one step; with Ctrl it passes -1 to the range instead. These are the
    // same signs that the up arrows of the Top and Range spin buttons produce in OnSpin.
    case WXK_UP: ctrl ? StepGraphRange(-1) : StepGraphTop(1); break;
    case WXK_DOWN: ctrl ? StepGraphRange(1) : StepGraphTop(-1); break;
    // Other keys are passed on, so that handlers bound earlier still get them.
    default: e.Skip(); break;
    }
}

void CTranSpectrumView::OnWheel(wxMouseEvent& e) {
    // Only the sign of the rotation counts: a fast turn reported as 240 gives one step, just like
    // 120. With GetTopMagnSpinMoveGraph() set the direction is reversed, so the same turn lowers
    // the top.
    int dir = e.GetWheelRotation() > 0 ? 1 : -1;
    if (GetTopMagnSpinMoveGraph())
        dir = -dir;
    StepGraphTop(dir);
}

// ---------------------------------------------------------------------------------------
// The dialog

namespace {

// The captions get ids of their own because AddControl anchors a control by its id.
constexpr int kLabelTop = 1211, kLabelRange = 1210, kLabelLow = 1212, kLabelHigh = 1213;
constexpr int kLabelVoltage = 1514, kLabelPressure = 1515, kLabelType = 1516, kLabelSmoothing = 1517;

wxChoice* MakeChoice(wxWindow* parent, int id, const wxPoint& at, std::initializer_list<const char*> items) {
    auto* choice = new wxChoice(parent, id, at);
    for (const char* item : items)
        choice->Append(item);
    return choice;
}

}  // namespace

CTranSpectrumDlg::CTranSpectrumDlg(wxWindow* parent, CRtaDoc* document)
    : CGraphHostDialog(parent, IDD_TRAN_SPECTRUM, "Spectrum", wxDefaultPosition, wxSize(960, 600)),
      document_(document) {
    // Ctrl+M and Ctrl+A have no command here.
    SetRecordGraphAccelerators(this, 0);
    const wxSize client = GetClientSize();
    // The column for the right-hand controls and the line where the bottom rows begin. For a
    // client area of 940 by 560, column is 800 and bottom is 496; the graph then measures 785 by
    // 486 and ends 10 pixels before the column and 5 above the rows.
    const int column = client.x - 140;
    const int bottom = client.y - 64;
    // Only a placeholder that fixes the place and anchoring of the graph; OnInitDialog attaches
    // the real view to this id.
    new wxWindow(this, IDC_TRAN_GRAPH, wxPoint(5, 5), wxSize(column - 15, bottom - 10));
    AddControl(IDC_TRAN_GRAPH, kAnchorStretchX | kAnchorStretchY);
    view_ = new CTranSpectrumView(this, wxID_ANY);
    SetGraph(view_);

    CreateMenuButtons(this, column, 5,
                      {{"&File", [this] { return CreateFileMenu(); }},
                       {"&Overlay", [this] { return CreateOverlayMenu(); }},
                       {"&View", [this] { return CreateViewMenu(); }}});

    // The right-hand column.
    int y = 45;
    // Places a caption at the current y and moves y down, so the order of the label and spin calls
    // below is the order on screen.
    auto label = [&](int id, const char* text) {
        new wxStaticText(this, id, text, wxPoint(column, y));
        AddControl(id, kAnchorMoveRight);
        y += 18;
    };
    auto spin = [&](int id, bool horizontal) {
        auto* s = new wxSpinButton(this, id, wxPoint(column, y), wxDefaultSize, horizontal ? wxSP_HORIZONTAL : wxSP_VERTICAL);
        // The position of the spin button is not read; only the direction of each event matters.
        // The wide range on both sides of the starting value 0 keeps the button from soon reaching
        // an end and falling silent.
        s->SetRange(-1000, 1000);
        AddControl(id, kAnchorMoveRight);
        y += s->GetSize().y + 8;
        Bind(wxEVT_SPIN_UP, &CTranSpectrumDlg::OnSpin, this, id);
        Bind(wxEVT_SPIN_DOWN, &CTranSpectrumDlg::OnSpin, this, id);
    };
    label(kLabelTop, "Top");
    spin(IDC_TRAN_TOP_SPIN, false);
    label(kLabelRange, "Range");
    spin(IDC_TRAN_RANGE_SPIN, false);
    new wxButton(this, IDC_TRAN_FIT, "Fit", wxPoint(column, y), wxSize(60, -1));
    new wxButton(this, IDC_TRAN_SET, "Set", wxPoint(column + 64, y), wxSize(60, -1));
    AddControl(IDC_TRAN_FIT, kAnchorMoveRight);
    AddControl(IDC_TRAN_SET, kAnchorMoveRight);
    y += 40;
    thickLine_ = new wxCheckBox(this, IDC_TRAN_THICK_LINE, "Thick line", wxPoint(column, y));
    y += 24;
    thickGrid_ = new wxCheckBox(this, IDC_TRAN_THICK_GRID, "Thick grid", wxPoint(column, y));
    y += 34;
    AddControl(IDC_TRAN_THICK_LINE, kAnchorMoveRight);
    AddControl(IDC_TRAN_THICK_GRID, kAnchorMoveRight);
    label(kLabelLow, "Low Fr");
    spin(IDC_TRAN_LOW_SPIN, true);
    label(kLabelHigh, "High Fr");
    spin(IDC_TRAN_HIGH_SPIN, true);

    // The bottom rows: buttons and the mode radios, then the combos with their labels.
    int x = 5;
    for (auto [id, text] : {std::pair{int(IDC_TRAN_BW), "&B/W"}, std::pair{int(IDC_TRAN_COPY), "&Copy"}}) {
        // x advances by the real width of each control, so the row adapts to the platform's fonts
        // and button sizes.
        auto* button = new wxButton(this, id, text, wxPoint(x, bottom), wxSize(70, 28));
        x += button->GetSize().x + 6;
        AddControl(id, kAnchorMoveDown);
    }
    x += 10;
    // The order is the meaning: index i is the SpectrumMode value. ShowSettings checks button i
    // for mode i, and OnControl passes 0, 1 and 2 for the same three ids.
    const std::pair<int, const char*> radios[3] = {
        {IDC_TRAN_DBFS, "dBFS"}, {IDC_TRAN_DBV_SPL, "dB(V, SPL)"}, {IDC_TRAN_PSD, "PSD"}};
    for (int i = 0; i < 3; ++i) {
        // wxRB_GROUP on the first button opens the group and the next two join it, which makes the
        // three exclude each other.
        modes_[i] = new wxRadioButton(this, radios[i].first, radios[i].second, wxPoint(x, bottom + 4), wxDefaultSize,
                                      i == 0 ? wxRB_GROUP : 0);
        x += modes_[i]->GetSize().x + 8;
        AddControl(radios[i].first, kAnchorMoveDown);
        Bind(wxEVT_RADIOBUTTON, &CTranSpectrumDlg::OnControl, this, radios[i].first);
    }
    x = 5;
    const int row = bottom + 34;
    // Puts a caption and its choice side by side in the lower row and sends the selection event to
    // OnControl. The returned pointer is kept for ShowSettings; the dialog owns the control as its
    // parent.
    auto combo = [&](int labelId, const char* text, int id, std::initializer_list<const char*> items) {
        auto* caption = new wxStaticText(this, labelId, text, wxPoint(x, row + 4));
        x += caption->GetSize().x + 4;
        wxChoice* choice = MakeChoice(this, id, wxPoint(x, row), items);
        x += choice->GetSize().x + 12;
        AddControl(labelId, kAnchorMoveDown);
        AddControl(id, kAnchorMoveDown);
        Bind(wxEVT_CHOICE, &CTranSpectrumDlg::OnControl, this, id);
        return choice;
    };
    // The selection index of the units and type lists goes to the model unchanged, so the entries
    // must stay in the order of the stored values. The smoothing index is converted by
    // GetSmoothingByIndex instead.
    levelUnits_ = combo(kLabelVoltage, "Voltage units", IDC_TRAN_LEVEL_UNITS, {"dBV", "dBu"});
    splUnits_ = combo(kLabelPressure, "Pressure units", IDC_TRAN_SPL_UNITS, {"dB re 20 uPa", "dB re 1Pa"});
    axisType_ = combo(kLabelType, "Type", IDC_TRAN_AXIS_TYPE,
                      {"Linear frequency", "Log. frequency", "Octave smoothing", "Octave bands"});
    smoothing_ = combo(kLabelSmoothing, "Smoothing", IDC_TRAN_SMOOTHING,
                       {"1/1 octave", "1/3 octave", "1/6 octave", "1/9 octave", "1/12 octave", "1/24 octave"});

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { view_->FitGraphTop(); }, IDC_TRAN_FIT);
    // The setup dialog can change settings that this dialog also displays, so the controls are
    // filled again afterwards, on cancel too.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        view_->OnGraphSetup();
        ShowSettings();
    }, IDC_TRAN_SET);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnBwBackground(e); }, IDC_TRAN_BW);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnCopy(e); }, IDC_TRAN_COPY);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { OnThickLines(e); }, IDC_TRAN_THICK_LINE);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { OnThickGrid(e); }, IDC_TRAN_THICK_GRID);
    // A new menu command handled by OnCommand needs both its id in this list and a case there.
    for (int id : std::initializer_list<int>{ID_TRAN_EXPORT_TEXT, ID_TRAN_EXPORT_CSV, ID_TRAN_SET_OVERLAY,
                                             ID_TRAN_DELETE_OVERLAY, ID_TRAN_LOAD_OVERLAY, ID_TRAN_SAVE_OVERLAY,
                                             ID_TRAN_SETUP, ID_TRAN_FIT_TOP, kCmdColors})
        Bind(wxEVT_MENU, &CTranSpectrumDlg::OnCommand, this, id);
}

bool CTranSpectrumDlg::OnInitDialog() {
    CGraphHostDialog::OnInitDialog();
    // The view must be in place before anything is shown in it; when attaching fails, neither the
    // settings nor the data are set.
    if (!view_->AttachToDlgItem(IDC_TRAN_GRAPH, this)) {
        ShowMessage("Can't create FrView object...\n");
        return false;
    }
    const std::string title = RecordDocumentTitle(document_);
    SetTitle(wxString::FromUTF8("Spectrum (" + title + ")"));
    ShowSettings();
    view_->UpdateColors();
    // The power values come from the generator work buffer, so it must hold the finished spectrum
    // before the dialog is opened. Without a document no data is set. SetData redraws, which is
    // why the colours and thickness are brought up to date before it.
    if (document_)
        view_->SetData(document_->Header, GetGeneratorWorkBuffer(), *GetPirAnalysisSettings());
    view_->SetDocumentTitle(title);
    view_->SetFocus();
    return false;
}

// Copies the model's settings into the controls; call it after any change made outside them.
// Setting a selection or value from code sends no event in wxWidgets, so this does not run back
// into OnControl.
void CTranSpectrumDlg::ShowSettings() {
    const TranViewSettings& s = view_->Model().Settings();
    levelUnits_->SetSelection(s.LevelUnits == 1 ? 1 : 0);
    splUnits_->SetSelection(s.SplUnits == 1 ? 1 : 0);
    // An axis type outside the list shows as the nearest entry, for example 7 as "Octave bands";
    // the stored setting is left as it is.
    axisType_->SetSelection(std::clamp(s.FrAxisType, 0, 3));
    // The list has six entries, 0 to 5. A smoothing value whose index lies above that leaves the
    // choice blank instead of naming a wrong one.
    smoothing_->SetSelection(GetSmoothingIndex(s.Smoothing) <= 5 ? GetSmoothingIndex(s.Smoothing) : wxNOT_FOUND);
    for (int i = 0; i < 3; ++i)
        modes_[i]->SetValue(s.SpectrumMode == i);
    thickLine_->SetValue(s.ThickLines != 0);
    thickGrid_->SetValue(s.ThickGrid != 0);
}

// Builds a new menu on every call and gives it to the caller; CreateMenuButtons calls this and the
// two functions below through the lambdas passed in the constructor.
wxMenu* CTranSpectrumDlg::CreateFileMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_TRAN_EXPORT_TEXT, "Export &ASCII file");
    menu->Append(ID_TRAN_EXPORT_CSV, "Export &CSV file");
    return menu;
}

wxMenu* CTranSpectrumDlg::CreateOverlayMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_TRAN_SET_OVERLAY, "&Set as overlay\tCtrl+A");
    menu->Append(ID_TRAN_DELETE_OVERLAY, "&Delete overlay");
    menu->Append(ID_TRAN_LOAD_OVERLAY, "&Load overlay");
    menu->Append(ID_TRAN_SAVE_OVERLAY, "Sa&ve overlay");
    return menu;
}

wxMenu* CTranSpectrumDlg::CreateViewMenu() {
    auto* menu = new wxMenu;
    menu->Append(kCmdCopy, "&Copy\tCtrl+C");
    menu->Append(kCmdColors, "C&olors and grid style");
    menu->Append(kCmdBwBackground, "&B/W background color\tCtrl+B ");
    menu->AppendCheckItem(kCmdThickLines, "Thick &Lines");
    menu->AppendCheckItem(kCmdThickGrid, "Thick &Grid");
    menu->Append(ID_TRAN_SETUP, "&Setup");
    menu->Append(ID_TRAN_FIT_TOP, "&Fit graph top");
    return menu;
}

void CTranSpectrumDlg::OnCommand(wxCommandEvent& event) {
    switch (event.GetId()) {
    case ID_TRAN_EXPORT_TEXT: view_->OnExport(false); break;
    case ID_TRAN_EXPORT_CSV: view_->OnExport(true); break;
    case ID_TRAN_SET_OVERLAY: view_->OnSetOverlay(); break;
    case ID_TRAN_DELETE_OVERLAY: view_->OnDeleteOverlay(); break;
    case ID_TRAN_LOAD_OVERLAY: view_->OnLoadOverlay(); break;
    case ID_TRAN_SAVE_OVERLAY: view_->OnSaveOverlay(); break;
    case ID_TRAN_FIT_TOP: view_->FitGraphTop(); break;
    case ID_TRAN_SETUP:
        view_->OnGraphSetup();
        ShowSettings();
        break;
    case kCmdColors: {
        CColorDlg dialog(view_->IsBw(), this);
        // New colours are loaded only after OK, but the graph is redrawn on cancel as well.
        if (dialog.ShowModal() == wxID_OK)
            view_->UpdateColors();
        view_->Redraw();
        break;
    }
    default: break;
    }
}

// Each control writes its value to the model through a setter and then one redraw follows;
// DrawGraph recomputes the curve if the model reports its levels stale. An unknown id returns
// before the redraw.
void CTranSpectrumDlg::OnControl(wxCommandEvent& event) {
    TranSpectrumModel& m = view_->Model();
    switch (event.GetId()) {
    case IDC_TRAN_DBFS: m.SetSpectrumMode(0); break;
    case IDC_TRAN_DBV_SPL: m.SetSpectrumMode(1); break;
    case IDC_TRAN_PSD: m.SetSpectrumMode(2); break;
    case IDC_TRAN_LEVEL_UNITS: m.SetLevelUnits(levelUnits_->GetSelection()); break;
    case IDC_TRAN_SPL_UNITS: m.SetSplUnits(splUnits_->GetSelection()); break;
    case IDC_TRAN_AXIS_TYPE: m.SetAxisType(axisType_->GetSelection()); break;
    // The inverse of the GetSmoothingIndex call in ShowSettings: the model stores the smoothing
    // value itself, not the list position.
    case IDC_TRAN_SMOOTHING: m.SetBandsPerOctave(GetSmoothingByIndex(smoothing_->GetSelection())); break;
    default: return;
    }
    view_->Redraw();
}

void CTranSpectrumDlg::OnSpin(wxSpinEvent& event) {
    // The up arrow of a vertical spin and the right arrow of a horizontal one step by -1.
    const int delta = event.GetEventType() == wxEVT_SPIN_UP ? -1 : 1;
    switch (event.GetId()) {
    // Only the top is negated. Its up arrow gives delta -1 and so StepGraphTop(1), which raises
    // the top, while the up arrow of the range passes -1 as it stands.
    case IDC_TRAN_TOP_SPIN: view_->StepGraphTop(-delta); break;
    case IDC_TRAN_RANGE_SPIN: view_->StepGraphRange(delta); break;
    case IDC_TRAN_LOW_SPIN: view_->StepLowFrequency(delta); break;
    case IDC_TRAN_HIGH_SPIN: view_->StepHighFrequency(delta); break;
    default: break;
    }
}

void CTranSpectrumDlg::OnThickLines(wxCommandEvent&) {
    TranSpectrumModel& m = view_->Model();
    // Flips the stored setting instead of reading the check box; ShowSettings then brings the box
    // into line with it. UpdateColors has to come before the redraw, because it carries the new
    // thickness into the window.
    m.SetThickLines(!m.Settings().ThickLines);
    ShowSettings();
    view_->UpdateColors();
    view_->Redraw();
}

void CTranSpectrumDlg::OnThickGrid(wxCommandEvent&) {
    TranSpectrumModel& m = view_->Model();
    // Follows the same sequence as the line thickness: flip the setting, refresh the controls,
    // copy it to the window, redraw.
    m.SetThickGrid(!m.Settings().ThickGrid);
    ShowSettings();
    view_->UpdateColors();
    view_->Redraw();
}

void CTranSpectrumDlg::OnBwBackground(wxCommandEvent& event) {
    // The base class acts first, so that the redraw shows the background it has chosen.
    CGraphHostDialog::OnBwBackground(event);
    view_->Redraw();
}

// Returns only when the dialog is closed. The dialog keeps the document pointer without owning it,
// so the document must stay alive until then.
void RunTranSpectrumDlg(wxWindow* parent, CRtaDoc* document) {
    CTranSpectrumDlg dialog(parent, document);
    dialog.ShowModal();
}
