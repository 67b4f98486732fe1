// dunx/DunxColorDlg.cpp — the colour swatches and the grid choice over DunxColorSetup.
#include "dunx/DunxColorDlg.h"

#include "ui/ColorDialogs.h"
#include "ui/DialogHelpers.h"
#include "ui/GraphDrawing.h"

#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace dunx {

namespace {

// Solid colours only: the graphs draw with opaque pens.
bool ChooseSystemColor(wxWindow* parent, ColorRef initial, ColorRef* chosen) {
    // Cancel returns before the assignment, so the caller's colour stays as it was.
    wxColourData data;
    data.SetColour(ToWxColour(initial));
    wxColourDialog dialog(parent, &data);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    *chosen = FromWxColour(dialog.GetColourData().GetColour());
    return true;
}

}  // namespace

// The loop index ties everything together: entry i of ColorSwatches(), swatch i of setup_ and box
// i of swatches_ are the same colour, so boxes must be pushed in table order.
CColorDlg::CColorDlg(wxWindow* parent, bool bw) : wxDialog(parent, IDD, "Color Setup"), setup_(bw) {
    PickColor = [this](ColorRef initial, ColorRef* chosen) { return ChooseSystemColor(this, initial, chosen); };
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    for (int i = 0; i < kColorSwatchCount; ++i) {
        const ColorSwatch& swatch = ColorSwatches()[std::size_t(i)];
        auto* box = new CColorBox(this, swatch.controlId, setup_.Swatch(i));
        // The index is captured by value because the loop variable is gone by the time a click
        // arrives.
        box->Bind(wxEVT_LEFT_DOWN, [this, i](wxMouseEvent&) { ClickSwatch(i); });
        swatches_.push_back(box);
        grid->Add(box, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxStaticText(this, wxID_ANY, swatch.label), 0, wxALIGN_CENTER_VERTICAL);
    }
    dotted_ = new wxCheckBox(this, IDC_DOTTED_GRID, "Use dotted graph grid");
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(grid, 0, wxBOTTOM, 10);
    body->Add(dotted_);
    LayOutAboveDefaultRow(this, body, IDC_DEFAULT_COLORS, "Default");
    // The boxes already have their colours, but the check box gets its first value here.
    ShowSetup();
    Bind(wxEVT_BUTTON, &CColorDlg::OnDefault, this, IDC_DEFAULT_COLORS);
    Bind(wxEVT_BUTTON, &CColorDlg::OnOK, this, wxID_OK);
}

void CColorDlg::ShowSetup() {
    for (int i = 0; i < kColorSwatchCount; ++i)
        swatches_[std::size_t(i)]->SetColor(setup_.Swatch(i));
    dotted_->SetValue(setup_.DottedGrid());
}

bool CColorDlg::ClickSwatch(int index) {
    ColorRef chosen = setup_.Swatch(index);
    // `chosen` goes in as the present colour and comes back as the new one; on false neither
    // setup_ nor the box has been touched.
    if (!PickColor || !PickColor(chosen, &chosen))
        return false;
    setup_.SetSwatch(index, chosen);
    swatches_[std::size_t(index)]->SetColor(chosen);
    return true;
}

void CColorDlg::OnDefault(wxCommandEvent&) {
    setup_.Default();
    // Default changes setup_ alone, so all the controls are read from it again.
    ShowSetup();
}

void CColorDlg::OnOK(wxCommandEvent&) {
    // Ticking the box does not reach setup_ by itself. It is read here, and before Apply, or the
    // grid choice would be left out of what is applied.
    setup_.SetDottedGrid(dotted_->GetValue());
    setup_.Apply();
    EndModal(wxID_OK);
}

}  // namespace dunx
