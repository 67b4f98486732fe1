// impedance/DunxView.h — Dunx's view: the measured impedance with its overlay and targets,
// magnitude on a logarithmic frequency axis and, when chosen, the phase.
#pragma once

#include <wx/docview.h>

class CImpedanceCanvas;

class CDunxView : public wxView {
public:
    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    bool OnClose(bool deleteWindow = true) override;
    // The frame reads "<document> - Dunx".
    void OnChangeFilename() override;

private:
    CImpedanceCanvas* canvas_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CDunxView);
};
