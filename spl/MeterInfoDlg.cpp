// spl/MeterInfoDlg.cpp — the meters' file-information dialog.
#include "spl/MeterInfoDlg.h"

#include "room/StiFileDialogs.h"
#include "room/StiWindowHelpers.h"
#include "spl/OctaveSplData.h"
#include "spl/OctaveSplExport.h"
#include "spl/SplHistory.h"
#include "spl/SplLogs.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Shows a report above an editable note and writes the note back through a pointer the caller
// owns. The constructor builds the controls and keeps the report unaltered for copying. Ok, which
// the OK button runs before it ends the modal loop, is the one place the note is stored, so the
// string behind userInfo must outlive the dialog.
CMeterInfoDlg::CMeterInfoDlg(wxWindow* parent, const wxString& title, const std::string& report, std::string* userInfo)
    : wxDialog(parent, IDD_METER_INFO, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      reportText_(report),
      userInfo_(userInfo) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The window shows plain line ends; the copy keeps the report's CR LF.
    std::string shown;
    for (char c : report)
        if (c != '\r') shown += c;
    report_ = new wxTextCtrl(this, IDC_METER_INFO_REPORT, wxString::From8BitData(shown.data(), shown.size()),
                             wxDefaultPosition, wxSize(520, 260), wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL);
    report_->SetFont(ReportFont());
    sizer->Add(report_, 1, wxEXPAND | wxALL, 6);
    sizer->Add(new wxStaticText(this, wxID_ANY, "User info:"), 0, wxLEFT | wxRIGHT, 6);
    user_ = new wxTextCtrl(this, IDC_METER_INFO_USER, "", wxDefaultPosition, wxSize(520, 80), wxTE_MULTILINE);
    // ChangeValue leaves the control unmodified, so IsModified in Ok turns true only through a
    // later edit.
    if (userInfo_ && !userInfo_->empty())
        user_->ChangeValue(wxString::From8BitData(userInfo_->data(), userInfo_->size()));
    sizer->Add(user_, 0, wxEXPAND | wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_METER_INFO_COPY, "Copy"), 0, wxRIGHT, 4);
    buttons->Add(NewOkButton(this), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    sizer->Add(buttons, 0, wxALL, 6);
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CopyReport(); }, IDC_METER_INFO_COPY);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        Ok();
        EndModal(wxID_OK);
    }, wxID_OK);
}

bool CMeterInfoDlg::CopyReport() {
    // Selecting everything is only visual: the text handed on is reportText_, not the control's
    // content, which has lost its carriage returns.
    report_->SetSelection(-1, -1);
    report_->ShowPosition(report_->GetInsertionPoint());
    return CopyReportText(reportText_);
}

void CMeterInfoDlg::Ok() {
    // With a null userInfo edits are dropped; an untouched note is not rewritten, so its bytes
    // stay exactly as they were.
    if (userInfo_ && user_->IsModified()) {
        // The buffer may point into the string it came from: keep that string alive.
        const wxString text = user_->GetValue();
        const wxScopedCharBuffer bytes = text.To8BitData();
        *userInfo_ = std::string(bytes.data(), bytes.length());
    }
}

// The report is a snapshot made here, while the note is edited in place, so history must be
// non-null and outlive the dialog.
CSplFileInfo::CSplFileInfo(wxWindow* parent, CSplHistory* history)
    : CMeterInfoDlg(parent, "SPL statistics and user info", SplStatisticsText(*history), &history->userInfo) {}

COctSplInfo::COctSplInfo(wxWindow* parent, COctaveSplData* record)
    : CMeterInfoDlg(parent, "File and User Info", OctaveSplInfoReport(*record), &record->info) {}
