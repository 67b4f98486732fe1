// steppedsine/TarviView.cpp — the view's window and the frame's title.
#include "steppedsine/TarviView.h"

#include "steppedsine/TarviSettings.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/frame.h>
#include <wx/window.h>

wxIMPLEMENT_DYNAMIC_CLASS(CTarviView, wxView);

namespace {

wxColour ToColour(ColorRef c) { return wxColour(RedOf(c), GreenOf(c), BlueOf(c)); }

}  // namespace

bool CTarviView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags))
        return false;
    wxFrame* frame = dynamic_cast<wxFrame*>(wxTheApp->GetTopWindow());
    if (!frame)
        return false;
    SetFrame(frame);
    canvas_ = new wxWindow(frame, wxID_ANY);
    canvas_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    canvas_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(canvas_);
        OnDraw(&dc);
    });
    frame->SendSizeEvent();
    Activate(true);
    return true;
}

void CTarviView::OnDraw(wxDC* dc) {
    const tarvi::TarviColors& colors = tarvi::GetIsBWBkgColor() ? *tarvi::GetBwGraphColors() : *tarvi::GetGraphColors();
    dc->SetBackground(wxBrush(ToColour(colors.word[tarvi::TarviColors::kGraphBkg])));
    dc->Clear();
}

void CTarviView::OnUpdate(wxView*, wxObject*) {
    if (canvas_)
        canvas_->Refresh(false);
}

void CTarviView::OnChangeFilename() {
    if (wxWindow* frame = GetFrame(); frame && GetDocument())
        frame->SetLabel(GetDocument()->GetUserReadableName() + " - " + wxTheApp->GetAppDisplayName());
}

bool CTarviView::OnClose(bool deleteWindow) {
    if (!wxView::OnClose(deleteWindow))
        return false;
    Activate(false);
    if (deleteWindow && canvas_) {
        canvas_->Destroy();
        canvas_ = nullptr;
    }
    return true;
}
