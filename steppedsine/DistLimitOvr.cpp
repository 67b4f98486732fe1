// steppedsine/DistLimitOvr.cpp
#include "steppedsine/DistLimitOvr.h"

#include "steppedsine/DistLimitView.h"
#include "steppedsine/TarviOverlayList.h"

#include <wx/sizer.h>

DistLimitOverlayListHolder::DistLimitOverlayListHolder(CDistLimitView* view)
    : overlays(GetSplDistLimitData(), GetSplDistLimitOverlays(), [view] {
          if (view)
              view->Redraw();
      }) {}

CDistLimitOvr::CDistLimitOvr(wxWindow* parent, CDistLimitView* view)
    : DistLimitOverlayListHolder(view),
      COverlayManagerDlg(parent, kDialogId, "Distortion Limit Overlay", overlays, "File",
                         [this, view]() -> const GraphColors& {
                             colors = OverlayColorsOf(view ? view->ColorSet()
                                                           : (tarvi::GetIsBWBkgColor() ? *tarvi::GetBwGraphColors()
                                                                                       : *tarvi::GetGraphColors()));
                             return colors;
                         },
                         OverlayManagerOptions{.cursorAdds = false, .checkAllButton = false}) {
    GetSizer()->SetSizeHints(this);
}
