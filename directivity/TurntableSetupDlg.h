// directivity/TurntableSetupDlg.h — "Rotating Turntable Driver Setup": chooses the driver,
// edits the network addresses, opens the link and tries a move.
#pragma once

#include <string>

#include <wx/dialog.h>

#include "directivity/TurntableControl.h"

class wxCheckBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

class CDlgTurntableSetup : public wxDialog {
public:
    enum : int {
        kDialogId = 377,
        ID_EXTERNAL_DRIVER = 1612,
        ID_INTERNAL_DRIVER = 1613,
        ID_DRIVER_PATH = 1584,
        ID_BROWSE = 1499,
        ID_TURNTABLE_ADDRESS = 1614,
        ID_PC_ADDRESS = 1615,
        ID_PORT = 1616,
        ID_USE_ACCELERATION = 1618,
        ID_INIT_NETWORK = 1257,
        ID_SET_ZERO = 1596,
        ID_ROTATE = 1619,
        ID_TEST_ANGLE = 1620,
    };

    // The test buttons use `link`; the process-wide link unless a test gives its own.
    explicit CDlgTurntableSetup(wxWindow* parent, CEt250Link& link = GetEt250Link());

    // Working copies, from the settings at construction.
    std::string TurntableAddress;
    std::string PcAddress;
    std::string DriverPath;
    std::string DriverFolder;
    int Port = 6665;
    int TestAngle = 0;
    bool UseAcceleration = false;
    int DriverType = kTurntableOutsideDriver;

    // Takes a chosen driver program as the browse dialog does after OK; false (and a
    // message) when it is no program that can be started.
    bool TakeDriverProgram(const std::string& path);

private:
    void ShowValues();
    // Reads the controls into the working copies; false after refusing an edit.
    bool ReadControls();
    TurntableDriver Driver() const { return {DriverType, DriverPath, DriverFolder}; }

    void OnBrowseDriver(wxCommandEvent& event);
    void OnInitNetwork(wxCommandEvent& event);
    void OnSetZero(wxCommandEvent& event);
    void OnRotateToAngle(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    CEt250Link& link_;
    wxRadioButton* external_ = nullptr;
    wxRadioButton* internal_ = nullptr;
    wxStaticText* path_ = nullptr;
    wxTextCtrl* turntableAddress_ = nullptr;
    wxTextCtrl* pcAddress_ = nullptr;
    wxTextCtrl* port_ = nullptr;
    wxCheckBox* acceleration_ = nullptr;
    wxTextCtrl* testAngle_ = nullptr;
};

// Runs the dialog modally over `parent`.
void RunTurntableSetup(wxWindow* parent);
