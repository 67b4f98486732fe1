// tarvi/TarviOverlayCommands.cpp — the overlay manager and impedance overlay commands.
#include "tarvi/TarviOverlayCommands.h"

#include "tarvi/TarviDoc.h"
#include "steppedsine/TarviImpedanceOverlays.h"
#include "tarvi/TarviOvrMngDlg.h"
#include "steppedsine/TarviSettings.h"

#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/menu.h>

namespace tarvi {

namespace {

// Adds the overlay manager and impedance overlay items to a menu and binds their handlers to the
// frame. The handlers keep no state of their own: they look up the current document and plot type
// when an event arrives. Loading or deleting impedance overlays is followed by a redraw of the
// document's views.
constexpr int kPhasePlot = 1;

int PlotType() { return GetTarviGraphSettings()->plotViewType; }

// Null without a current document or with one of another class, which the callers test for.
CTarviDoc* CurrentDocument(wxDocParentFrame* frame) {
    return wxDynamicCast(frame->GetDocumentManager()->GetCurrentDocument(), CTarviDoc);
}

}  // namespace

void AppendOverlayManagerItems(wxMenu* overlay) {
    overlay->AppendSeparator();
    overlay->Append(ID_MANAGE_OVERLAYS, "&Manage overlays\tCtrl+M");
    overlay->AppendSeparator();
    overlay->Append(ID_LOAD_IMPEDANCE_OVERLAY, "Load &impedance overlay");
    overlay->Append(ID_DELETE_IMPEDANCE_OVERLAY, "Delete im&pedance overlay");
}

void BindOverlayManagerCommands(wxDocParentFrame* frame) {
    // The lambdas hold the plain frame pointer; they are bound to that same frame, so they go when
    // it does.
    frame->Bind(wxEVT_MENU, [frame](wxCommandEvent&) {
        if (CTarviDoc* document = CurrentDocument(frame)) {
            CFrOvrMngDlg dialog(frame, document);
            dialog.ShowModal();
        }
    }, ID_MANAGE_OVERLAYS);
    frame->Bind(wxEVT_UPDATE_UI, [frame](wxUpdateUIEvent& event) {
        event.Enable(MeasurementRunning == 0 && PlotType() != kPhasePlot && CurrentDocument(frame));
    }, ID_MANAGE_OVERLAYS);

    frame->Bind(wxEVT_MENU, [frame](wxCommandEvent&) {
        wxFileDialog dialog(frame, wxFileSelectorPromptStr, wxEmptyString, wxEmptyString,
                            "Impedance files (*.zcv;*.zma)|*.zcv;*.zma", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() != wxID_OK)
            return;
        if (LoadTarviImpedanceOverlay(std::string(dialog.GetPath().fn_str()), PlotType()))
            if (CTarviDoc* document = CurrentDocument(frame))
                document->UpdateAllViews();
    }, ID_LOAD_IMPEDANCE_OVERLAY);
    frame->Bind(wxEVT_MENU, [frame](wxCommandEvent&) {
        DeleteTarviImpedanceOverlays();
        if (CTarviDoc* document = CurrentDocument(frame))
            document->UpdateAllViews();
    }, ID_DELETE_IMPEDANCE_OVERLAY);
    // Bind takes a first and a last id here, so ID_LOAD_IMPEDANCE_OVERLAY must not be greater than
    // ID_DELETE_IMPEDANCE_OVERLAY, and an id between them would fall under this handler too.
    frame->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) {
        event.Enable(MeasurementRunning == 0 && PlotType() == kTarviMagnitudePlot);
    }, ID_LOAD_IMPEDANCE_OVERLAY, ID_DELETE_IMPEDANCE_OVERLAY);
}

}  // namespace tarvi
