// ir/TimeRecordWnd.cpp — the time-record graph and dialog.
#include "ir/TimeRecordWnd.h"

#include "ir/RtaDoc.h"
#include "core/SettingsRecords.h"
#include "platform/UserMessages.h"
#include "ui/DialogHelpers.h"
#include "ui/GraphDialogLayout.h"

#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include <algorithm>

// ---------------------------------------------------------------------------------------
// Graph

CAcqView::CAcqView(wxWindow* parent, wxWindowID id) : CGraphWindow(parent, id, wxDefaultPosition, wxDefaultSize, &acqModel) {}

// The model is bound before the redraw, so the repaint uses the new channel, count and scale.
void CAcqView::SetData(int channel, const AnalyzerParams& params, bool reset) {
    acqModel.SetChannel(channel, params, reset);
    Redraw();
}

void CAcqView::ShowGateStatistics() { ShowMessage(GetGateStatistics(), MessageKind::Information); }

// Writes without asking for a path, so it can be used apart from the file dialog in ExportText.
bool CAcqView::ExportTo(const std::string& path) {
    return WriteRecordExport(path, acqModel.ExportLines(), false, "Can't create the file");
}

void CAcqView::ExportText() {
    const std::string path = AskRecordExportPath(this, "trec.txt", false);
    // An empty path means there is no file to write, as after a cancelled dialog.
    if (!path.empty())
        ExportTo(path);
}

// ---------------------------------------------------------------------------------------
// Dialog

CAcqViewDlg::CAcqViewDlg(wxWindow* parent, CRtaDoc* document)
    : CGraphHostDialog(parent, IDD_TIME_RECORD, "Time Record", wxDefaultPosition, wxSize(800, 540)), document_(document) {
    // Overlay management and set-as-overlay are not commands of this window.
    SetRecordGraphAccelerators(this, 0);
    GraphDialogLayout layout(this, IDC_ACQ_GRAPH);
    // The dialog is the wx parent and deletes the view along with its other children, so view_ is
    // not deleted here.
    view_ = new CAcqView(this, wxID_ANY);
    SetGraph(view_);

    AddRecordMenuButtons(this, layout,
                         {{"&File", [this] { return CreateFileMenu(); }},
                          {"&Edit", [this] { return CreateEditMenu(); }},
                          {"&View", [this] { return CreateViewMenu(); }}});
    layout.AddLabel(new wxStaticText(this, IDC_ACQ_LABEL_CHANNEL, "Channel"));
    // The order matches the channel numbers, 0 left and 1 right, so the selection index can be
    // passed on as the channel.
    const wxString channels[] = {"Left", "Right"};
    channel_ = new wxChoice(this, IDC_ACQ_CHANNEL, wxDefaultPosition, wxDefaultSize, 2, channels);
    layout.AddToColumn(channel_);
    layout.AddGap();
    CreateTimeGraphControls(this, view_, layout);
    layout.Apply();

    Bind(wxEVT_CHOICE, &CAcqViewDlg::OnChannelChanged, this, IDC_ACQ_CHANNEL);
    Bind(wxEVT_MENU, &CAcqViewDlg::OnCommand, this, ID_ACQ_EXPORT_TEXT);
    Bind(wxEVT_MENU, &CAcqViewDlg::OnCommand, this, ID_ACQ_INFO);
}

bool CAcqViewDlg::OnInitDialog() {
    CGraphHostDialog::OnInitDialog();
    view_->AttachToDlgItem(IDC_ACQ_GRAPH, this);
    view_->InitColors();
    // Without a document the process-wide analyser parameters are used; OnChannelChanged makes the
    // same choice.
    const AnalyzerParams& params = document_ ? document_->Params : *GetAnalyzerParams();
    selectedChannel_ = params.InputChannel == 0 ? 0 : 1;
    // The reset gives a newly opened dialog a fresh view. This call is needed because the
    // SetSelection below sends no event and so does not reach OnChannelChanged.
    view_->SetData(params.InputChannel, params, true);
    channel_->SetSelection(selectedChannel_);
    view_->SetFocus();
    return false;
}

// Each call allocates a new menu and hands it to the caller. Both ids are bound to OnCommand in
// the constructor, so another entry needs a binding there and a branch in OnCommand.
wxMenu* CAcqViewDlg::CreateFileMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_ACQ_EXPORT_TEXT, "&Export ASCII");
    menu->Append(ID_ACQ_INFO, "&Info");
    return menu;
}

wxMenu* CAcqViewDlg::CreateEditMenu() {
    auto* menu = new wxMenu;
    menu->Append(kCmdCopy, "&Copy\tCtrl+C");
    return menu;
}

wxMenu* CAcqViewDlg::CreateViewMenu() { return CreateRecordViewMenu(); }

void CAcqViewDlg::OnChannelChanged(wxCommandEvent&) {
    // GetSelection gives -1 when nothing is selected, which becomes 0, the left channel.
    selectedChannel_ = std::max(channel_->GetSelection(), 0);
    const AnalyzerParams& params = document_ ? document_->Params : *GetAnalyzerParams();
    // Without a reset, zoom, cursor and marker stay, so the same gate can be compared between the
    // two channels. The parameters are fetched again, so a changed FFT length or sampling rate
    // takes effect here.
    view_->SetData(selectedChannel_, params, false);
}

void CAcqViewDlg::OnCommand(wxCommandEvent& event) {
    if (event.GetId() == ID_ACQ_EXPORT_TEXT)
        view_->ExportText();
    else if (event.GetId() == ID_ACQ_INFO)
        view_->ShowGateStatistics();
}
