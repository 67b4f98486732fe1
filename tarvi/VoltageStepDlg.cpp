// tarvi/VoltageStepDlg.cpp
#include "tarvi/VoltageStepDlg.h"

#include "audio/SoundMessagesWx.h"
#include "platform/UserMessages.h"
#include "room/StiWindowHelpers.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviFormat.h"
#include "steppedsine/TarviSettings.h"
#include "tarvi/VoltageStepGraphWindow.h"
#include "ui/GraphImage.h"
#include "ui/SaveFileDialog.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dc.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/region.h>
#include <wx/tglbtn.h>

#include <chrono>
#include <thread>

CVoltageStepDlg::CVoltageStepDlg(wxWindow* parent, int dialogId, const wxString& title)
    : CResizingDialog(parent, dialogId, title, wxDefaultPosition, wxDefaultSize) {
    SetWindowStyle(GetWindowStyle() | wxRESIZE_BORDER);
}

void CVoltageStepDlg::Assemble(wxSizer* settings, CVoltageStepGraphWindow* graph, int menuButtonsId,
                               const VoltageStepLineChecks& lines) {
    stepGraph_ = graph;
    record_ = new wxToggleButton(this, IDC_RECORD, "Record");
    thickPen_ = new wxCheckBox(this, IDC_THICK_PEN, lines.penLabel);
    thickGrid_ = new wxCheckBox(this, lines.gridId, lines.gridLabel);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(settings, 0, wxALL, 8);
    left->Add(record_, 0, wxEXPAND | wxALL, 8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (auto [id, label] : {std::pair{IDC_SETUP, "Setup"}, {IDC_OVERLAY, "Overlay"}, {IDC_COPY, "Copy"}, {IDC_BW, "B/W"}})
        buttons->Add(new wxButton(this, id, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0, wxRIGHT, 6);
    buttons->Add(thickPen_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    buttons->Add(thickGrid_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 6);
    buttons->Add(NewOkButton(this));

    // The settings stay put, the graph takes what the dialog grows by, the buttons follow the
    // bottom edge and OK the bottom right corner.
    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(left, 0);
    middle->Add(graph, 1, wxEXPAND | wxALL, 4);
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(CreateMenuButtonRow(this, menuButtonsId,
                                  {{"&File", [this] { return CreateFileMenu(); }},
                                   {"&Edit", [this] { return CreateEditMenu(); }}}),
              0, wxLEFT | wxTOP, 4);
    body->Add(middle, 1, wxEXPAND);
    body->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(body);

    wxAcceleratorEntry keys[3];
    keys[0].Set(wxACCEL_CTRL, 'C', ID_COPY);
    keys[1].Set(wxACCEL_CTRL, 'P', ID_COPY_WINDOW);
    keys[2].Set(wxACCEL_CTRL | wxACCEL_ALT, 'P', ID_SAVE_WINDOW);
    SetAcceleratorTable(wxAcceleratorTable(3, keys));

    auto command = [this](int id, std::function<void()> action) {
        Bind(wxEVT_MENU, [action](wxCommandEvent&) { action(); }, id);
    };
    auto button = [this](int id, std::function<void()> action) {
        Bind(wxEVT_BUTTON, [action](wxCommandEvent&) { action(); }, id);
    };
    command(ID_OPEN, [this] { OnOpen(); });
    command(ID_SAVE_AS, [this] { OnSaveAs(); });
    command(ID_EXPORT_TEXT, [this] { OnExport(false); });
    command(ID_EXPORT_CSV, [this] { OnExport(true); });
    command(ID_INFO, [this] { OnInfo(); });
    command(ID_COPY, [this] { OnCopy(); });
    command(ID_BW, [this] { ToggleBw(); });
    command(ID_THICK_PEN, [this] { SetThickPen(ThickLinesSetting() == 0); });
    command(ID_THICK_GRID, [this] { SetThickGrid(ThickGridSetting() == 0); });
    command(ID_COPY_WINDOW, [this] { CopyWindowToClipboard(this); });
    command(ID_SAVE_WINDOW, [this] {
        if (CopyWindowToClipboard(this))
            SaveClipboardImage(this);
    });
    button(IDC_SETUP, [this] { OnSetup(); });
    button(IDC_OVERLAY, [this] { OnOverlay(); });
    button(IDC_COPY, [this] { OnCopy(); });
    button(IDC_BW, [this] { ToggleBw(); });
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { SetThickPen(e.IsChecked()); }, IDC_THICK_PEN);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { SetThickGrid(e.IsChecked()); }, lines.gridId);
    Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { OnRecord(); }, IDC_RECORD);
    Bind(wxEVT_BUTTON, &CVoltageStepDlg::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CVoltageStepDlg::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CVoltageStepDlg::OnClose, this);
    Bind(wxEVT_SOUND_ENGINE_MESSAGE, &CVoltageStepDlg::OnEngineMessage, this);
    // A server gone under a run ends it as releasing Record does: the points measured before
    // stay. Samples lost under a step spoil that step, which is measured again.
    StopRunsOnStreamTrouble(*this, [this] { return record_->GetValue(); }, [this] { StopRun(); },
                            [this] { return record_->GetValue(); });
    // The whole dialog repaints before its controls follow a new size; the graph paints
    // itself, so the background is erased around it only, without flicker.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        Refresh(true);
        e.Skip();
    });
    Bind(wxEVT_ERASE_BACKGROUND, &CVoltageStepDlg::OnEraseBackground, this);
}

