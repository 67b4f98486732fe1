// tests/support/CountingView.h — a document view for tests: it draws nothing and records what
// reaches it.
#pragma once

#include <wx/docview.h>

// Counts its updates and keeps the name the document last showed it.
class CountingView : public wxView {
public:
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView*, wxObject*) override { ++updates; }
    void OnChangeFilename() override { shownName = GetDocument()->GetUserReadableName(); }

    int updates = 0;
    wxString shownName;

private:
    wxDECLARE_DYNAMIC_CLASS(CountingView);
};
