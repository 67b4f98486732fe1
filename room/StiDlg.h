// room/StiDlg.h — the "Speech Transmission Index" window (template 146) that STI, STIPA and
// STITEL share: the report, the speech levels and signal-to-noise ratios with the
// corrections, the level meter, the level files and the report's copy and file.
#pragma once

#include "room/StiDialogModel.h"

#include <wx/dialog.h>

#include <functional>
#include <string>

class CRtaDoc;
class wxButton;
class wxCheckBox;
class wxMenu;
class wxTextCtrl;

enum StiDlgId : int {
    IDD_STI = 146,
    IDC_STI_REPORT = 1072,
    IDC_STI_SNR_FIRST = 1630,     // 1630 .. 1636: 125 Hz .. 8 kHz
    IDC_STI_SPEECH_FIRST = 1645,  // 1645 .. 1651
    IDC_STI_APPLY = 1499,
    IDC_STI_RECORD = 1257,
    IDC_STI_FEMALE = 1652,
    IDC_STI_COPY_TEXT = 1148,
    ID_STI_SAVE_REPORT = 37914,
    ID_STI_IMPORT_LEVELS = 37912,
    ID_STI_EXPORT_LEVELS = 37910,
    ID_STI_COPY_TEXT = 37909,
    ID_STI_RECORD_LEVELS = 37911,
    ID_STI_APPLY = 37908,
    ID_STI_COPY_WINDOW = 37736,
    ID_STI_SAVE_WINDOW = 37866,
};

// The window of one method, given its model (calculator and report).
class CStiReportDlg : public wxDialog {
public:
    CStiReportDlg(wxWindow* parent, const CRtaDoc* document, StiMethod method);

    StiDialogModel& Model() { return model_; }
    wxTextCtrl* ReportBox() const { return report_; }
    wxButton* ApplyButton() const { return apply_; }
    wxCheckBox* FemaleCheck() const { return female_; }
    wxTextCtrl* SnrEdit(int band) const { return snr_[band]; }
    wxTextCtrl* SpeechEdit(int band) const { return speech_[band]; }

    // The commands, also called directly by tests.
    void ApplyCorrections();
    void RecordSignalAndNoise();
    void ImportLevels();
    void ExportLevels();
    void SaveReport();
    void CopyText();
    // Cancel and the close box: the fields go back to the level arrays.
    void CloseStoringLevels();

    // How the level meter runs; tests replace it (true: it ended with OK).
    std::function<bool(wxWindow* parent)> RunLevelMeter;

    wxMenu* CreateFileMenu();
    wxMenu* CreateEditMenu();

private:
    // The edits into the model; a text that is no number is refused at its edit and the
    // model keeps its value. False after a refusal.
    bool ReadFields(bool showRefusal);
    void ShowFields();
    void ShowBoxText(const std::string& text);

    const CRtaDoc* document_;
    StiDialogModel model_;
    wxTextCtrl* report_ = nullptr;
    wxTextCtrl* snr_[7] = {};
    wxTextCtrl* speech_[7] = {};
    wxButton* apply_ = nullptr;
    wxCheckBox* female_ = nullptr;
};

class CStiDlg : public CStiReportDlg {
public:
    CStiDlg(wxWindow* parent, const CRtaDoc* document) : CStiReportDlg(parent, document, StiMethod::Sti) {}
};

class CStipaDlg : public CStiReportDlg {
public:
    CStipaDlg(wxWindow* parent, const CRtaDoc* document) : CStiReportDlg(parent, document, StiMethod::Stipa) {}
};

class CSTITELDlg : public CStiReportDlg {
public:
    CSTITELDlg(wxWindow* parent, const CRtaDoc* document) : CStiReportDlg(parent, document, StiMethod::Stitel) {}
};
