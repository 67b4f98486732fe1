// ir/PirView.cpp — view creation inside the main frame and the frame title.
#include "ir/PirView.h"

#include "core/MainFrame.h"

#include <wx/app.h>
#include <wx/frame.h>

wxIMPLEMENT_DYNAMIC_CLASS(CPirView, wxView);

bool CPirView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags))
        return false;
    CMainFrame* frame = CMainFrame::Get();
    if (!frame)
        return false;
    SetFrame(frame);
    canvas_ = new wxWindow(frame, wxID_ANY);
    canvas_->SetBackgroundColour(*wxWHITE);
    frame->AttachViewWindow(this, canvas_);
    return true;
}

CPirView::~CPirView() {
    if (CMainFrame* frame = CMainFrame::Get())
        frame->DetachViewWindow(this);
    if (canvas_)
        canvas_->Destroy();
}

bool CPirView::OnClose(bool deleteWindow) {
    return wxView::OnClose(deleteWindow);
}

void CPirView::OnDraw(wxDC*) {}

void CPirView::OnChangeFilename() {
    if (wxWindow* frame = GetFrame(); frame && GetDocument())
        frame->SetLabel(GetDocument()->GetUserReadableName() + " - " + wxTheApp->GetAppDisplayName());
}
