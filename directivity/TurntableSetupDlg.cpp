// directivity/TurntableSetupDlg.cpp — the controls of the turntable setup and their buttons.
#include "directivity/TurntableSetupDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "audio/SetupDlgControls.h"
#include "core/MeterSettingsRecords.h"
#include "platform/UserMessages.h"
#include "ui/EditChecks.h"
#include "ui/GraphImage.h"

namespace {

// The lambda captures nothing, so SetTurntableZero and MoveTurntableTo may hold or copy the runner
// without tying it to the dialog's lifetime.
TurntableProgramRunner ModalProgramRunner() {
    return [](const std::vector<std::string>& arguments, const std::string& folder) {
        return RunProgramAndWaitModal(arguments, folder, false);
    };
}

// Network failures are shown; the outside driver's result is not, as the series reports it.
void ShowNetworkFailure(int driverType, int code) {
    if (driverType == kTurntableNetworkDriver && code != kEt250Ok)
        ShowMessage(TurntableFailureText(code));
}

} // namespace

// Copies the stored settings into the members, builds the controls and fills them. Edits go back
// to the settings only in OnOK, so Cancel leaves them as they were, though a connection opened or
// a move made meanwhile is not undone. The link is held by reference and must outlive the dialog.
CDlgTurntableSetup::CDlgTurntableSetup(wxWindow* parent, CEt250Link& link)
    : wxDialog(parent, kDialogId, "Rotating Turntable Driver Setup"), link_(link) {
    const TurntableSettings* settings = GetTurntableSettings();
    TurntableAddress = settings->TurntableAddress;
    PcAddress = settings->ComputerAddress;
    DriverPath = settings->DriverProgramPath;
    Port = settings->Port;
    UseAcceleration = settings->UseAcceleration != 0;
    // Any stored value other than the network driver falls back to the outside driver, so
    // ShowValues sets exactly one of the two radio buttons.
    DriverType = settings->DriverType == kTurntableNetworkDriver ? kTurntableNetworkDriver : kTurntableOutsideDriver;
    // A stored path that names no file is not shown.
    DriverFolder = DriverFolderOf(DriverPath);
    // The working copy itself is emptied, not just the label: OK then stores an empty path unless
    // another program has been chosen.
    if (DriverFolder.empty())
        DriverPath.clear();

    auto* top = new wxBoxSizer(wxVERTICAL);
    // wxRB_GROUP opens the group that internal_, created later without the style, joins; selecting
    // one button thereby clears the other.
    external_ = new wxRadioButton(this, ID_EXTERNAL_DRIVER, "External (DIY) *.exe file driver", wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP);
    top->Add(external_, 0, wxALL, 4);
    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    // The label keeps its fixed size when a long path is set, and the cut in the middle leaves
    // both the start of the path and the file name readable.
    path_ = new wxStaticText(this, ID_DRIVER_PATH, "", wxDefaultPosition, wxSize(360, -1),
                             wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
    pathRow->Add(path_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    pathRow->Add(new wxButton(this, ID_BROWSE, "<<  Browse file"));
    top->Add(pathRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);

    internal_ = new wxRadioButton(this, ID_INTERNAL_DRIVER, "Internal driver for the Outline turntable ET 250 - 3D");
    top->Add(internal_, 0, wxALL, 4);
    auto* grid = setupdlg::Grid();
    turntableAddress_ = new wxTextCtrl(this, ID_TURNTABLE_ADDRESS);
    setupdlg::Row(this, grid, "ET 250 network address", turntableAddress_);
    pcAddress_ = new wxTextCtrl(this, ID_PC_ADDRESS);
    setupdlg::Row(this, grid, "PC network address", pcAddress_);
    port_ = new wxTextCtrl(this, ID_PORT);
    setupdlg::Row(this, grid, "Port number", port_);
    top->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    acceleration_ = new wxCheckBox(this, ID_USE_ACCELERATION, "Use acceleration");
    top->Add(acceleration_, 0, wxALL, 8);
    top->Add(new wxButton(this, ID_INIT_NETWORK, "Init ET250 network connection"), 0, wxEXPAND | wxALL, 4);
    top->Add(new wxButton(this, ID_SET_ZERO, "Set current position as zero degree position"), 0, wxEXPAND | wxALL, 4);
    auto* rotateRow = new wxBoxSizer(wxHORIZONTAL);
    rotateRow->Add(new wxButton(this, ID_ROTATE, "Rotate to angle"), 0, wxRIGHT, 6);
    testAngle_ = new wxTextCtrl(this, ID_TEST_ANGLE, "", wxDefaultPosition, wxSize(70, -1));
    rotateRow->Add(testAngle_, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(rotateRow, 0, wxALL, 4);
    top->Add(setupdlg::OkCancel(this), 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(top);
    CentreOnParent();
    // ShowValues writes through every control pointer, so it can run only once all the controls
    // exist.
    ShowValues();

    Bind(wxEVT_BUTTON, &CDlgTurntableSetup::OnBrowseDriver, this, ID_BROWSE);
    Bind(wxEVT_BUTTON, &CDlgTurntableSetup::OnInitNetwork, this, ID_INIT_NETWORK);
    Bind(wxEVT_BUTTON, &CDlgTurntableSetup::OnSetZero, this, ID_SET_ZERO);
    Bind(wxEVT_BUTTON, &CDlgTurntableSetup::OnRotateToAngle, this, ID_ROTATE);
    // This handler does not skip the event, so wxDialog's own OK handling does not run and the
    // dialog stays open after a refused edit.
    Bind(wxEVT_BUTTON, &CDlgTurntableSetup::OnOK, this, wxID_OK);
}

void CDlgTurntableSetup::ShowValues() {
    external_->SetValue(DriverType == kTurntableOutsideDriver);
    internal_->SetValue(DriverType == kTurntableNetworkDriver);
    path_->SetLabel(wxString::FromUTF8(DriverPath));
    // ChangeValue, unlike SetValue, sends no text event, so filling the fields does not look like
    // typing.
    turntableAddress_->ChangeValue(wxString::FromUTF8(TurntableAddress));
    pcAddress_->ChangeValue(wxString::FromUTF8(PcAddress));
    port_->ChangeValue(wxString::Format("%d", Port));
    acceleration_->SetValue(UseAcceleration);
    testAngle_->ChangeValue(wxString::Format("%d", TestAngle));
}

// Every button handler except OnBrowseDriver and the default Cancel starts here, so a test angle
// of 400 holds back OK too. Both numbers are checked before the other controls are read: on a
// refusal the addresses, the acceleration flag and the driver type keep their previous values.
bool CDlgTurntableSetup::ReadControls() {
    std::string message;
    if (!ReadIntegerEdit(setupdlg::Text(port_), 0, 65535, &Port, &message)) {
        RefuseEdit(port_, message);
        return false;
    }
    if (!ReadIntegerEdit(setupdlg::Text(testAngle_), -360, 360, &TestAngle, &message)) {
        RefuseEdit(testAngle_, message);
        return false;
    }
    // The addresses are taken as typed, with no check of their form at this point.
    TurntableAddress = setupdlg::Text(turntableAddress_);
    PcAddress = setupdlg::Text(pcAddress_);
    UseAcceleration = acceleration_->GetValue();
    DriverType = internal_->GetValue() ? kTurntableNetworkDriver : kTurntableOutsideDriver;
    return true;
}

// A refused file leaves the path, the folder and the label as they were. On success all three
// change together, so Driver() never pairs a new program with the folder of the old one.
bool CDlgTurntableSetup::TakeDriverProgram(const std::string& path) {
    if (!IsExecutableFile(path)) {
        ShowMessage("The chosen file is not a program that can be started.");
        return false;
    }
    DriverPath = path;
    DriverFolder = DriverFolderOf(path);
    path_->SetLabel(wxString::FromUTF8(DriverPath));
    return true;
}

// Linux programs rarely end in .exe, so every file can be chosen; it must be executable.
void CDlgTurntableSetup::OnBrowseDriver(wxCommandEvent&) {
    wxFileDialog dialog(this, "Open", wxString::FromUTF8(DriverFolder), "*.EXE",
                        "Turntable driver exe file(*.exe)|*.exe;*.EXE|All files (*)|*",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        TakeDriverProgram(dialog.GetPath().utf8_string());
}

void CDlgTurntableSetup::OnInitNetwork(wxCommandEvent&) {
    if (!ReadControls())
        return;
    // The values just read are used, so a connection can be tried before OK stores them, whichever
    // driver is selected.
    const int code = link_.Open(PcAddress, TurntableAddress, Port);
    if (code != kEt250Ok)
        ShowMessage(Et250OpenErrorText(code));
}

void CDlgTurntableSetup::OnSetZero(wxCommandEvent&) {
    if (!ReadControls())
        return;
    // ReadControls has to come first, because Driver() is built from the working copies and would
    // otherwise miss a radio button changed since the last read.
    ShowNetworkFailure(DriverType, SetTurntableZero(Driver(), link_, ModalProgramRunner()));
}

void CDlgTurntableSetup::OnRotateToAngle(wxCommandEvent&) {
    if (!ReadControls())
        return;
    ShowNetworkFailure(DriverType, MoveTurntableTo(Driver(), TestAngle, link_, ModalProgramRunner()));
}

void CDlgTurntableSetup::OnOK(wxCommandEvent&) {
    if (!ReadControls())
        return;
    // Reached only when both numbers passed their checks. DriverFolder and TestAngle are not
    // stored: the constructor derives the folder from the path again, and the angle starts at 0
    // each time.
    TurntableSettings* settings = GetTurntableSettings();
    settings->DriverType = DriverType;
    settings->TurntableAddress = TurntableAddress;
    settings->ComputerAddress = PcAddress;
    settings->Port = Port;
    settings->UseAcceleration = UseAcceleration ? 1 : 0;
    settings->DriverProgramPath = DriverPath;
    EndModal(wxID_OK);
}

// The result of ShowModal is not needed, since OnOK has already written the settings.
void RunTurntableSetup(wxWindow* parent) {
    CDlgTurntableSetup dialog(parent);
    dialog.ShowModal();
}
