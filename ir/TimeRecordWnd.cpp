// ir/TimeRecordWnd.cpp — the time-record graph and dialog, and the shared control column.
#include "ir/TimeRecordWnd.h"

#include "core/RtaDoc.h"
#include "core/SettingsRecords.h"
#include "platform/UserMessages.h"
#include "ui/DialogHelpers.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include <algorithm>
#include <memory>

void CreateTimeGraphControls(CGraphHostDialog* dialog, CGraphWindow* graph, int left, int top) {
    // Each group: a label, a spin at its natural size and up to two buttons beside it.
    struct Group { int label; const char* text; int spin; bool horizontal; int button1; const char* text1; int button2; const char* text2; };
    const Group groups[] = {
        {IDC_TG_LABEL_OFFSET, "Offset", IDC_TG_OFFSET_SPIN, false, IDC_TG_OFFSET_NULL, "Null", 0, nullptr},
        {IDC_TG_LABEL_GAIN, "Gain", IDC_TG_GAIN_SPIN, false, IDC_TG_GAIN_MAX, "Max", IDC_TG_GAIN_MIN, "Min"},
        {IDC_TG_LABEL_ZOOM, "Zoom", IDC_TG_ZOOM_SPIN, false, IDC_TG_ZOOM_MAX, "Max", IDC_TG_ZOOM_MIN, "Min"},
        {IDC_TG_LABEL_SCROLL, "Scroll", IDC_TG_SCROLL_SPIN, true, 0, nullptr, 0, nullptr},
    };
    int y = top;
    for (const Group& g : groups) {
        auto* label = new wxStaticText(dialog, g.label, g.text, wxPoint(left, y));
        y += label->GetSize().y + 2;
        auto* spin = new wxSpinButton(dialog, g.spin, wxPoint(left, y), wxDefaultSize,
                                      g.horizontal ? wxSP_HORIZONTAL : wxSP_VERTICAL);
        const wxSize spinSize = spin->GetSize();
        int height = spinSize.y;
        if (g.button1) {
            auto* first = new wxButton(dialog, g.button1, g.text1, wxPoint(left + spinSize.x + 6, y), wxSize(60, -1));
            height = std::max(height, first->GetSize().y);
            if (g.button2) {
                auto* second = new wxButton(dialog, g.button2, g.text2,
                                            wxPoint(left + spinSize.x + 6, y + first->GetSize().y + 2), wxSize(60, -1));
                height = std::max(height, first->GetSize().y + 2 + second->GetSize().y);
            }
        }
        y += height + 12;
    }
    for (int id : {IDC_TG_OFFSET_SPIN, IDC_TG_OFFSET_NULL, IDC_TG_GAIN_SPIN, IDC_TG_GAIN_MAX, IDC_TG_GAIN_MIN,
                   IDC_TG_ZOOM_SPIN, IDC_TG_ZOOM_MAX, IDC_TG_ZOOM_MIN, IDC_TG_SCROLL_SPIN, IDC_TG_LABEL_OFFSET,
                   IDC_TG_LABEL_GAIN, IDC_TG_LABEL_ZOOM, IDC_TG_LABEL_SCROLL})
        dialog->AddControl(id, kAnchorMoveRight);

    // A vertical spin's up arrow reports a change <= 0; the horizontal one's left arrow too.
    auto spin = [graph](wxSpinEvent& event) {
        const bool up = event.GetEventType() == wxEVT_SPIN_UP;
        const int change = event.GetId() == IDC_TG_SCROLL_SPIN ? (up ? 1 : -1) : (up ? -1 : 1);
        switch (event.GetId()) {
        case IDC_TG_OFFSET_SPIN: change <= 0 ? graph->OffsetDown() : graph->OffsetUp(); break;
        case IDC_TG_GAIN_SPIN: change <= 0 ? graph->GainUp() : graph->GainDown(); break;
        case IDC_TG_ZOOM_SPIN: change <= 0 ? graph->ZoomIn() : graph->ZoomOut(); break;
        case IDC_TG_SCROLL_SPIN: graph->Scroll(change <= 0 ? -40 : 40); break;
        default: break;
        }
        if (auto* button = wxDynamicCast(event.GetEventObject(), wxSpinButton))
            button->SetValue(0);
    };
    for (int id : {IDC_TG_OFFSET_SPIN, IDC_TG_GAIN_SPIN, IDC_TG_ZOOM_SPIN, IDC_TG_SCROLL_SPIN}) {
        dialog->Bind(wxEVT_SPIN_UP, spin, id);
        dialog->Bind(wxEVT_SPIN_DOWN, spin, id);
    }
    auto button = [graph](wxCommandEvent& event) {
        switch (event.GetId()) {
        case IDC_TG_OFFSET_NULL: graph->OffsetNull(); break;
        case IDC_TG_GAIN_MAX: graph->GainMax(); break;
        case IDC_TG_GAIN_MIN: graph->GainMin(); break;
        case IDC_TG_ZOOM_MAX: graph->ZoomToGate(); break;
        case IDC_TG_ZOOM_MIN: graph->ZoomAll(); break;
        default: break;
        }
    };
    for (int id : {IDC_TG_OFFSET_NULL, IDC_TG_GAIN_MAX, IDC_TG_GAIN_MIN, IDC_TG_ZOOM_MAX, IDC_TG_ZOOM_MIN})
        dialog->Bind(wxEVT_BUTTON, button, id);
}

