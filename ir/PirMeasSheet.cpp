// ir/PirMeasSheet.cpp — the modal measurement sheet.
#include "ir/PirMeasSheet.h"

#include <wx/button.h>
#include <wx/notebook.h>

void CPirMeasPage::ResetResult(float* samples) {
    ResultSamples = samples;
    ResultReady = 0;
    ResultHeader.Level1 = ResultHeader.Level2 = 1e-5f;
    ResultHeader.CursorPos = 0;
    ResultHeader.MarkerPos = -1;
    ResultHeader.ExcitationVariant = 0;
}

void CPirMeasPage::CloseSheetAsOk() {
    wxWindow* sheet = wxGetTopLevelParent(this);
    auto* ok = new wxCommandEvent(wxEVT_BUTTON, wxID_OK);
    ok->SetEventObject(sheet);
    wxQueueEvent(sheet, ok);
}

CPirMeasSheet::CPirMeasSheet(const wxString& caption, wxWindow* parent, int firstPage) : firstPage_(firstPage) {
    Create(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
    CreateButtons(wxOK | wxCANCEL);  // no Apply: a page's result is taken only on OK
    Bind(wxEVT_BUTTON, &CPirMeasSheet::OnCommand, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CPirMeasSheet::OnCancelButton, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CPirMeasSheet::OnClose, this);
    GetBookCtrl()->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &CPirMeasSheet::OnPageChanging, this);
    GetBookCtrl()->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CPirMeasSheet::OnPageChanged, this);
}

CPirMeasSheet::~CPirMeasSheet() = default;

void CPirMeasSheet::AddPage(CPirMeasPage* page, const wxString& title) { GetBookCtrl()->AddPage(page, title); }

CPirMeasPage* CPirMeasSheet::PageAt(int index) const {
    if (index < 0 || index >= int(GetBookCtrl()->GetPageCount())) return nullptr;
    return dynamic_cast<CPirMeasPage*>(GetBookCtrl()->GetPage(size_t(index)));
}

int CPirMeasSheet::ShowModal() {
    LayoutDialog();
    const int count = int(GetBookCtrl()->GetPageCount());
    if (count > 0) {
        const int first = firstPage_ >= 0 && firstPage_ < count ? firstPage_ : 0;
        GetBookCtrl()->ChangeSelection(size_t(first));  // no page events: the page is activated here
        if (CPirMeasPage* page = PageAt(first)) page->OnSetActive();
    }
    shown_ = true;
    return wxPropertySheetDialog::ShowModal();
}

// OK, from the button or posted by a page that closes the sheet after recording: the
// active page is kept for the opener, then the page is left as for any other page
// change; a page that refuses (a measurement is still summing) keeps the sheet open.
void CPirMeasSheet::OnCommand(wxCommandEvent&) {
    ActivePageIndex = GetBookCtrl()->GetSelection();
    ActivePage = PageAt(ActivePageIndex);
    if (ActivePage && !ActivePage->OnKillActive()) return;
    for (size_t i = 0; i < GetBookCtrl()->GetPageCount(); ++i)
        if (CPirMeasPage* page = PageAt(int(i))) page->OnOK();
    EndModal(wxID_OK);
}

void CPirMeasSheet::Cancel() {
    for (size_t i = 0; i < GetBookCtrl()->GetPageCount(); ++i)
        if (CPirMeasPage* page = PageAt(int(i))) page->OnCancel();
    if (IsModal()) EndModal(wxID_CANCEL);
}

void CPirMeasSheet::OnCancelButton(wxCommandEvent&) { Cancel(); }

void CPirMeasSheet::OnClose(wxCloseEvent&) { Cancel(); }

void CPirMeasSheet::OnPageChanging(wxBookCtrlEvent& event) {
    if (!shown_) return;
    CPirMeasPage* page = PageAt(event.GetOldSelection());
    if (page && !page->OnKillActive()) event.Veto();
}

void CPirMeasSheet::OnPageChanged(wxBookCtrlEvent& event) {
    if (!shown_) return;
    if (CPirMeasPage* page = PageAt(event.GetSelection())) page->OnSetActive();
}
