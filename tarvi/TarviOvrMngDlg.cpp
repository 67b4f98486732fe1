// tarvi/TarviOvrMngDlg.cpp — the stepped-sine overlay manager.
#include "tarvi/TarviOvrMngDlg.h"

#include "platform/UserMessages.h"
#include "tarvi/TarviDoc.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

namespace tarvi {

namespace {

// The dialog runs the family's overlay manager over the document's overlays and steps in front of
// it for two commands, replace and colour change. TryBefore catches both from button or menu: a
// replace is carried out here, while a colour change goes on to the family's code unless a rule
// refuses it. A refusal arrives as text, and an empty text means go ahead. The colour set is
// looked up at the time of use, so a switch to the black and white set is followed.
const TarviColors& ViewColors() { return GetIsBWBkgColor() ? *GetBwGraphColors() : *GetGraphColors(); }

void Relabel(wxWindow* dialog, int id, const char* label) {
    if (wxWindow* button = dialog->FindWindow(id))
        button->SetLabel(label);
}

}  // namespace

// The callback keeps the plain document pointer, so the document must outlive the dialog.
TarviOverlayListHolder::TarviOverlayListHolder(CTarviDoc* document)
    : overlays(*document, [document] { document->UpdateAllViews(); }) {}

CFrOvrMngDlg::CFrOvrMngDlg(wxWindow* parent, CTarviDoc* document)
    : TarviOverlayListHolder(document),
      COverlayManagerDlg(parent, kDialogId, "Overlay manager", overlays, "Magnitude response",
                         [this]() -> const GraphColors& {
                             // The result is returned by reference and therefore has to live in
                             // the member; a local copy would be gone before the caller read it.
                             colors = OverlayColorsOf(ViewColors());
                             return colors;
                         },
                         OverlayManagerOptions{.cursorAdds = false, .checkAllButton = true}) {
    Relabel(this, IDC_ADD, "&Add overlay");
    Relabel(this, IDC_COLOR, "&Change color");
    GetSizer()->SetSizeHints(this);
}

bool CFrOvrMngDlg::TryBefore(wxEvent& event) {
    const bool command = event.GetEventType() == wxEVT_BUTTON || event.GetEventType() == wxEVT_MENU;
    if (command && event.GetId() == IDC_REPLACE) {
        OnReplaceSelected();
        return true;
    }
    // An allowed change goes on to the family's colour dialog.
    if (command && event.GetId() == IDC_COLOR && ColorChangeRefused())
        return true;
    return COverlayManagerDlg::TryBefore(event);
}

void CFrOvrMngDlg::DeselectRows() {
    for (int i = 0; i < List()->GetItemCount(); ++i)
        List()->SetItemState(i, 0, wxLIST_STATE_SELECTED);
}

void CFrOvrMngDlg::OnReplaceSelected() {
    const std::vector<int> rows = SelectedRows();
    if (const std::string refusal = TarviReplaceRefusal(static_cast<int>(rows.size())); !refusal.empty()) {
        ShowMessage(refusal);
        return;
    }
    // Taking the first row needs a selection that is not empty, which the refusal check above has
    // to ensure.
    const int row = rows[0];
    if (!overlays.Replace(row))
        return;
    // The overlay is now the current record, visible flag and all: the row shows it so,
    // or its check box would say the opposite of the graph.
    List()->SetItemText(row, wxString::FromUTF8(overlays.Name(row)));
    List()->CheckItem(row, overlays.Visible(row));
    DeselectRows();
    overlays.Repaint();
}

bool CFrOvrMngDlg::ColorChangeRefused() {
    const std::string refusal =
        TarviColorRefusal(static_cast<int>(SelectedRows().size()), ViewColors().word[TarviColors::kIndividualOverlays] != 0);
    if (refusal.empty())
        return false;
    ShowMessage(refusal);
    return true;
}

}  // namespace tarvi
