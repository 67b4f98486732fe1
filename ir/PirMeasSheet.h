// ir/PirMeasSheet.h — the modal measurement sheet (one page per excitation, no Apply
// button) and the base of its pages with the result members every opener reads.
#pragma once

#include <wx/bookctrl.h>
#include <wx/panel.h>
#include <wx/propdlg.h>

#include "ir/PirMeasResult.h"

// A page of the measurement sheet. The sheet calls OnSetActive when the page is shown,
// OnKillActive before it is left (also before OK; false keeps the page), OnOK after a
// confirmed OK and OnCancel when the sheet is cancelled.
class CPirMeasPage : public wxPanel, public PirMeasResult {
public:
    CPirMeasPage() = default;
    virtual bool OnSetActive() { return true; }
    virtual bool OnKillActive() { return true; }
    virtual void OnOK() {}
    virtual void OnCancel() {}

protected:
    // Points the result at `samples` with nothing measured yet. The opener copies the
    // header as it is, so the fields no measurement sets start as in a new document.
    void ResetResult(float* samples);
    // After a finished measurement with "Close after recording": closes the sheet as OK,
    // through the same path as its OK button.
    void CloseSheetAsOk();
};

class CPirMeasSheet : public wxPropertySheetDialog {
public:
    // Builds the sheet with OK and Cancel. Pages are created with GetBookCtrl() as
    // their parent and added with AddPage, in the order noise, sweep, MLS, external
    // excitation; `firstPage` is the index shown first.
    CPirMeasSheet(const wxString& caption, wxWindow* parent, int firstPage = 0);
    ~CPirMeasSheet() override;

    void AddPage(CPirMeasPage* page, const wxString& title);

    int ShowModal() override;

    // Written when the sheet is confirmed with OK.
    CPirMeasPage* ActivePage = nullptr;
    int ActivePageIndex = -1;

private:
    CPirMeasPage* PageAt(int index) const;
    void OnCommand(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnPageChanging(wxBookCtrlEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    void Cancel();

    int firstPage_;
    bool shown_ = false;
};