void CreateMenuButtons(CGraphHostDialog* dialog, int left, int top,
                       const std::vector<std::pair<wxString, std::function<wxMenu*()>>>& menus) {
    // Menu buttons and their ids, which no command names.
    int id = 30201;
    for (const auto& [text, make] : menus) {
        new wxButton(dialog, id, text, wxPoint(left, top), wxSize(44, 26));
        dialog->AddControl(id, kAnchorMoveRight);
        dialog->Bind(
            wxEVT_BUTTON,
            [dialog, make = make](wxCommandEvent&) {
                std::unique_ptr<wxMenu> menu(make());
                UpdateMenuCommandUI(dialog, menu.get());
                TrackContextMenu(menu.get(), dialog);
            },
            id);
        left += 45;
        ++id;
    }
}

// ---------------------------------------------------------------------------------------
// Graph

CAcqView::CAcqView(wxWindow* parent, wxWindowID id) : CGraphWindow(parent, id, wxDefaultPosition, wxDefaultSize, &acqModel) {}

void CAcqView::SetData(int channel, const AnalyzerParams& params, bool reset) {
    acqModel.SetChannel(channel, params, reset);
    Redraw();
}

void CAcqView::ShowGateStatistics() { ShowMessage(GetGateStatistics(), MessageKind::Information); }

bool CAcqView::ExportTo(const std::string& path) {
    return WriteRecordExport(path, acqModel.ExportLines(), false, "Can't create the file");
}

void CAcqView::ExportText() {
    const std::string path = AskRecordExportPath(this, "trec.txt", false);
    if (!path.empty())
        ExportTo(path);
}

// ---------------------------------------------------------------------------------------
// Dialog

CAcqViewDlg::CAcqViewDlg(wxWindow* parent, CRtaDoc* document)
    : CGraphHostDialog(parent, IDD_TIME_RECORD, "Time Record", wxDefaultPosition, wxSize(800, 540)), document_(document) {
    // Overlay management and set-as-overlay are not commands of this window.
    SetRecordGraphAccelerators(this, 0);
    const int column = PlaceRecordGraph(this, IDC_ACQ_GRAPH);
    view_ = new CAcqView(this, wxID_ANY);
    SetGraph(view_);

    CreateMenuButtons(this, column, 5,
                      {{"&File", [this] { return CreateFileMenu(); }},
                       {"&Edit", [this] { return CreateEditMenu(); }},
                       {"&View", [this] { return CreateViewMenu(); }}});
    new wxStaticText(this, IDC_ACQ_LABEL_CHANNEL, "Channel", wxPoint(column, 45));
    const wxString channels[] = {"Left", "Right"};
    channel_ = new wxChoice(this, IDC_ACQ_CHANNEL, wxPoint(column, 63), wxSize(120, -1), 2, channels);
    CreateTimeGraphControls(this, view_, column, 110);
    AddControl(IDC_ACQ_CHANNEL, kAnchorMoveRight);
    AddControl(IDC_ACQ_LABEL_CHANNEL, kAnchorMoveRight);

    Bind(wxEVT_CHOICE, &CAcqViewDlg::OnChannelChanged, this, IDC_ACQ_CHANNEL);
    Bind(wxEVT_MENU, &CAcqViewDlg::OnCommand, this, ID_ACQ_EXPORT_TEXT);
    Bind(wxEVT_MENU, &CAcqViewDlg::OnCommand, this, ID_ACQ_INFO);
}

bool CAcqViewDlg::OnInitDialog() {
    CGraphHostDialog::OnInitDialog();
    view_->AttachToDlgItem(IDC_ACQ_GRAPH, this);
    view_->InitColors();
    const AnalyzerParams& params = document_ ? document_->Params : *GetAnalyzerParams();
    selectedChannel_ = params.InputChannel == 0 ? 0 : 1;
    view_->SetData(params.InputChannel, params, true);
    channel_->SetSelection(selectedChannel_);
    view_->SetFocus();
    return false;
}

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
    selectedChannel_ = std::max(channel_->GetSelection(), 0);
    const AnalyzerParams& params = document_ ? document_->Params : *GetAnalyzerParams();
    view_->SetData(selectedChannel_, params, false);
}

void CAcqViewDlg::OnCommand(wxCommandEvent& event) {
    if (event.GetId() == ID_ACQ_EXPORT_TEXT)
        view_->ExportText();
    else if (event.GetId() == ID_ACQ_INFO)
        view_->ShowGateStatistics();
}
