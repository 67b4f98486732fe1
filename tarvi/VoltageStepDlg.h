// tarvi/VoltageStepDlg.h — what the dialogs of the measurements against voltage share:
// the File and Edit menus behind menu buttons with their accelerators, the settings and the
// push-like Record at the left of the graph, the row of graph buttons below, and the commands
// that differ only by record and settings (image copy, colours, pens, OK, Cancel, the close
// box, the engine's step message, the file dialogs). Each measurement says what its own
// record, run and graph settings are.
#pragma once

#include "ui/DialogHelpers.h"

#include <functional>
#include <string>

class wxCheckBox;
class wxEraseEvent;
class wxMenu;
class wxSizer;
class wxThreadEvent;
class wxToggleButton;
class CVoltageStepGraphWindow;

// The pen and grid checks as each dialog names them (one of them has another control at the
// usual grid id).
struct VoltageStepLineChecks {
    const char* penLabel = "Thick Pen";
    const char* gridLabel = "Thick Grid";
    int gridId = 1070;
};

class CVoltageStepDlg : public CResizingDialog {
public:
    enum : int {
        IDC_RECORD = 1094,
        IDC_SETUP = 1045,
        IDC_OVERLAY = 1191,
        IDC_COPY = 1132,
        IDC_BW = 1136,
        IDC_THICK_PEN = 1068,
        IDC_THICK_GRID = 1070,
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
    };

    // The fields into the settings; false after the range message of the first refused
    // field, the settings then unchanged.
    virtual bool SaveToSettings() = 0;
    // Record pressed: takes the fields, plans the run and starts its first step. False
    // (Record released, the record as it was) after the refusal's message.
    virtual bool StartRun() = 0;
    // Stops play and capture and releases Record; the points so far stay.
    void StopRun();

    wxToggleButton* RecordButton() const { return record_; }

    // Stand-ins for the file dialogs (tests answer them): the chosen path, or empty.
    std::function<std::string(bool save, const std::string& extension, const std::string& filter,
                              const std::string& initialName)>
        AskPath;

protected:
    CVoltageStepDlg(wxWindow* parent, int dialogId, const wxString& title);

    // Puts the settings with Record below them left of `graph`, the menu buttons above and
    // the graph buttons below, and binds the shared commands. Called once by the measurement's
    // constructor when its controls exist.
    void Assemble(wxSizer* settings, CVoltageStepGraphWindow* graph, int menuButtonsId,
                  const VoltageStepLineChecks& lines = VoltageStepLineChecks{});
    // Thick Pen and Thick Grid shown as the settings hold them.
    void ShowLineOptions();
    std::string ChoosePath(bool save, const std::string& extension, const std::string& filter,
                           const std::string& initialName);
    // The path of a text or CSV export named after `fileTitle`, or empty.
    std::string ChooseExportPath(bool csv, const std::string& fileTitle);
    // Save As and the exports need points: false after the warning when there are none.
    static bool HasPointsToSave(int count);
    // After the run was asked to start: its refusal shown, or the emptied record's title and
    // graph; Record shows whether it runs. Returns `started`.
    bool ShowStart(bool started, const std::string& refusal);

    // Open, Save As and the exports differ only by the record's own reading and writing.
    // The file to open, asked with `*.extension` as the initial name; empty when cancelled.
    std::string ChooseOpenPath(const std::string& extension, const std::string& filter);
    // Warns when there are no points, else asks the path and writes; true when written.
    bool SaveRecordAs(int count, const std::string& recordPath, const std::string& extension,
                      const std::string& filter, const std::function<bool(const std::string& path)>& write);
    // Warns when there are no points, else asks the text or CSV path and exports to it.
    void ExportRecord(bool csv, int count, const std::string& fileTitle,
                      const std::function<void(const std::string& path)>& write);

    // A refused field leaves the settings as they were; the run then goes on with those.
    template <class Run, class Record>
    bool StartStepRun(Run& run, Record& record) {
        SaveToSettings();
        const bool started = run.Start(record, this);
        return ShowStart(started, run.Refusal());
    }
    template <class Run, class Record>
    bool ForwardStepReady(Run& run, Record& record) {
        return run.OnStepReady(record, [this] { RedrawStepGraph(); });
    }
    // The graph setup dialog: the graph takes the settings when it ends with OK.
    template <class SetupDialog, class Graph>
    void RunGraphSetup(Graph* graph) {
        SetupDialog setup(this, graph);
        if (setup.ShowModal() == wxID_OK)
            graph->ApplySettings();
    }
    template <class OverlayDialog, class Graph>
    void RunOverlayManager(Graph* graph) {
        OverlayDialog overlays(this, graph);
        overlays.ShowModal();
        graph->Refresh();
    }

    // What each measurement does its own way.
    virtual void UpdateTitle() = 0;
    virtual void OnOpen() = 0;
    virtual void OnSaveAs() = 0;
    virtual void OnExport(bool csv) = 0;
    virtual void OnInfo() = 0;
    virtual void OnSetup() = 0;
    virtual void OnOverlay() = 0;
    virtual void StopMeasurement() = 0;
    // The engine's block-ready message; true while the run goes on.
    virtual bool OnStepReady() = 0;
    virtual int& ThickLinesSetting() = 0;
    virtual int& ThickGridSetting() = 0;
    // The graph takes its settings again and repaints.
    virtual void ApplyGraphSettings() = 0;
    // A measurement's own items after the shared ones of the Edit menu.
    virtual void AppendEditItems(wxMenu*) {}
    // After Record was released and the run stopped.
    virtual void AfterRecordReleased() {}

private:
    void RedrawStepGraph();
    wxMenu* CreateFileMenu();
    wxMenu* CreateEditMenu();
    void OnRecord();
    void OnEngineMessage(wxThreadEvent& event);
    void OnCopy();
    void ToggleBw();
    void SetThickPen(bool on);
    void SetThickGrid(bool on);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    CVoltageStepGraphWindow* stepGraph_ = nullptr;
    wxToggleButton* record_ = nullptr;
    wxCheckBox* thickPen_ = nullptr;
    wxCheckBox* thickGrid_ = nullptr;
};
