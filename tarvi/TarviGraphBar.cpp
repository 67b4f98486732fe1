// tarvi/TarviGraphBar.cpp — the graph bar's controls.
#include "tarvi/TarviGraphBar.h"

#include "tarvi/TarviView.h"
#include "ui/BarCommands.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

namespace tarvi {

CGraphBar::CGraphBar(wxWindow* parent) : wxPanel(parent, IDD) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto spin = [&](const char* label, int id) {
        column->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 6);
        auto* button = new wxSpinButton(this, id, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        button->SetRange(-1000, 1000);
        column->Add(button, 0, wxALIGN_CENTER_HORIZONTAL);
    };
    // The buttons' command numbers lie above what a window id may be: each carries its
    // command to the frame as a menu command, which the view handles.
    auto button = [&](const char* label, int command) {
        auto* b = new wxButton(this, wxID_ANY, label, wxDefaultPosition, wxSize(44, -1));
        SetBarButtonCommand(b, command);
        column->Add(b, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 4);
    };
    spin("Top", ID_SPIN_TOP);
    spin("Range", ID_SPIN_RANGE);
    button("Fit", ID_FIT_GRAPH_TOP);
    spin("FrHigh", ID_SPIN_FR_HIGH);
    spin("FrLow", ID_SPIN_FR_LOW);
    button("Set", ID_GRAPH_SETUP);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(column, 0, wxALL, 3);
    SetSizerAndFit(outer);
}

}  // namespace tarvi
