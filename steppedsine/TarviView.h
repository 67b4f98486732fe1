// steppedsine/TarviView.h — Tarvi's view: holds the frame's client window for the document
// and names the frame after it. The graph of the record is drawn by the graph view, which
// comes with the view's own commands; until then the window shows the graph background.
#pragma once

#include <wx/docview.h>

class CTarviView : public wxView {
public:
    CTarviView() = default;

    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    bool OnClose(bool deleteWindow = true) override;
    // The frame reads "<document> - Tarvi".
    void OnChangeFilename() override;

    wxWindow* Canvas() const { return canvas_; }

private:
    wxWindow* canvas_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CTarviView);
};