void CVoltageStepDlg::OnEraseBackground(wxEraseEvent& event) {
    wxDC* dc = event.GetDC();
    if (dc == nullptr || stepGraph_ == nullptr) {
        event.Skip();
        return;
    }
    wxRegion around(GetClientRect());
    around.Subtract(stepGraph_->GetRect());
    dc->SetDeviceClippingRegion(around);
    dc->SetBackground(wxBrush(GetBackgroundColour()));
    dc->Clear();
    dc->DestroyClippingRegion();
}

void CVoltageStepDlg::ShowLineOptions() {
    thickPen_->SetValue(ThickLinesSetting() != 0);
    thickGrid_->SetValue(ThickGridSetting() != 0);
}

wxMenu* CVoltageStepDlg::CreateFileMenu() {
    auto* exports = new wxMenu;
    exports->Append(ID_EXPORT_TEXT, "&ASCII file");
    exports->Append(ID_EXPORT_CSV, "CSV file");
    auto* menu = new wxMenu;
    menu->Append(ID_OPEN, "&Open");
    menu->Append(ID_SAVE_AS, "Save &As");
    menu->AppendSubMenu(exports, "Export....");
    menu->Append(ID_INFO, "&Info");
    const bool idle = tarvi::MeasurementRunning == 0;
    for (int id : {ID_OPEN, ID_SAVE_AS, ID_EXPORT_TEXT, ID_EXPORT_CSV})
        menu->Enable(id, idle);
    return menu;
}

wxMenu* CVoltageStepDlg::CreateEditMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_COPY, "Copy\tCtrl+C");
    menu->Append(ID_BW, "B/W background color");
    menu->AppendCheckItem(ID_THICK_PEN, "&Thick pen");
    menu->AppendCheckItem(ID_THICK_GRID, "Thick &Grid");
    menu->Check(ID_THICK_PEN, ThickLinesSetting() != 0);
    menu->Check(ID_THICK_GRID, ThickGridSetting() != 0);
    AppendEditItems(menu);
    return menu;
}

void CVoltageStepDlg::StopRun() {
    StopMeasurement();
    record_->SetValue(false);
}

void CVoltageStepDlg::OnRecord() {
    if (record_->GetValue())
        StartRun();
    else {
        StopRun();
        AfterRecordReleased();
    }
}

