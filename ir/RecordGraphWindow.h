// ir/RecordGraphWindow.h — what the windows over one impulse-response record share: the
// graph with an overlay under its curve, Home on the impulse and the record's exports, and
// the menus, accelerators and graph placement of their dialogs.
#pragma once

#include "ir/RecordGraphModel.h"
#include "ui/GraphHostDialog.h"

#include <string>
#include <vector>

class CRtaDoc;
class wxMenu;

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
// Creates the graph's placeholder at the dialog's left (stretching both ways) and gives
// the x of the control column to its right.
int PlaceRecordGraph(CGraphHostDialog* dialog, int placeholderId);
// "&Export..." with "&ASCII file" and "&CSV file".
wxMenu* CreateRecordExportMenu(int textId, int csvId);
// "&Copy", then "&Set as overlay" and "&Delete overlay".
wxMenu* CreateRecordEditMenu(int setOverlayId, int deleteOverlayId);
// Background colour, thick lines and thick grid.
wxMenu* CreateRecordViewMenu();
