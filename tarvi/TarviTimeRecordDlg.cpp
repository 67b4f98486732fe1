// tarvi/TarviTimeRecordDlg.cpp — the time-record window over the capture buffers.
#include "tarvi/TarviTimeRecordDlg.h"

#include "ir/RecordGraphWindow.h"
#include "steppedsine/TarviGraphColors.h"
#include "ui/GraphDialogLayout.h"

#include <wx/choice.h>
#include <wx/stattext.h>

#include <algorithm>

namespace tarvi {

// The window draws one channel of the last capture through acqModel_, which lies in a private base
// so that it exists before the graph window that takes its address. OnInitDialog attaches the
// graph, sets its colours and shows the left channel; after that the channel list drives
// ShowChannel, which points the model at the chosen input with its own voltage scale and redraws.
CTarviTimeRecordDlg::CTarviTimeRecordDlg(wxWindow* parent, const TimeRecordSource& source)
    : CGraphHostDialog(parent, IDD_TARVI_TIME_RECORD, "Time record", wxDefaultPosition, wxSize(800, 540)),
      source_(source) {
    GraphDialogLayout layout(this, IDC_TARVI_ACQ_GRAPH);
    view_ = new CGraphWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, &acqModel_);
    SetGraph(view_);
    layout.AddLabel(new wxStaticText(this, IDC_TARVI_ACQ_LABEL_CHANNEL, "Channel"));
    const wxString channels[] = {"Left", "Right"};
    channel_ = new wxChoice(this, IDC_TARVI_ACQ_CHANNEL, wxDefaultPosition, wxDefaultSize, 2, channels);
    layout.AddToColumn(channel_);
    layout.AddGap();
    CreateTimeGraphControls(this, view_, layout);
    layout.Apply();
    Bind(wxEVT_CHOICE, &CTarviTimeRecordDlg::OnChannelChanged, this, IDC_TARVI_ACQ_CHANNEL);
}

bool CTarviTimeRecordDlg::OnInitDialog() {
    CGraphHostDialog::OnInitDialog();
    view_->AttachToDlgItem(IDC_TARVI_ACQ_GRAPH, this);
    // The graph family draws with Tarvi's colour set.
    ShareColorsWithGraphFamily();
    view_->InitColors();
    channel_->SetSelection(0);
    ShowChannel(0, true);
    // The focus is set here, and the false returned below keeps the toolkit from moving it to
    // another control.
    view_->SetFocus();
    return false;
}

void CTarviTimeRecordDlg::ShowChannel(int channel, bool reset) {
    const float volts = channel == 0 ? source_.leftVoltsPerUnit : source_.rightVoltsPerUnit;
    acqModel_.SetChannel(channel, source_.captureLength, source_.sampleRate, volts, reset);
    view_->Redraw();
}

// No selection gives a negative index, which is taken as the left channel. A change of channel
// passes false for reset, unlike the first display.
void CTarviTimeRecordDlg::OnChannelChanged(wxCommandEvent&) { ShowChannel(std::max(channel_->GetSelection(), 0), false); }

}  // namespace tarvi
