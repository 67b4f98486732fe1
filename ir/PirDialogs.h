// ir/PirDialogs.h — the impulse-response dialogs: analysis parameters, file information,
// amplitude scaling by an expression and the new rate of a resampling.
#pragma once

#include "ir/PirDialogsModel.h"

#include <wx/dialog.h>

#include <string>

class CRtaDoc;
class wxCheckBox;
class wxChoice;
class wxTextCtrl;

// Edits eight fields of the live PirAnalysisSettings; OK writes them, Cancel changes nothing.
class CPirAnalParDlg : public wxDialog {
public:
    enum : int {
        kDialogId = 154,
        ID_FFT_LENGTH = 1074,
        ID_GATE_WARNING = 1091,
        ID_GATE_WINDOW = 1092,
        ID_ETC_WINDOW = 1295,
        ID_SPECTRUM_WINDOW = 1297,
        ID_GATE1 = 1414,
        ID_GATE2 = 1415,
        ID_PRE_DELAY = 1296,
        ID_DEFAULT = 1076,
    };
    explicit CPirAnalParDlg(wxWindow* parent);

    PirAnalParValues Values; // loaded from the live record at construction

private:
    void ShowValues();
    void OnDefault(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    wxChoice* fftLength_ = nullptr;
    wxCheckBox* gateWarning_ = nullptr;
    wxChoice* gateWindow_ = nullptr;
    wxChoice* etcWindow_ = nullptr;
    wxChoice* spectrumWindow_ = nullptr;
    wxTextCtrl* gate1_ = nullptr;
    wxTextCtrl* gate2_ = nullptr;
    wxTextCtrl* preDelay_ = nullptr;
};

// The document's title, rate, length and input, and its note for editing; OK stores a
// changed note and marks the document modified.
class CPirInfo : public wxDialog {
public:
    enum : int { kDialogId = 189, ID_INFO = 1194, ID_NOTE = 1206 };
    CPirInfo(wxWindow* parent, CRtaDoc* document);

private:
    void OnOK(wxCommandEvent& event);

    CRtaDoc* document_;
    wxTextCtrl* note_ = nullptr;
};

// Asks for a scaling factor as a number or an arithmetic expression. After OK the caller
// reads Factor and Gated.
class CScallingDlg : public wxDialog {
public:
    enum : int { kDialogId = 184, ID_EXPRESSION = 1161, ID_GATED = 1626 };
    explicit CScallingDlg(wxWindow* parent);

    float Factor = 1.0f;
    std::string Expression; // the last accepted expression at construction
    int Gated = 0;

private:
    void OnOK(wxCommandEvent& event);

    wxTextCtrl* expression_ = nullptr;
    wxCheckBox* gated_ = nullptr;
};

// Asks for the lower rate of a resampling. After OK the caller reads CurrentRate, NewRate
// and Antialiasing.
class CResampleDlg : public wxDialog {
public:
    enum : int { kDialogId = 294, ID_CURRENT_RATE = 1551, ID_NEW_RATE = 1552, ID_ANTIALIASING = 1553 };
    CResampleDlg(wxWindow* parent, int currentRate);

    unsigned CurrentRate = 0;
    unsigned NewRate = 8000;
    float Antialiasing = 0.9f;

private:
    void OnOK(wxCommandEvent& event);

    wxTextCtrl* newRate_ = nullptr;
    wxTextCtrl* antialiasing_ = nullptr;
};
