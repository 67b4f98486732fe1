// ui/ColorDialogs.h — the graph colour and grid dialog with its swatches, and the small
// dialog that picks one of the overlay colours.
#pragma once

#include "core/GraphColors.h"
#include "ui/ColorDialogModel.h"

#include <wx/dialog.h>
#include <wx/vlbox.h>
#include <wx/window.h>

#include <functional>
#include <vector>

class wxCheckBox;

// A swatch: its client area filled with one colour.
class CColorBox : public wxWindow {
public:
    CColorBox(wxWindow* parent, wxWindowID id, ColorRef color, const wxSize& size = wxSize(40, 18));
    ColorRef GetColor() const { return color_; }
    void SetColor(ColorRef color);

private:
    void OnPaint(wxPaintEvent& event);
    ColorRef color_;
};

// "Graph Colors and Grid Setup": edits the normal or the black-and-white set and the grid
// options; nothing is stored before OK.
class CColorDlg : public wxDialog {
public:
    CColorDlg(bool bw, wxWindow* parent);

    ColorDialogModel& Model() { return model_; }
    // Stands in for the system colour dialog (tests answer it); returns false on Cancel.
    std::function<bool(ColorRef initial, ColorRef* chosen)> PickColor;

    // What a click on a swatch does: basic swatches 0..9, overlays 10..24.
    bool ClickSwatch(int swatch);
    void ShowModel();

private:
    void OnCheck(wxCommandEvent& event);
    void OnDefault(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    ColorDialogModel model_;
    std::vector<CColorBox*> basic_;
    std::vector<CColorBox*> overlays_;
    wxCheckBox* allSame_ = nullptr;
    wxCheckBox* dotted_ = nullptr;
    wxCheckBox* ticks_ = nullptr;
    wxCheckBox* subGrid_ = nullptr;
    wxCheckBox* topSpin_ = nullptr;
};

// The overlay colours as a list, 16 pixels an item; the selected one has a black frame.
class CColorListBox : public wxVListBox {
public:
    CColorListBox(wxWindow* parent, wxWindowID id, const GraphColors& colors);

private:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t) const override { return 16; }
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;
    const GraphColors& colors_;
};

// "Overlay colors": picks one of the 15 overlay colours.
class COvrClrDlg : public wxDialog {
public:
    COvrClrDlg(int index, const GraphColors& colors, wxWindow* parent);
    int Index() const { return index_; }
    CColorListBox* List() { return list_; }

private:
    void OnOK(wxCommandEvent& event);
    int index_;
    CColorListBox* list_;
};
