// room/RastiDlg.h — the "RASTI" window (template 147): the rapid speech transmission index
// report of the document's response, with the signal-to-noise correction of its two bands.
#pragma once

#include "room/RastiDialogModel.h"

#include <wx/dialog.h>

class CRtaDoc;
class wxTextCtrl;

enum RastiDlgId : int {
    IDD_RASTI = 147,
    IDC_RASTI_REPORT = 1073,
    IDC_RASTI_SNR_500 = 1632,
    IDC_RASTI_SNR_2K = 1634,
    IDC_RASTI_APPLY = 1499,
    IDC_RASTI_COPY_TEXT = 1148,
    ID_RASTI_COPY_WINDOW = 37736,
    ID_RASTI_SAVE_WINDOW = 37866,
};

class CRastiDlg : public wxDialog {
public:
    CRastiDlg(wxWindow* parent, const CRtaDoc* document);

    RastiDialogModel& Model() { return model_; }
    wxTextCtrl* ReportBox() const { return report_; }
    wxTextCtrl* Snr500Edit() const { return snr500_; }
    wxTextCtrl* Snr2kEdit() const { return snr2k_; }

    void ApplySnr();
    void CopyText();
    // Cancel and the close box: the fields go back to RastiSnr.
    void CloseStoringLevels();

private:
    bool ReadFields(bool showRefusal);
    void ShowFields();

    RastiDialogModel model_;
    wxTextCtrl* report_ = nullptr;
    wxTextCtrl* snr500_ = nullptr;
    wxTextCtrl* snr2k_ = nullptr;
};
