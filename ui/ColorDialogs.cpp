// ui/ColorDialogs.cpp — colour swatches, the colour and grid dialog, overlay colour list.
#include "ui/ColorDialogs.h"

#include "ui/GraphDrawing.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {
// Builds the colour and grid dialog, the overlay colour picker and the controls they draw
// themselves. The colour dialog holds its state in a ColorDialogModel: a swatch click or check box
// changes the model, and ShowModel then copies the whole model back into the controls. The live
// settings are written only when OK calls the model's Apply. The overlay picker changes no
// colours; it keeps an index, which OK or a double click updates.
enum {
    kColorDialog = 173,
    kAllSame = 1230,
    kDotted = 1236,
    kTicks = 1566,
    kSubGrid = 1567,
    kTopSpin = 1625,
    kDefault = 1111,
    kOverlayDialog = 227,
    kOverlayList = 1333,
};
// Ids, labels and the model's kBasicEntries share one order and must be changed together: position
// 5, for example, is the grid colour in the labels and edits entry 3 of the set.
const int kBasicIds[10] = {1127, 1143, 1129, 1130, 1131, 1132, 1136, 1133, 1134, 1139};
const char* const kBasicLabels[10] = {"Graph background", "Graph ticks+border", "Plot pen1", "Plot pen2",
                                      "Plot pen3", "Grid color", "SubGrid color", "Cursor color",
                                      "Marker color", "Target overlay color"};
// Indexed up to kOverlayColorCount when the swatches are made, so it needs an id for each overlay
// colour. The numbers have gaps, so an id cannot be computed from the overlay's index.
const int kOverlayIds[15] = {1220, 1221, 1222, 1223, 1224, 1225, 1226, 1227, 1228, 1229, 1231, 1288, 1233, 1234, 1291};

// Writes `chosen` only on OK; after Cancel the caller's value is as it was.
bool SystemColorDialog(wxWindow* parent, ColorRef initial, ColorRef* chosen) {
    wxColourData data;
    data.SetColour(ToWxColour(initial));
    data.SetChooseFull(true);
    wxColourDialog dialog(parent, &data);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    *chosen = FromWxColour(dialog.GetColourData().GetColour());
    return true;
}
}  // namespace

CColorBox::CColorBox(wxWindow* parent, wxWindowID id, ColorRef color, const wxSize& size)
    : wxWindow(parent, id, wxDefaultPosition, size), color_(color) {
    // This style tells wx not to erase the background before painting, which avoids flicker but
    // obliges OnPaint to fill the whole client area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CColorBox::OnPaint, this);
}

void CColorBox::SetColor(ColorRef color) {
    color_ = color;
    Refresh();
}

void CColorBox::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // Without the transparent pen the rectangle would get an outline in the pen's colour.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWxColour(color_)));
    dc.DrawRectangle(wxRect(GetClientSize()));
}

// ---------------------------------------------------------------------------------------

CColorDlg::CColorDlg(bool bw, wxWindow* parent)
    : wxDialog(parent, kColorDialog, "Graph Colors and Grid Setup"), model_(bw) {
    // ClickSwatch looks this function up at each click, so it can be replaced at any time after
    // construction.
    PickColor = [this](ColorRef initial, ColorRef* chosen) { return SystemColorDialog(this, initial, chosen); };
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* basicGrid = new wxFlexGridSizer(2, 4, 6);
    for (int i = 0; i < 10; ++i) {
        auto* box = new CColorBox(this, kBasicIds[i], model_.Basic(i));
        box->Bind(wxEVT_LEFT_DOWN, [this, i](wxMouseEvent&) { ClickSwatch(i); });
        basic_.push_back(box);
        basicGrid->Add(box, 0, wxALIGN_CENTER_VERTICAL);
        basicGrid->Add(new wxStaticText(this, wxID_ANY, kBasicLabels[i]), 0, wxALIGN_CENTER_VERTICAL);
    }
    top->Add(basicGrid, 0, wxALL, 8);
    auto* overlayGrid = new wxFlexGridSizer(2, 4, 6);
    for (int i = 0; i < kOverlayColorCount; ++i) {
        auto* box = new CColorBox(this, kOverlayIds[i], model_.Overlay(i));
        // Overlay swatches are numbered after the ten basic ones: the first reports as 10, and
        // ClickSwatch takes the 10 off again.
        box->Bind(wxEVT_LEFT_DOWN, [this, i](wxMouseEvent&) { ClickSwatch(10 + i); });
        overlays_.push_back(box);
        overlayGrid->Add(box, 0, wxALIGN_CENTER_VERTICAL);
        overlayGrid->Add(new wxStaticText(this, wxID_ANY, wxString::Format("Overlay%d", i + 1)), 0,
                         wxALIGN_CENTER_VERTICAL);
    }
    top->Add(overlayGrid, 0, wxALL, 8);

    auto* options = new wxBoxSizer(wxVERTICAL);
    allSame_ = new wxCheckBox(this, kAllSame, "&All overlays with same color");
    dotted_ = new wxCheckBox(this, kDotted, "Dotted graph &grid");
    ticks_ = new wxCheckBox(this, kTicks, "Add axis tick marks");
    subGrid_ = new wxCheckBox(this, kSubGrid, "Add subgrid on magnitude axis");
    topSpin_ = new wxCheckBox(this, kTopSpin, "Top magn. spin moves graph");
    for (wxCheckBox* box : {allSame_, dotted_, ticks_, subGrid_, topSpin_}) {
        options->Add(box, 0, wxBOTTOM, 6);
        box->Bind(wxEVT_CHECKBOX, &CColorDlg::OnCheck, this);
    }
    options->Add(new wxButton(this, kDefault, "&Default"), 0, wxTOP, 6);
    options->AddStretchSpacer();
    options->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxTOP, 12);
    top->Add(options, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, &CColorDlg::OnDefault, this, kDefault);
    // OK needs its own handler to store the model first; Cancel is left to wxDialog's standard
    // handling, which closes without calling Apply.
    Bind(wxEVT_BUTTON, &CColorDlg::OnOK, this, wxID_OK);
    // Must come last, because it writes to the swatches and check boxes, which all have to exist
    // by then.
    ShowModel();
}

