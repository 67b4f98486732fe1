// ir/EtcWnd.h — the energy-time-curve window: the graph that draws an EtcGraphModel and
// the dialog that hosts it with its range, window, zoom, overlay and export commands.
#pragma once

#include "core/PirHeader.h"
#include "ir/EtcCurve.h"
#include "ir/RecordGraphWindow.h"

#include <string>

class CRtaDoc;
class wxChoice;

// Holds the model so that it exists before the window that draws it.
struct EtcModelHolder {
    EtcGraphModel etcModel;
};

class CEtcView : private EtcModelHolder, public CRecordGraphWindow {
public:
    CEtcView(wxWindow* parent, wxWindowID id);
    // Keeps the zoom for the next ETC window.
    ~CEtcView() override;

    // Computes the envelope of the record with the stored ETC window and resets the view.
    // A sample count above 524,288 is cut to it in the header as well.
    void SetData(PirHeader& header, const float* samples);
    EtcGraphModel& Etc() { return etcModel; }
    const EtcGraphModel& Etc() const { return etcModel; }

    // The "envelope" exports.
    std::vector<std::string> ExportLines(bool csv) const override;
    std::string ExportFileName(bool csv) const override { return csv ? "envelope.csv" : "envelope.txt"; }

protected:
    void DrawOverlay(wxDC& dc) override;
    void DrawCurve(wxDC& dc) override;

private:
    void DrawPoints(wxDC& dc, const std::vector<IntPoint>& points, const wxPen& pen, bool marks);
    void OnKeyDown(wxKeyEvent& event);
};

// Window ids must lie below 32767 for the toolkit; control numbers above that are kept
// 32768 lower as window ids (menu commands keep theirs).
constexpr int EtcWindowId(int control) { return control > 32767 ? control - 32768 : control; }

// Dialog ids and commands of the window.
enum EtcDialogId : int {
    IDD_ETC = 139,
    IDC_ETC_GRAPH = EtcWindowId(37669),
    IDC_ETC_DB_RANGE = EtcWindowId(37644),
    IDC_ETC_WINDOW = 1295,
    IDC_ETC_ZOOM_SPIN = EtcWindowId(37639),
    IDC_ETC_SCROLL_SPIN = EtcWindowId(37643),
    IDC_ETC_ZOOM_MAX = EtcWindowId(37642),
    IDC_ETC_ZOOM_MIN = EtcWindowId(37640),
    ID_ETC_EXPORT_TEXT = 165,
    ID_ETC_EXPORT_CSV = 37758,
    ID_ETC_SET_OVERLAY = 37696,
    ID_ETC_DELETE_OVERLAY = 37697,
    ID_ETC_SET_MARKER = 37665,
    ID_ETC_DELETE_MARKER = 37666,
};

// The modal "Impulse response envelope - ETC" dialog over a document's record.
class CEtcDlg : public CGraphHostDialog {
public:
    CEtcDlg(wxWindow* parent, CRtaDoc* document);

    bool OnInitDialog() override;
    CEtcView* View() const { return view_; }
    wxChoice* RangeList() const { return range_; }
    wxChoice* WindowList() const { return window_; }

    // The dialog's menus, shown from its menu buttons.
    wxMenu* CreateFileMenu();
    wxMenu* CreateEditMenu();
    wxMenu* CreateViewMenu();

private:
    void OnRangeChanged(wxCommandEvent& event);
    void OnWindowChanged(wxCommandEvent& event);
    void OnCommand(wxCommandEvent& event);

    CRtaDoc* document_;
    CEtcView* view_ = nullptr;
    wxChoice* range_ = nullptr;
    wxChoice* window_ = nullptr;
};
