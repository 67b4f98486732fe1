// tarvi/TarviOvrMngDlg.h — "Overlay manager": the overlay-manager dialog over the
// document's overlays, in the colours of the set the view draws with.
#pragma once

#include "steppedsine/TarviOverlayList.h"
#include "ui/OverlayManagerDlg.h"

class CTarviDoc;

namespace tarvi {

// Holds the adapter and the colours so that they exist before the dialog that uses them.
struct TarviOverlayListHolder {
    explicit TarviOverlayListHolder(CTarviDoc* document);
    TarviOverlayListAdapter overlays;
    GraphColors colors{};
};

class CFrOvrMngDlg : private TarviOverlayListHolder, public COverlayManagerDlg {
public:
    enum : int { kDialogId = 157 };
    CFrOvrMngDlg(wxWindow* parent, CTarviDoc* document);

protected:
    // Replace and Change color, from their buttons and the right-click menu, are this
    // dialog's before the family's handlers see them.
    bool TryBefore(wxEvent& event) override;

private:
    void OnReplaceSelected();
    // True when the colour change was refused (and said so).
    bool ColorChangeRefused();
    void DeselectRows();
};

}  // namespace tarvi
