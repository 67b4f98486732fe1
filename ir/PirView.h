// ir/PirView.h — the impulse-response view: the document's record in the main frame.
#pragma once

#include <wx/docview.h>

class CPirView : public wxView {
public:
    CPirView() = default;
    ~CPirView() override;

    bool OnCreate(wxDocument* doc, long flags) override;
    bool OnClose(bool deleteWindow) override;
    void OnDraw(wxDC* dc) override;
    void OnChangeFilename() override;

private:
    wxWindow* canvas_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CPirView);
};