void CVoltageStepDlg::OnEngineMessage(wxThreadEvent& event) {
    if (event.GetInt() != tarvi::WM_SOUND_BLOCK_READY)
        return;
    if (!OnStepReady())
        record_->SetValue(false);
}

std::string CVoltageStepDlg::ChoosePath(bool save, const std::string& extension, const std::string& filter,
                                        const std::string& initialName) {
    if (AskPath)
        return AskPath(save, extension, filter, initialName);
    if (save)
        return AskSaveFilePath(this, "Save As", wxString::FromUTF8(initialName), extension, filter);
    wxFileDialog dialog(this, "Open", "", wxString::FromUTF8(initialName), filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath().utf8_string() : std::string();
}

std::string CVoltageStepDlg::ChooseExportPath(bool csv, const std::string& fileTitle) {
    const std::string extension = csv ? "csv" : "txt";
    return ChoosePath(true, extension, csv ? "CSV Excel Files (*.csv)|*.csv" : "Txt Files (*.txt)|*.txt",
                      fileTitle + "." + extension);
}

std::string CVoltageStepDlg::ChooseOpenPath(const std::string& extension, const std::string& filter) {
    return ChoosePath(false, extension, filter, "*." + extension);
}

bool CVoltageStepDlg::SaveRecordAs(int count, const std::string& recordPath, const std::string& extension,
                                   const std::string& filter,
                                   const std::function<bool(const std::string& path)>& write) {
    if (!HasPointsToSave(count))
        return false;
    const std::string path = ChoosePath(true, extension, filter, tarvi::FileNameFromPath(recordPath));
    return !path.empty() && write(path);
}

void CVoltageStepDlg::ExportRecord(bool csv, int count, const std::string& fileTitle,
                                   const std::function<void(const std::string& path)>& write) {
    if (!HasPointsToSave(count))
        return;
    const std::string path = ChooseExportPath(csv, fileTitle);
    if (!path.empty())
        write(path);
}

void CVoltageStepDlg::RedrawStepGraph() { stepGraph_->Redraw(); }

bool CVoltageStepDlg::HasPointsToSave(int count) {
    if (count > 0)
        return true;
    ShowMessage("Warning: measure some data to be saved!", MessageKind::Warning);
    return false;
}

bool CVoltageStepDlg::ShowStart(bool started, const std::string& refusal) {
    if (!refusal.empty())
        ShowMessage(refusal);
    else {
        UpdateTitle();
        stepGraph_->Refresh();
    }
    record_->SetValue(started);
    return started;
}

void CVoltageStepDlg::OnCopy() {
    CUserInpStr dialog(this);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const GraphCopyRequest r = dialog.Request();
    stepGraph_->CopyImage(r.title, r.sizeIndex, r.aspectCode, r.addFileNameAndDate, r.target);
}

void CVoltageStepDlg::ToggleBw() {
    const bool bw = !stepGraph_->IsBwSet();
    tarvi::SetIsBWBkgColor(bw ? 1 : 0);
    stepGraph_->UseTarviColors(bw, ThickLinesSetting() != 0, ThickGridSetting() != 0);
    stepGraph_->Redraw();
}

void CVoltageStepDlg::SetThickPen(bool on) {
    ThickLinesSetting() = on ? 1 : 0;
    thickPen_->SetValue(on);
    ApplyGraphSettings();
}

void CVoltageStepDlg::SetThickGrid(bool on) {
    ThickGridSetting() = on ? 1 : 0;
    thickGrid_->SetValue(on);
    ApplyGraphSettings();
}

void CVoltageStepDlg::OnOK(wxCommandEvent&) {
    StopRun();
    if (SaveToSettings())
        EndModal(wxID_OK);
}

void CVoltageStepDlg::OnCancel(wxCommandEvent&) {
    StopRun();
    EndModal(wxID_CANCEL);
}

void CVoltageStepDlg::OnClose(wxCloseEvent&) {
    StopRun();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EndModal(wxID_CANCEL);
}
