// steppedsine/VoltageSweepDialogParts.h — what the measurement dialogs against voltage or level
// share around their graph: the File menu and the Edit menu's copy, colour and pen items, the
// accelerator keys with the window copies, the file dialogs, the warning when there is
// nothing to save and the captioned copy of the graph.
#pragma once

#include <functional>
#include <string>

class wxCheckBox;
class wxDialog;
class wxMenu;
class wxWindow;
class CVoltageStepGraphWindow;

namespace sweepdialog {

enum : int {
    ID_OPEN = 57601,
    ID_SAVE_AS = 57604,
    ID_EXPORT_TEXT = 32795,
    ID_EXPORT_CSV = 32869,
    ID_INFO = 32871,
    ID_COPY = 57634,
    ID_BW = 32860,
    ID_THICK_PEN = 32825,
    ID_THICK_GRID = 32882,
    ID_COPY_WINDOW = 32849,
    ID_SAVE_WINDOW = 32878,
    IDC_SETUP = 1045,
    IDC_OVERLAY = 1191,
    IDC_COPY = 1132,
    IDC_BW = 1136,
};

// The dialogs' common shape: the File and Edit menu buttons on top; the settings with Record
// under them at the left of the graph, which takes the room left over; below, Setup, Overlay,
// Copy, B/W, the two pen checks, then Cancel and OK at the right.
void LayOut(wxDialog* dialog, wxSizer* settings, wxWindow* record, wxWindow* graph, wxCheckBox* thickPen,
            wxCheckBox* thickGrid, int menuButtonsId, std::function<wxMenu*()> fileMenu,
            std::function<wxMenu*()> editMenu);

// What the common menu commands, buttons and pen checks do in one dialog.
struct Actions {
    std::function<void()> open, saveAs, info, copy, blackAndWhite, setup, overlay;
    std::function<void(bool csv)> exportFile;
    std::function<void(bool on)> thickPen, thickGrid;
    std::function<bool()> thickPenOn, thickGridOn;  // the menu items toggle these
};
void BindActions(wxDialog* dialog, const Actions& actions, int thickPenBox, int thickGridBox);

// "&Open", "Save &As", "Export...." (ASCII and CSV) and "&Info"; the file commands only while
// no measurement runs.
wxMenu* CreateFileMenu();
// "Copy", "B/W background color" and the thick pen and grid checks as given.
wxMenu* CreateEditMenu(bool thickPen, bool thickGrid);
// Ctrl+C copies the graph (the dialog binds ID_COPY), Ctrl+P copies the dialog window and
// Ctrl+Alt+P also saves that image (both bound here).
void SetKeysAndWindowCopies(wxDialog* dialog);
// The open or save file dialog; a saved name without extension gets `extension`. Empty when
// cancelled.
std::string ChooseFile(wxWindow* parent, bool save, const std::string& extension, const std::string& filter,
                       const std::string& initialName);
// False, after "Warning: measure some data to be saved!", when the record has no points.
bool HasPointsToSave(int count);
// The copy dialog, then the graph's captioned copy as asked.
void CopyGraph(wxWindow* parent, CVoltageStepGraphWindow* graph);

}  // namespace sweepdialog
