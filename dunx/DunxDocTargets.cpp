// dunx/DunxDocTargets.cpp — "Set as target curve" and "Load target curve": a target from
// the measured curve or from a file, with the offset and phase choice of the Target Offset
// dialog.
#include "dunx/DlgTargetOffset.h"
#include "dunx/DunxDoc.h"
#include "impedance/TargetFiles.h"

#include <wx/app.h>
#include <wx/filedlg.h>

using namespace dunx;

void CDunxDoc::OnTargetSet(wxCommandEvent&) {
    CDlgTargetOffset dialog(wxTheApp->GetTopWindow());
    if (dialog.ShowModal() != wxID_OK)
        return;
    AddTargetFromMeasured(dialog.Offset, dialog.SavePhase);
    UpdateAllViews();
}

void CDunxDoc::OnTargetLoad(wxCommandEvent&) {
    wxFileDialog dialog(wxTheApp->GetTopWindow(), wxFileSelectorPromptStr, wxEmptyString, wxEmptyString,
                        "Impedance files (*.zcv;*.zma)|*.zcv;*.zma", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        LoadTarget(dialog.GetPath());
}

void CDunxDoc::LoadTarget(const wxString& path) {
    std::vector<float> frequencies, magnitudes, phases;
    if (!ReadTargetPoints(std::string(path.fn_str()), frequencies, magnitudes, phases))
        return;
    // A cancelled offset still makes the target, without offset and phases.
    CDlgTargetOffset offset(wxTheApp->GetTopWindow());
    const bool chosen = offset.ShowModal() == wxID_OK;
    AddTarget(frequencies, magnitudes, phases, chosen ? offset.Offset : 0.0f, chosen && offset.SavePhase);
    UpdateAllViews();
}
