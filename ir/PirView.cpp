// ir/PirView.cpp — view creation inside the main frame and the frame title.
#include "ir/PirView.h"

#include <wx/app.h>
#include <wx/frame.h>

wxIMPLEMENT_DYNAMIC_CLASS(CPirView, wxView);

bool CPirView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags))
        return false;
    auto* frame = wxDynamicCast(wxTheApp->GetTopWindow(), wxFrame);
    if (!frame)
        return false;
    SetFrame(frame);
    canvas_ = new wxWindow(frame, wxID_ANY);
    canvas_->SetBackgroundColour(*wxWHITE);
    frame->SendSizeEvent();
    return true;
}

bool CPirView::OnClose(bool deleteWindow) {
    if (!wxView::OnClose(deleteWindow))
        return false;
    if (deleteWindow && canvas_) {
        canvas_->Destroy();
        canvas_ = nullptr;
    }
    return true;
}

void CPirView::OnDraw(wxDC*) {}

void CPirView::OnChangeFilename() {
    if (wxWindow* frame = GetFrame(); frame && GetDocument())
        frame->SetLabel(GetDocument()->GetUserReadableName() + " - " + wxTheApp->GetAppDisplayName());
}
