// steppedsine/LinearityOverlay.cpp
#include "steppedsine/LinearityOverlay.h"

#include "steppedsine/LinearityView.h"
#include "steppedsine/TarviOverlayList.h"

#include <wx/sizer.h>

LinearityOverlayListHolder::LinearityOverlayListHolder(CLinearityView* view)
    : overlays(GetLinearityTarviData(), GetLinearityOverlays(), [view] {
          if (view)
              view->Redraw();
      }) {}

CLinearityOverlay::CLinearityOverlay(wxWindow* parent, CLinearityView* view)
    : LinearityOverlayListHolder(view),
      COverlayManagerDlg(parent, kDialogId, "Linearity Overlay", overlays, "File",
                         [this, view]() -> const GraphColors& {
                             colors = OverlayColorsOf(view ? view->ColorSet()
                                                           : (tarvi::GetIsBWBkgColor() ? *tarvi::GetBwGraphColors()
                                                                                       : *tarvi::GetGraphColors()));
                             return colors;
                         },
                         OverlayManagerOptions{.cursorAdds = false, .checkAllButton = false}) {
    GetSizer()->SetSizeHints(this);
}
