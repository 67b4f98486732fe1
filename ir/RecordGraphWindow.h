// ir/RecordGraphWindow.h — what the windows over one impulse-response record share: the
// graph with an overlay under its curve, Home on the impulse and the record's exports, and
// the menus, menu buttons, view controls, accelerators and graph placement of their dialogs.
#pragma once

#include "ir/RecordGraphModel.h"
#include "ui/GraphHostDialog.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CRtaDoc;
class GraphDialogLayout;
class wxMenu;

// The ids of the view controls beside a graph; 0 where the dialog has no such control.
struct GraphViewControlIds {
    int offsetSpin = 0;
    int offsetNull = 0;
    int gainSpin = 0;
    int gainMax = 0;
    int gainMin = 0;
    int zoomSpin = 0;
    int zoomMax = 0; // zoom to the gate
    int zoomMin = 0; // the whole record
    int scrollSpin = 0;
};
// Binds the spins and buttons to the graph's view: the up arrows lower the offset, raise
// the gain and zoom in; the scroll spin's up arrow moves the view 40 samples later.
void BindGraphViewControls(wxWindow* dialog, CGraphWindow* graph, const GraphViewControlIds& ids);

// Ids of the control column beside a time-axis graph (time record and step response).
enum TimeGraphControlId : int {
    IDC_TG_OFFSET_SPIN = 1309,
    IDC_TG_OFFSET_NULL = 1089,
    IDC_TG_GAIN_SPIN = 1312,
    IDC_TG_GAIN_MAX = 1083,
    IDC_TG_GAIN_MIN = 1084,
    IDC_TG_ZOOM_SPIN = 1085,
    IDC_TG_ZOOM_MAX = 1087,
    IDC_TG_ZOOM_MIN = 1088,
    IDC_TG_SCROLL_SPIN = 1086,
    IDC_TG_LABEL_OFFSET = 1154,
    IDC_TG_LABEL_GAIN = 1155,
    IDC_TG_LABEL_ZOOM = 1156,
    IDC_TG_LABEL_SCROLL = 37660 - 32768, // window ids stay below 32767 for the toolkit
};

// Adds the groups to the layout's column and binds their spins and buttons to the graph's
// operations.
void CreateTimeGraphControls(CGraphHostDialog* dialog, CGraphWindow* graph, GraphDialogLayout& layout);
// A row of menu buttons at (left, top) that pop up the menus the functions make.
void CreateMenuButtons(CGraphHostDialog* dialog, int left, int top,
                       const std::vector<std::pair<wxString, std::function<wxMenu*()>>>& menus);
// The same row at the top of the layout's column, each button as wide as its text.
void AddRecordMenuButtons(CGraphHostDialog* dialog, GraphDialogLayout& layout,
                          const std::vector<std::pair<wxString, std::function<wxMenu*()>>>& menus);

// Writes an export's lines to `path`; when the file cannot be written shows `failure` and
// returns false.
bool WriteRecordExport(const std::string& path, const std::vector<std::string>& lines, bool csv,
                       const char* failure);
// The save-file dialog of a text ("Txt Files") or CSV ("CSV Excel Files") export, with
// `fileName` proposed; the chosen path, or empty when cancelled.
std::string AskRecordExportPath(wxWindow* parent, const std::string& fileName, bool csv);

// A polyline of plot offsets from `origin`, clipped to `clip`; a single point is drawn as one.
void DrawPlotPolyline(wxDC& dc, const std::vector<IntPoint>& points, const wxPoint& origin, const wxRect& clip,
                      const wxPen& pen);

class CRecordGraphWindow : public CGraphWindow {
public:
    CRecordGraphWindow(wxWindow* parent, wxWindowID id, RecordGraphModel* model);

    // Save-file dialog with ExportFileName(csv), then ExportTo.
    void ExportText();
    void ExportCsv();
    // Writes ExportLines(csv) to `path`; false (after "Cant create file") when it cannot.
    bool ExportTo(const std::string& path, bool csv);

    void SetDocumentTitle(const std::string& title) { documentTitle_ = title; }
    std::string DocumentTitle() const override { return documentTitle_; }

protected:
    // The family's steps, with the overlay drawn after cursor and marker and under the curve.
    void DrawGraph(wxDC& dc) override;
    virtual void DrawOverlay(wxDC& /*dc*/) {}

private:
    void OnKeyDown(wxKeyEvent& event);

    RecordGraphModel* record_;
    std::string documentTitle_;
};

// The document's name as its windows show it; empty without a document.
std::string RecordDocumentTitle(const CRtaDoc* document);
// Ctrl+P copies the dialog, Ctrl+Alt+P saves it, Ctrl+C copies the graph, Ctrl+B switches
// the background and, when `setOverlayId` is given, Ctrl+A sets the overlay.
void SetRecordGraphAccelerators(wxWindow* dialog, int setOverlayId);
// "&Export..." with "&ASCII file" and "&CSV file".
wxMenu* CreateRecordExportMenu(int textId, int csvId);
// "&Copy", then "&Set as overlay" and "&Delete overlay".
wxMenu* CreateRecordEditMenu(int setOverlayId, int deleteOverlayId);
// Background colour, thick lines and thick grid.
wxMenu* CreateRecordViewMenu();
