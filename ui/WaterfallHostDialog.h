// ui/WaterfallHostDialog.h — the dialog of a decay view: the waterfall graph with its mode
// and palette choices, colour and grid checks, the dB range spin, and the "&Edit" menu
// (copy, black-and-white background, thick grid). Every choice is written to the view's
// settings record at once; the range spin changes the view only.
#pragma once

#include "ui/GraphHostDialog.h"
#include "ui/WaterfallWindow.h"

#include <string>
#include <vector>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

// Control ids the decay dialogs share.
enum WaterfallDlgId : int {
    IDC_WF_RANGE_EDIT = 1043,
    IDC_WF_COPY = 1148,
    IDC_WF_BW = 1218,
    IDC_WF_PALETTE = 1294,
    IDC_WF_RANGE_SPIN = 1312,
    IDC_WF_MODE = 1330,
    IDC_WF_COLORED = 1357,
    IDC_WF_STEPPED = 1362,
    IDC_WF_SONOGRAM_GRID = 1411,
    IDC_WF_THICK_GRID = 1629,
    IDC_WF_EDIT_MENU = 30401, // the button that opens the "&Edit" menu
};

// The view's fields of its settings record, and the texts of its mode combo.
struct WaterfallDialogSettings {
    int* drawMode = nullptr;
    int* palette = nullptr;
    int* contoured = nullptr;
    int* colored = nullptr;
    int* sonogramGrid = nullptr;
    int* thickGrid = nullptr;
    int* thickLines = nullptr;
    std::vector<std::string> modes;
    // The view's mode (WaterfallMode) for an entry of the mode combo.
    std::vector<int> viewModes;
};

class CWaterfallHostDialog : public CGraphHostDialog {
public:
    CWaterfallHostDialog(wxWindow* parent, int dialogId, const wxString& title, int graphId,
                         WaterfallDialogSettings settings);

    bool OnInitDialog() override;
    wxMenu* CreateGraphMenu() override;

    CWaterfallWindow* View() const { return view_; }
    bool ViewAttached() const { return attached_; }
    wxChoice* ModeChoice() const { return mode_; }
    wxChoice* PaletteChoice() const { return palette_; }
    wxTextCtrl* RangeEdit() const { return rangeEdit_; }
    // The range spin's arrows (direction +1 up, -1 down).
    void StepRange(int direction);

protected:
    // The derived dialog constructs its view (parent: this) and hands it over here.
    void SetView(CWaterfallWindow* view);
    // The message when the view cannot take the graph's place.
    virtual std::string AttachFailureText() const = 0;
    // Computes the view's table once, before the palette is built.
    virtual void ComputeView() = 0;
    // The caption with the document title.
    virtual wxString Caption() const = 0;
    // The range the view starts with.
    virtual float InitialRange() const = 0;

    void OnThickGrid(wxCommandEvent& event) override;

private:
    void OnMode(wxCommandEvent& event);
    void OnPalette(wxCommandEvent& event);
    void OnCheck(wxCommandEvent& event);
    void ShowRange();

    WaterfallDialogSettings settings_;
    int graphId_;
    CWaterfallWindow* view_ = nullptr;
    bool attached_ = false;
    wxChoice* mode_ = nullptr;
    wxChoice* palette_ = nullptr;
    wxCheckBox* colored_ = nullptr;
    wxCheckBox* stepped_ = nullptr;
    wxCheckBox* sonogramGrid_ = nullptr;
    wxCheckBox* thickGrid_ = nullptr;
    wxTextCtrl* rangeEdit_ = nullptr;
};
