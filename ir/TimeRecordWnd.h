// ir/TimeRecordWnd.h — the time-record window: the graph over the analyser's last block,
// its dialog with channel, offset, gain, zoom and scroll controls, statistics and export,
// and the control column that the step-response dialog shares with it.
#pragma once

#include "ir/TimeRecord.h"
#include "ir/RecordGraphWindow.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CRtaDoc;
class wxChoice;
class wxSpinEvent;
struct AnalyzerParams;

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

// Creates the column at x = `left` from y = `top` with its anchors (moves right), and binds
// its spins and buttons to the graph's operations.
void CreateTimeGraphControls(CGraphHostDialog* dialog, CGraphWindow* graph, int left, int top);
// A row of menu buttons at (left, top) that pop up the menus the functions make.
void CreateMenuButtons(CGraphHostDialog* dialog, int left, int top,
                       const std::vector<std::pair<wxString, std::function<wxMenu*()>>>& menus);

struct TimeRecordModelHolder {
    TimeRecordModel acqModel;
};

class CAcqView : private TimeRecordModelHolder, public CGraphWindow {
public:
    CAcqView(wxWindow* parent, wxWindowID id);

    void SetData(int channel, const AnalyzerParams& params, bool reset);
    TimeRecordModel& Acq() { return acqModel; }

    std::string GetGateStatistics() const { return acqModel.GateStatistics(); }
    void ShowGateStatistics();
    // Save-file dialog, then the export; "Can't create the file" when it cannot be written.
    void ExportText();
    bool ExportTo(const std::string& path);
};

enum TimeRecordDialogId : int {
    IDD_TIME_RECORD = 179,
    IDC_ACQ_GRAPH = 1331,
    IDC_ACQ_CHANNEL = 1069,
    IDC_ACQ_LABEL_CHANNEL = 1152,
    ID_ACQ_EXPORT_TEXT = 165,
    ID_ACQ_INFO = 37796,
};

// The modal "Time Record" dialog over the document's analyser parameters and the
// process-wide last-block buffers.
class CAcqViewDlg : public CGraphHostDialog {
public:
    CAcqViewDlg(wxWindow* parent, CRtaDoc* document);

    bool OnInitDialog() override;
    CAcqView* View() const { return view_; }
    wxChoice* ChannelList() const { return channel_; }
    int SelectedChannel() const { return selectedChannel_; }

    wxMenu* CreateFileMenu();
    wxMenu* CreateEditMenu();
    wxMenu* CreateViewMenu();

private:
    void OnChannelChanged(wxCommandEvent& event);
    void OnCommand(wxCommandEvent& event);

    CRtaDoc* document_;
    CAcqView* view_ = nullptr;
    wxChoice* channel_ = nullptr;
    int selectedChannel_ = 0;
};
