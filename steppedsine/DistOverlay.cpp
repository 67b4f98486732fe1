// steppedsine/DistOverlay.cpp
#include "steppedsine/DistOverlay.h"

#include "steppedsine/DistVStepView.h"
#include "steppedsine/TarviOverlayList.h"

#include <wx/sizer.h>

DistOverlayListHolder::DistOverlayListHolder(CDistVStepView* view)
    : overlays(GetDistortionTarviData(), GetDistortionOverlays(), [view] {
          if (view)
              view->Redraw();
      }) {}

CDistOverlay::CDistOverlay(wxWindow* parent, CDistVStepView* view)
    : DistOverlayListHolder(view),
      COverlayManagerDlg(parent, kDialogId, "Distortion Overlays", overlays, "File",
                         [this, view]() -> const GraphColors& {
                             colors = OverlayColorsOf(view ? view->ColorSet()
                                                           : (tarvi::GetIsBWBkgColor() ? *tarvi::GetBwGraphColors()
                                                                                       : *tarvi::GetGraphColors()));
                             return colors;
                         },
                         OverlayManagerOptions{.cursorAdds = false, .checkAllButton = false}) {
    GetSizer()->SetSizeHints(this);
}