// wxCheckBox::SetValue sends no event, so calling this from OnCheck does not lead back into
// OnCheck.
void CColorDlg::ShowModel() {
    for (int i = 0; i < 10; ++i)
        basic_[static_cast<std::size_t>(i)]->SetColor(model_.Basic(i));
    for (int i = 0; i < kOverlayColorCount; ++i)
        overlays_[static_cast<std::size_t>(i)]->SetColor(model_.Overlay(i));
    allSame_->SetValue(model_.AllOverlaysSame());
    dotted_->SetValue(model_.DottedGrid());
    ticks_->SetValue(model_.TickMarks());
    subGrid_->SetValue(model_.SubGrid());
    topSpin_->SetValue(model_.TopSpinMovesGraph());
}

// Returns true when the model took a colour, even if it equals the old one, and false for a locked
// overlay or a cancelled choice. The number is not checked before the model's arrays are read, so
// it must be within 0 .. 24.
bool CColorDlg::ClickSwatch(int swatch) {
    const bool overlay = swatch >= 10;
    // Tested before the picker opens, so the user is not asked for a colour that SetOverlay would
    // refuse.
    if (overlay && model_.AllOverlaysSame())
        return false;
    const ColorRef initial = overlay ? model_.Overlay(swatch - 10) : model_.Basic(swatch);
    ColorRef chosen = initial;
    if (!PickColor || !PickColor(initial, &chosen))
        return false;
    const bool changed = overlay ? model_.SetOverlay(swatch - 10, chosen) : model_.SetBasic(swatch, chosen);
    ShowModel();
    return changed;
}

void CColorDlg::OnCheck(wxCommandEvent& event) {
    const bool on = event.IsChecked();
    switch (event.GetId()) {
    case kAllSame: model_.SetAllOverlaysSame(on); break;
    case kDotted: model_.SetDottedGrid(on); break;
    case kSubGrid: model_.SetSubGrid(on); break;
    case kTicks: model_.SetTickMarks(on); break;
    case kTopSpin: model_.SetTopSpinMovesGraph(on); break;
    default: break;
    }
    // One box can change other controls: the dotted grid and the sub-grid clear each other, and
    // the shared-colour box reloads the overlay swatches. So everything is refreshed, not just the
    // box clicked.
    ShowModel();
}

void CColorDlg::OnDefault(wxCommandEvent&) {
    model_.Default();
    ShowModel();
}

void CColorDlg::OnOK(wxCommandEvent&) {
    model_.Apply();
    EndModal(wxID_OK);
}

// ---------------------------------------------------------------------------------------

CColorListBox::CColorListBox(wxWindow* parent, wxWindowID id, const GraphColors& colors)
    : wxVListBox(parent, id, wxDefaultPosition, wxSize(120, 16 * 8)), colors_(colors) {
    // The list holds a reference to the caller's colours, not a copy, so they must outlive it.
    SetItemCount(kOverlayColorCount);
}

// Replaces the base class's drawing, which would highlight the selected row; here the selection
// shows only as the frame drawn in OnDrawItem.
void CColorListBox::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t) const {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.DrawRectangle(rect);
}

void CColorListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWxColour(colors_.overlay[n])));
    // Drawn 2 pixels in on each side, so a 16-pixel row has a colour bar 12 pixels high, with
    // space between it and the frame.
    dc.DrawRectangle(wxRect(rect).Deflate(2));
    if (IsSelected(n)) {
        dc.SetPen(*wxBLACK_PEN);
        // The frame is drawn over the bar, so its brush must be transparent or it would cover the
        // colour.
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(rect);
    }
}

// An index outside 0 .. 14 becomes 0, so the list opens with an existing row selected.
COvrClrDlg::COvrClrDlg(int index, const GraphColors& colors, wxWindow* parent)
    : wxDialog(parent, kOverlayDialog, "Overlay colors"), index_(index > 14 || index < 0 ? 0 : index) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    list_ = new CColorListBox(this, kOverlayList, colors);
    list_->SetSelection(index_);
    sizer->Add(list_, 1, wxEXPAND | wxALL, 8);
    sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL, 8);
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, &COvrClrDlg::OnOK, this, wxID_OK);
    list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent& e) { OnOK(e); });
}

void COvrClrDlg::OnOK(wxCommandEvent&) {
    // With no row selected GetSelection gives -1, and the earlier index is kept.
    if (list_->GetSelection() >= 0)
        index_ = list_->GetSelection();
    EndModal(wxID_OK);
}
