// steppedsine/VoltageSweepDialogParts.cpp
#include "steppedsine/VoltageSweepDialogParts.h"

#include "platform/UserMessages.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageStepGraphWindow.h"
#include "ui/DialogHelpers.h"
#include "ui/GraphImage.h"

#include "room/StiWindowHelpers.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>

namespace sweepdialog {

wxMenu* CreateFileMenu() {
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

wxMenu* CreateEditMenu(bool thickPen, bool thickGrid) {
    auto* menu = new wxMenu;
    menu->Append(ID_COPY, "Copy\tCtrl+C");
    menu->Append(ID_BW, "B/W background color");
    menu->AppendCheckItem(ID_THICK_PEN, "&Thick pen");
    menu->AppendCheckItem(ID_THICK_GRID, "Thick &Grid");
    menu->Check(ID_THICK_PEN, thickPen);
    menu->Check(ID_THICK_GRID, thickGrid);
    return menu;
}

void SetKeysAndWindowCopies(wxDialog* dialog) {
    wxAcceleratorEntry keys[3];
    keys[0].Set(wxACCEL_CTRL, 'C', ID_COPY);
    keys[1].Set(wxACCEL_CTRL, 'P', ID_COPY_WINDOW);
    keys[2].Set(wxACCEL_CTRL | wxACCEL_ALT, 'P', ID_SAVE_WINDOW);
    dialog->SetAcceleratorTable(wxAcceleratorTable(3, keys));
    dialog->Bind(wxEVT_MENU, [dialog](wxCommandEvent&) { CopyWindowToClipboard(dialog); }, ID_COPY_WINDOW);
    dialog->Bind(wxEVT_MENU, [dialog](wxCommandEvent&) {
        if (CopyWindowToClipboard(dialog))
            SaveClipboardImage(dialog);
    }, ID_SAVE_WINDOW);
}

std::string ChooseFile(wxWindow* parent, bool save, const std::string& extension, const std::string& filter,
                       const std::string& initialName) {
    const long style = save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    wxFileDialog dialog(parent, save ? "Save As" : "Open", "", wxString::FromUTF8(initialName), filter, style);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    std::string path = dialog.GetPath().utf8_string();
    if (save && path.find('.', path.find_last_of('/') + 1) == std::string::npos)
        path += "." + extension;
    return path;
}

bool HasPointsToSave(int count) {
    if (count > 0)
        return true;
    ShowMessage("Warning: measure some data to be saved!", MessageKind::Warning);
    return false;
}

void CopyGraph(wxWindow* parent, CVoltageStepGraphWindow* graph) {
    CUserInpStr dialog(parent);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const GraphCopyRequest r = dialog.Request();
    graph->CopyImage(r.title, r.sizeIndex, r.aspectCode, r.addFileNameAndDate, r.target);
}

void LayOut(wxDialog* dialog, wxSizer* settings, wxWindow* record, wxWindow* graph, wxCheckBox* thickPen,
            wxCheckBox* thickGrid, int menuButtonsId, std::function<wxMenu*()> fileMenu,
            std::function<wxMenu*()> editMenu) {
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(settings, 0, wxALL, 8);
    left->Add(record, 0, wxEXPAND | wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (auto [id, label] : {std::pair{IDC_SETUP, "Setup"}, {IDC_OVERLAY, "Overlay"}, {IDC_COPY, "Copy"}, {IDC_BW, "B/W"}})
        buttons->Add(new wxButton(dialog, id, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0, wxRIGHT, 6);
    buttons->Add(thickPen, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    buttons->Add(thickGrid, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(dialog, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(dialog, wxID_OK, "OK"));
    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(left, 0);
    middle->Add(graph, 1, wxEXPAND | wxALL, 4);
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(CreateMenuButtonRow(dialog, menuButtonsId, {{"&File", std::move(fileMenu)}, {"&Edit", std::move(editMenu)}}),
              0, wxLEFT | wxTOP, 4);
    body->Add(middle, 1, wxEXPAND);
    body->Add(buttons, 0, wxEXPAND | wxALL, 8);
    dialog->SetSizerAndFit(body);
    SetKeysAndWindowCopies(dialog);
}

void BindActions(wxDialog* dialog, const Actions& a, int thickPenBox, int thickGridBox) {
    auto command = [dialog](int id, std::function<void()> action) {
        dialog->Bind(wxEVT_MENU, [action](wxCommandEvent&) { action(); }, id);
    };
    auto button = [dialog](int id, std::function<void()> action) {
        dialog->Bind(wxEVT_BUTTON, [action](wxCommandEvent&) { action(); }, id);
    };
    command(ID_OPEN, a.open);
    command(ID_SAVE_AS, a.saveAs);
    command(ID_EXPORT_TEXT, [a] { a.exportFile(false); });
    command(ID_EXPORT_CSV, [a] { a.exportFile(true); });
    command(ID_INFO, a.info);
    command(ID_COPY, a.copy);
    command(ID_BW, a.blackAndWhite);
    command(ID_THICK_PEN, [a] { a.thickPen(!a.thickPenOn()); });
    command(ID_THICK_GRID, [a] { a.thickGrid(!a.thickGridOn()); });
    button(IDC_SETUP, a.setup);
    button(IDC_OVERLAY, a.overlay);
    button(IDC_COPY, a.copy);
    button(IDC_BW, a.blackAndWhite);
    dialog->Bind(wxEVT_CHECKBOX, [a](wxCommandEvent& e) { a.thickPen(e.IsChecked()); }, thickPenBox);
    dialog->Bind(wxEVT_CHECKBOX, [a](wxCommandEvent& e) { a.thickGrid(e.IsChecked()); }, thickGridBox);
}

}  // namespace sweepdialog
