// ir/TimeRecordWnd.h — the time-record window: the graph over the analyser's last block,
// its dialog with channel, offset, gain, zoom and scroll controls, statistics and export.
#pragma once

#include "ir/TimeRecord.h"
#include "ir/RecordGraphWindow.h"

#include <string>
#include <vector>

class CRtaDoc;
class wxChoice;
struct AnalyzerParams;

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
