// tarvi/TarviTimeRecordDlg.h — Tarvi's "Time record" window: the last step's capture
// of the left or right input, with the offset, gain, zoom and scroll controls of the
// time-record graphs.
#pragma once

#include "steppedsine/TarviTimeRecord.h"
#include "ui/GraphHostDialog.h"

class wxChoice;

namespace tarvi {

enum TarviTimeRecordId : int {
    IDD_TARVI_TIME_RECORD = 139,
    ID_TIME_RECORD = 32798,
    IDC_TARVI_ACQ_GRAPH = 1331,
    IDC_TARVI_ACQ_CHANNEL = 1069,
    IDC_TARVI_ACQ_LABEL_CHANNEL = 1152,
};

// What the window shows: the capture length and scales of the last step, the rate it ran at.
struct TimeRecordSource {
    int captureLength = 0;
    int sampleRate = 48000;
    float leftVoltsPerUnit = 1;
    float rightVoltsPerUnit = 1;
};

class CTarviTimeRecordModelHolder {
protected:
    TarviTimeRecordModel acqModel_;
};

class CTarviTimeRecordDlg : private CTarviTimeRecordModelHolder, public CGraphHostDialog {
public:
    CTarviTimeRecordDlg(wxWindow* parent, const TimeRecordSource& source);

    bool OnInitDialog() override;
    CGraphWindow* View() const { return view_; }
    TarviTimeRecordModel& Acq() { return acqModel_; }
    wxChoice* ChannelList() const { return channel_; }

private:
    void ShowChannel(int channel, bool reset);
    void OnChannelChanged(wxCommandEvent& event);

    TimeRecordSource source_;
    CGraphWindow* view_ = nullptr;
    wxChoice* channel_ = nullptr;
};

}  // namespace tarvi
