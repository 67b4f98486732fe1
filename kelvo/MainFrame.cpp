// kelvo/MainFrame.cpp — creation of the frame and its bars, the mode switch, the input-level
// panes and the window size kept between runs.
#include "kelvo/MainFrame.h"

#include "audio/SoundEngine.h"
#include "core/SettingsRecords.h"
#include "ir/PirAnalysisOpeners.h"
#include "ir/RtaDoc.h"
#include "kelvo/MainFrameRules.h"
#include "kelvo/RtaApp.h"
#include "platform/SettingsStore.h"
#include "platform/UserMessages.h"
#include "ui/BarCommands.h"
#include "ui/DialogLayout.h"
#include "ui/WxAssertFilter.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/statusbr.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Builds the frame around one current measurement mode and swaps its parts when the mode changes.
// Mode decides the tool bar, the dialog bars, the menu bar and the level unit; SwitchMode replaces
// them together with the view, while the document stays. Bars are built on demand by Bar() and
// then kept, and view windows enter the layout through AttachViewWindow. The opener tables must be
// filled before construction, because BuildMenuBar offers a dialog only when its opener is
// registered. Window placement is read at the end of construction and written on exit.
constexpr const char* kSettings = "Settings";

// Command and control ids of the frame and of the impulse-response view's bars.
enum : int {
    // Some of these numbers appear again as literal button ids in CreatePirBar, 1098 and 1499
    // among them, so that a button and its tool send the same command. Change both places
    // together.
    ID_MEASURE = 172,
    ID_CURSOR_AT_MAX = 1499,
    ID_SET_MARKER = 32818,
    ID_DELETE_MARKER = 32819,
    ID_BW_BACKGROUND = 37545,
    ID_GATE_IN_METRES = 37742,
    ID_COPY = 57634,
    ID_INVERT_PHASE = 1098,
};

wxArrayString Items(std::initializer_list<const char*> texts) {
    wxArrayString items;
    for (const char* t : texts)
        items.Add(t);
    return items;
}

// The position in this list is the generator type kept in the settings, since UpdateAnalyzerBars
// selects by it. Reordering would change the meaning of stored types and of the ranges tested in
// GeneratorRefusal, where 3 to 5 are the PN entries. The list is static because it is built once
// and then indexed by CreateFrBar.
const wxArrayString& GeneratorItems() {
    static const wxArrayString items = Items({"External", "White noise", "Pink noise", "PN white", "PN pink",
                                              "PN speech", "Sine", "Two Sine", "Multitone", "Square", "Triangle",
                                              "Jitter test"});
    return items;
}

// The entry is selected through GetSampleRateIndex, so the order here has to agree with the
// numbering that function returns.
wxArrayString SampleRateItems() {
    return Items({"8000", "11025", "16000", "22050", "32000", "44100", "48000", "88200", "96000", "192000"});
}

// Doubling from 4096 to 131072 gives six entries, which GetFftLengthIndex has to number in the
// same order.
wxArrayString FftLengthItems() {
    wxArrayString items;
    for (int n = 4096; n <= 131072; n *= 2)
        items.Add(wxString::Format("%d", n));
    return items;
}

// The index is the stored WindowType. Entry 0 must stay "Uniform", because TransformBlock skips
// the multiplication for type 0.
wxArrayString WindowItems() {
    return Items({"Uniform", "Hanning", "Blackman3", "Blackman4", "Kaiser5", "Kaiser7", "FlatTop"});
}

// A labelled control in a horizontal bar.
void AddLabelled(wxWindow* bar, wxSizer* row, const char* label, wxWindow* control) {
    // A null label places the control alone, which is how the bars add their buttons.
    if (label && *label)
        row->Add(new wxStaticText(bar, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    row->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 3);
}

// Shows a stored value in a bar's choice without sending a command event, so filling a bar does
// not act like a user's selection. An index outside the list leaves the present selection, and an
// id that is not a choice in this bar is ignored.
void Select(wxPanel* bar, int id, int index) {
    if (auto* choice = wxDynamicCast(bar->FindWindow(id), wxChoice))
        if (index >= 0 && index < static_cast<int>(choice->GetCount()))
            choice->SetSelection(index);
}

// A tool image for the commands without a stock picture: the command's short text.
wxBitmap TextToolBitmap(const wxString& text, int width, int height) {
    wxBitmap bitmap(width, height);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetTextForeground(*wxBLACK);
    wxFont font = wxNORMAL_FONT->Bold();
    // The text height is three fifths of the image, for example 14 pixels in an image 24 high,
    // which leaves a margin above and below.
    font.SetPixelSize(wxSize(0, height * 3 / 5));
    dc.SetFont(font);
    const wxSize extent = dc.GetTextExtent(text);
    dc.DrawText(text, (width - extent.x) / 2, (height - extent.y) / 2);
    // The bitmap has to be released from the drawing context before it is handed on, as a bitmap
    // still selected there must not be used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

}  // namespace

wxIMPLEMENT_CLASS(CMainFrame, wxDocParentFrame);

// The mode numbers double as menu command ids. That lets one handler serve all four modes and pass
// the event's id on as the target mode.
wxBEGIN_EVENT_TABLE(CMainFrame, wxDocParentFrame)
    EVT_CLOSE(CMainFrame::OnClose)
    EVT_MENU(kModeImpulseResponse, CMainFrame::OnModeCommand)
    EVT_MENU(kModeSpectrumAnalyzer, CMainFrame::OnModeCommand)
    EVT_MENU(kModeDualChannelFr, CMainFrame::OnModeCommand)
    EVT_MENU(kModeSingleChannelFr, CMainFrame::OnModeCommand)
    EVT_UPDATE_UI(kModeImpulseResponse, CMainFrame::OnUpdateModeCommand)
    EVT_UPDATE_UI(kModeSpectrumAnalyzer, CMainFrame::OnUpdateModeCommand)
    EVT_UPDATE_UI(kModeDualChannelFr, CMainFrame::OnUpdateModeCommand)
    EVT_UPDATE_UI(kModeSingleChannelFr, CMainFrame::OnUpdateModeCommand)
wxEND_EVENT_TABLE()

CMainFrame::CMainFrame(wxDocManager* manager, SettingsStore* profile)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, "Kelvo", wxDefaultPosition, wxSize(1000, 700)),
      profile_(profile) {
    // Get() finds the frame through this registration, so it comes before any bar or view is made
    // that may ask for it.
    SetViewHost(this);
    InstallWxAssertFilter();  // the menus use the program's command numbers above 32767
    SetIcon(wxArtProvider::GetIcon(wxART_EXECUTABLE_FILE, wxART_FRAME_ICON));

    wxSize ppi = wxGetDisplayPPI();
    // The tool bar, the status panes and the minimum size all read dpi_, so it is set before they
    // are created.
    dpi_ = EffectiveDpi(ppi.x);

    CreateToolBarForMode(Mode);
    CreateStatusPanes();
    CreateDialogBars();
    // The result is used without a test: the starting Mode must be an entry of the measurement
    // mode table.
    SwitchMenu(FindMeasurementMode(Mode)->MenuId);

    const int screenWidth = wxDisplay(0u).GetGeometry().GetWidth();
    const FrameSize minimum = MinimumFrameSize(screenWidth, dpi_);
    SetMinSize(wxSize(minimum.Width, minimum.Height));

    BindCommands();
    BindAcquisition();
    RestorePlacement();
    // Bound after RestorePlacement, so that sizing events raised directly by the restore do not
    // reach OnSizeOrMove.
    Bind(wxEVT_SIZE, &CMainFrame::OnSizeOrMove, this);
    Bind(wxEVT_MOVE, &CMainFrame::OnSizeOrMove, this);
}

CMainFrame::~CMainFrame() {
    // Another host may have been registered in the meantime; that registration is left alone.
    if (GetViewHost() == this)
        SetViewHost(nullptr);
}

// The registered view host is the frame; one registry for both views of it.
CMainFrame* CMainFrame::Get() { return dynamic_cast<CMainFrame*>(GetViewHost()); }

// Runs on exit and in SwitchMode, there only once the new view has been created, so a failed
// switch does not interrupt a running capture.
void CMainFrame::CloseStreams() {
    SoundCloseOutputIfOpen();
    SoundCloseInputIfOpen();
}

// The store given to the constructor takes precedence over the application's own. The result is
// null when neither exists, so callers have to test it.
SettingsStore* CMainFrame::Profile() const {
    if (profile_)
        return profile_;
    if (auto* app = dynamic_cast<CRtaApp*>(wxApp::GetInstance()))
        return &app->Profile();
    return nullptr;
}

void CMainFrame::CreateToolBarForMode(int mode) {
    if (wxToolBar* old = GetToolBar()) {
        // wxFrame accepts a new tool bar only when it holds none. Clearing the pointer first also
        // keeps the frame from referring to the destroyed bar.
        SetToolBar(nullptr);
        old->Destroy();
    }
    const ToolBarMetrics metrics = ToolBarMetricsForDpi(dpi_);
    const wxSize image(metrics.ImageWidth, metrics.ImageHeight);
    wxToolBar* bar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TOP);
    bar->SetToolBitmapSize(image);
    bar->AddTool(wxID_NEW, "New", wxArtProvider::GetBitmap(wxART_NEW, wxART_TOOLBAR, image), "New");
    bar->AddTool(wxID_OPEN, "Open", wxArtProvider::GetBitmap(wxART_FILE_OPEN, wxART_TOOLBAR, image), "Open");
    bar->AddTool(wxID_SAVE, "Save", wxArtProvider::GetBitmap(wxART_FILE_SAVE, wxART_TOOLBAR, image), "Save");
    // These tools are the only difference between the modes' tool bars, which is why SwitchMode
    // rebuilds the bar only when it enters or leaves the impulse-response mode.
    if (mode == kModeImpulseResponse) {
        bar->AddSeparator();
        bar->AddTool(ID_MEASURE, "Measure", TextToolBitmap("IR", image.x, image.y), "Impulse response / Time record",
                     wxITEM_NORMAL);
        bar->SetToolLongHelp(ID_MEASURE, "Measure impulse response or record signal");
        bar->AddTool(ID_CURSOR_AT_MAX, "Max", TextToolBitmap("Max", image.x, image.y), "Cursor at max");
        bar->SetToolLongHelp(ID_CURSOR_AT_MAX, "Set cursor at max. position");
        bar->AddTool(kFramePirRemoveDc, "DC", TextToolBitmap("DC", image.x, image.y), "Remove DC");
        bar->SetToolLongHelp(kFramePirRemoveDc, "Removes DC");
        bar->AddTool(ID_INVERT_PHASE, "Inv", TextToolBitmap("Inv", image.x, image.y), "Invert phase");
        bar->SetToolLongHelp(ID_INVERT_PHASE, "Inverts phase");
    }
    bar->AddSeparator();
    bar->AddTool(wxID_HELP, "Help", wxArtProvider::GetBitmap(wxART_HELP, wxART_TOOLBAR, image), "Help");
    // wxToolBar shows tools added since the last Realize only after this call, so it stays behind
    // the last AddTool.
    bar->Realize();
}

void CMainFrame::CreateStatusPanes() {
    wxStatusBar* bar = CreateStatusBar(4);
    // The panes are never narrower than their widest text in the desktop's status font,
    // which on most desktops is wider than the pixel widths the panes were planned with.
    const int padding = 16;
    // The larger width wins: with a planned width of 60 and a text 70 pixels wide, the pane
    // becomes 86 with its padding.
    const int level = std::max(LevelPaneWidth(dpi_), bar->GetTextExtent(" L:-100.0").x + padding);
    const int unit = std::max(UnitPaneWidth(dpi_), bar->GetTextExtent(" dBFS").x + 2 * padding);
    // The -1 makes the first pane take whatever width the three fixed panes leave over.
    const int widths[4] = {-1, level, level, unit};
    const int styles[4] = {wxSB_FLAT, wxSB_NORMAL, wxSB_NORMAL, wxSB_NORMAL};
    SetStatusWidths(4, widths);
    GetStatusBar()->SetStatusStyles(4, styles);
    SetStatusText(" L:-100.0", 1);
    SetStatusText(" R:-100.0", 2);
    SetStatusText(LevelUnitPaneText(Mode), 3);
}

void CMainFrame::CreateDialogBars() {
    auto* layout = new wxBoxSizer(wxVERTICAL);
    // Both sizers must exist before ShowBarsForMode, because Bar() adds each new panel to one of
    // them. The top bars keep their natural height, and the view row takes the remaining space.
    topBars_ = new wxBoxSizer(wxVERTICAL);
    viewRow_ = new wxBoxSizer(wxHORIZONTAL);
    layout->Add(topBars_, 0, wxEXPAND);
    layout->Add(viewRow_, 1, wxEXPAND);
    SetSizer(layout);
    // Only the starting mode's bars are built now; each other bar is built the first time
    // its mode shows it or someone asks for it, which keeps the start short.
    ShowBarsForMode(Mode);
    // This fills only bars that are shown, so it has to follow ShowBarsForMode.
    UpdateAnalyzerBars();
}

// Returns the address of the member and not the panel, so Bar() can both test it and store a newly
// made panel there. The numbers are the FrameBar values; an unknown one gives null.
wxPanel** CMainFrame::BarSlot(int dialogId) {
    switch (dialogId) {
    case 140: return &analyzerBar_;
    case 159: return &frBar_;
    case 158: return &pirBar_;
    case 1078: return &pirSideBar_;
    case 218: return &graphBar_;
    default: return nullptr;
    }
}

// Keep these cases the same as in BarSlot: Bar() uses the result without a test once a slot has
// been found.
wxPanel* CMainFrame::MakeBar(int dialogId) {
    switch (dialogId) {
    case 140: return CreateAnalyzerBar();
    case 159: return CreateFrBar();
    case 158: return CreatePirBar();
    case 1078: return CreatePirSideBar();
    case 218: return CreateGraphBar();
    default: return nullptr;
    }
}

// Returns the bar, building it on the first request; null means an unknown id. The slot is filled
// before the comparison with pirBar_, since that comparison and UpdatePirBar both read the member.
// Later calls return the same panel, so the sizer entry and the button routing are made once per
// bar.
wxPanel* CMainFrame::Bar(int dialogId) {
    wxPanel** slot = BarSlot(dialogId);
    if (!slot)
        return nullptr;
    if (*slot)
        return *slot;
    wxPanel* bar = MakeBar(dialogId);
    // Visibility follows the current Mode and not a coming one. SwitchMode asks for the target's
    // bars while Mode still names the old mode, so a bar new to the target stays hidden until
    // ShowBarsForMode runs.
    bar->Show(IsBarShownInMode(static_cast<FrameBar>(dialogId), Mode));
    // The top bars stack above the view; the side bars stand right of it (the views take
    // the row's first places).
    const bool side = dialogId == static_cast<int>(FrameBar::PirSide) || dialogId == static_cast<int>(FrameBar::Graph);
    (side ? viewRow_ : topBars_)->Add(bar, 0, wxEXPAND);
    // Every bar button sends its command as its menu item would, so the views and the
    // document handle each command once, whatever it came from.
    RouteBarButtonsAsCommands(bar, this);
    *slot = bar;
    // The analyser bars are filled each time they are shown; the impulse-response bar
    // follows the analysis settings whether it shows or not.
    if (bar == pirBar_)
        UpdatePirBar();
    return bar;
}

wxPanel* CMainFrame::CreateAnalyzerBar() {
    // The ids 1000, 1002, 1066 and 1067 occur in the transfer-function bar as well. Lookups
    // therefore go through the panel's own FindWindow and not through the frame's.
    auto* bar = new wxPanel(this, 140);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    AddLabelled(bar, row, "Generator", new wxChoice(bar, 1046, wxDefaultPosition, wxDefaultSize, GeneratorItems()));
    AddLabelled(bar, row, "Input", new wxChoice(bar, 1261, wxDefaultPosition, wxDefaultSize, Items({"Left", "Right"})));
    AddLabelled(bar, row, "Fs", new wxChoice(bar, 1000, wxDefaultPosition, wxDefaultSize, SampleRateItems()));
    AddLabelled(bar, row, "FFT", new wxChoice(bar, 1002, wxDefaultPosition, wxDefaultSize, FftLengthItems()));
    AddLabelled(bar, row, "Window", new wxChoice(bar, 1010, wxDefaultPosition, wxDefaultSize, WindowItems()));
    AddLabelled(bar, row, "Averaging",
                new wxChoice(bar, 1066, wxDefaultPosition, wxDefaultSize,
                             Items({"None", "Linear", "Exp", "Peak Hold"})));
    AddLabelled(bar, row, nullptr, new wxButton(bar, 1067, "Reset"));
    bar->SetSizer(row);
    return bar;
}

wxPanel* CMainFrame::CreateFrBar() {
    auto* bar = new wxPanel(this, 159);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxArrayString generators;
    // Only types 0 to 5, "External" to "PN speech", are offered here. The indices still equal the
    // generator types, so Select can use TfGenType directly; a stored type of 6 or more leaves the
    // choice as it was.
    for (int i = 0; i < 6; ++i)
        generators.Add(GeneratorItems()[i]);
    AddLabelled(bar, row, "Generator", new wxChoice(bar, 1205, wxDefaultPosition, wxDefaultSize, generators));
    AddLabelled(bar, row, "Input", new wxChoice(bar, 1628, wxDefaultPosition, wxDefaultSize, Items({"Left", "Right"})));
    AddLabelled(bar, row, "Fs", new wxChoice(bar, 1000, wxDefaultPosition, wxDefaultSize, SampleRateItems()));
    AddLabelled(bar, row, "FFT", new wxChoice(bar, 1002, wxDefaultPosition, wxDefaultSize, FftLengthItems()));
    AddLabelled(bar, row, "Delay(ms)", new wxTextCtrl(bar, 1305, "", wxDefaultPosition, wxSize(70, -1)));
    // "Peak Hold" is missing here, but it is the last entry of the analyser's list, so indices 0
    // to 2 mean the same averaging types in both bars.
    AddLabelled(bar, row, "Averaging",
                new wxChoice(bar, 1066, wxDefaultPosition, wxDefaultSize, Items({"None", "Linear", "Exp"})));
    AddLabelled(bar, row, nullptr, new wxButton(bar, 1067, "Reset"));
    bar->SetSizer(row);
    return bar;
}

wxPanel* CMainFrame::CreatePirBar() {
    auto* bar = new wxPanel(this, 158);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    AddLabelled(bar, row, "FFT",
                new wxChoice(bar, 1074, wxDefaultPosition, wxDefaultSize,
                             Items({"1k", "2k", "4k", "8k", "16k", "32k", "64k", "128k", "256k", "512k"})));
    AddLabelled(bar, row, "IR Wnd",
                new wxChoice(bar, 1095, wxDefaultPosition, wxDefaultSize,
                             Items({"Uniform", "Hann 12%", "Hann 25%", "Hann 50%"})));
    wxArrayString signalWindows = WindowItems();
    // Becomes entry 7, after the seven shared windows. WindowItems returns a fresh array, so the
    // other bars' lists are not changed.
    signalWindows.Add("Exp");
    AddLabelled(bar, row, "Sig Wnd", new wxChoice(bar, 1569, wxDefaultPosition, wxDefaultSize, signalWindows));
    AddLabelled(bar, row, "PreDelay (ms)", new wxTextCtrl(bar, 1296, "", wxDefaultPosition, wxSize(70, -1)));
    AddLabelled(bar, row, nullptr, new wxButton(bar, 1302, "Get", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT));
    AddLabelled(bar, row, nullptr, new wxButton(bar, 1301, "Zero", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT));
    AddLabelled(bar, row, nullptr, new wxButton(bar, 1098, "Inv", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT));
    AddLabelled(bar, row, nullptr, new wxButton(bar, 1499, "Max", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT));
    bar->SetSizer(row);
    return bar;
}

wxPanel* CMainFrame::CreateGraphBar() {
    auto* bar = new wxPanel(this, 218);
    auto* column = new wxBoxSizer(wxVERTICAL);
    const struct { int id; const char* label; } spins[] = {{1104, "Top"}, {1207, "Range"}, {1209, "FrHigh"}, {1208, "FrLow"}};
    for (const auto& s : spins) {
        column->Add(new wxStaticText(bar, wxID_ANY, s.label), 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 6);
        // Each click is one step; the position goes back to 0 so no range end is reached.
        auto* spin = new wxSpinButton(bar, s.id, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        spin->SetRange(-1000, 1000);
        spin->SetValue(0);
        column->Add(spin, 0, wxALIGN_CENTER_HORIZONTAL);
    }
    column->Add(new wxButton(bar, 194, "Fit", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0, wxEXPAND | wxTOP, 8);
    // A window id stays below 32767; the "Set" button sends the graph-setup command 32776.
    auto* set = new wxButton(bar, wxID_ANY, "Set", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    SetBarButtonCommand(set, 32776);
    column->Add(set, 0, wxEXPAND | wxTOP, 2);
    bar->SetSizer(column);
    return bar;
}

wxPanel* CMainFrame::CreatePirSideBar() {
    auto* bar = new wxPanel(this, 1078);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The three helpers build the column from top to bottom: a group opens a titled box, and the
    // other two add controls to the box they are given. Those controls take the static box as
    // their parent, the arrangement wxWidgets recommends for controls inside a wxStaticBoxSizer.
    auto group = [&](const char* title) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, bar, title);
        column->Add(box, 0, wxEXPAND | wxALL, 2);
        return box;
    };
    auto button = [&](wxStaticBoxSizer* box, int id, const char* text) {
        box->Add(new wxButton(box->GetStaticBox(), id, text, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0,
                 wxEXPAND | wxTOP, 1);
    };
    // The view reads each click as one step and sets the position back to 0, so a spin
    // never runs into the end of its range.
    auto spin = [&](wxStaticBoxSizer* box, int id, long style) {
        auto* button = new wxSpinButton(box->GetStaticBox(), id, wxDefaultPosition, wxDefaultSize, style);
        button->SetRange(-1000, 1000);
        button->SetValue(0);
        box->Add(button, 0, wxALIGN_CENTER_HORIZONTAL);
    };
    wxStaticBoxSizer* marker = group("Marker");
    button(marker, 1099, "Set");
    button(marker, 1101, "Del");
    wxStaticBoxSizer* offset = group("Offset");
    spin(offset, 1309, wxSP_VERTICAL);
    button(offset, 1089, "Null");
    wxStaticBoxSizer* gain = group("Gain");
    spin(gain, 1312, wxSP_VERTICAL);
    button(gain, 1083, "Max");
    button(gain, 1084, "Min");
    wxStaticBoxSizer* zoom = group("Zoom");
    spin(zoom, 1085, wxSP_VERTICAL);
    button(zoom, 1087, "Max");
    button(zoom, 1088, "Min");
    wxStaticBoxSizer* scroll = group("Scroll");
    spin(scroll, 1086, wxSP_HORIZONTAL);
    bar->SetSizer(column);
    return bar;
}

// Shows the mode's bars and hides the others. Only bars that are to be shown go through Bar(),
// which builds them; the rest are looked up by their slot and skipped while they do not exist. The
// slot address is dereferenced untested, so a bar added to this list needs its case in BarSlot
// too.
void CMainFrame::ShowBarsForMode(int mode) {
    for (FrameBar bar : {FrameBar::Analyzer, FrameBar::Fr, FrameBar::Pir, FrameBar::PirSide, FrameBar::Graph}) {
        const bool shown = IsBarShownInMode(bar, mode);
        wxPanel* panel = shown ? Bar(static_cast<int>(bar)) : *BarSlot(static_cast<int>(bar));
        if (panel)
            panel->Show(shown);
    }
}

// Copies the analysis settings into the bar. Before the bar exists there is nothing to do, since
// Bar() calls this once it has built it.
void CMainFrame::UpdatePirBar() {
    if (!pirBar_)
        return;
    const PirAnalysisSettings* analysis = GetPirAnalysisSettings();
    Select(pirBar_, 1074, GetPirFftLengthIndex(analysis->FftLength));
    Select(pirBar_, 1095, analysis->FrWindow);
    Select(pirBar_, 1569, analysis->SpectrumWindow);
    if (auto* edit = wxDynamicCast(pirBar_->FindWindow(1296), wxTextCtrl))
        edit->ChangeValue(wxString::Format("%.3f", analysis->PreDelay)); // no re-read of the rounded text
}

// Copies the stored settings into whichever of the two bars is shown. A hidden bar is skipped and
// may hold old values until SwitchMode shows it and calls this again. Mode must already name the
// new mode, as the input labels and the delay edit depend on it.
void CMainFrame::UpdateAnalyzerBars() {
    if (analyzerBar_ && analyzerBar_->IsShown()) {
        const AnalyzerSettings* rta = GetRtaSettings();
        Select(analyzerBar_, 1046, GetGeneratorSettings()->SpectrumGenType);
        Select(analyzerBar_, 1002, GetFftLengthIndex(rta->FftLength));
        Select(analyzerBar_, 1000, GetSampleRateIndex(rta->SampleRate));
        Select(analyzerBar_, 1010, rta->WindowType);
        Select(analyzerBar_, 1066, rta->AveragingType);
        Select(analyzerBar_, 1261, rta->InputChannel);
    }
    if (frBar_ && frBar_->IsShown()) {
        const AnalyzerSettings* tf = GetTfSettings();
        Select(frBar_, 1205, GetGeneratorSettings()->TfGenType);
        Select(frBar_, 1002, GetFftLengthIndex(tf->FftLength));
        Select(frBar_, 1000, GetSampleRateIndex(tf->SampleRate));
        Select(frBar_, 1066, tf->AveragingType);
        if (auto* input = wxDynamicCast(frBar_->FindWindow(1628), wxChoice)) {
            // The texts change with the mode because both transfer-function modes share this one
            // choice. Index 0 stays the left input and index 1 the right one, whatever the label
            // says.
            const bool single = Mode == kModeSingleChannelFr;
            input->SetString(0, single ? "Left" : "Left/R");
            input->SetString(1, single ? "Right" : "Right/L");
            input->SetSelection(tf->InputChannel);
        }
        if (auto* delay = wxDynamicCast(frBar_->FindWindow(1305), wxTextCtrl)) {
            // CaptureFlagsFor uses a delay of 0 in the single-channel mode, so the edit is
            // disabled there and its text is left as it was.
            delay->Enable(Mode != kModeSingleChannelFr);
            if (Mode != kModeSingleChannelFr)
                delay->SetValue(wxString::Format("%.3f", tf->PropagationDelay));
        }
    }
}

// Every mode other than the analyser gets the transfer-function record, the impulse-response mode
// included.
AnalyzerSettings* CMainFrame::GetActiveAnalyzerSettings() const {
    return Mode == kModeSpectrumAnalyzer ? GetRtaSettings() : GetTfSettings();
}

// The transfer-function view reaches this through the hook set in RegisterAnalyzerMode. The
// setting is written first, and then the edit shows it with three decimals. Bar() builds the panel
// if it does not exist yet, so the lookup has a panel to search.
void CMainFrame::SetChannelDelay(float delayMs) {
    GetActiveAnalyzerSettings()->PropagationDelay = delayMs;
    if (auto* edit = wxDynamicCast(Bar(static_cast<int>(FrameBar::Fr))->FindWindow(1305), wxTextCtrl))
        edit->SetValue(wxString::Format("%.3f", delayMs));
}

void CMainFrame::ShowPeakLevels(float left, float right) {
    SetStatusText(PeakLevelText(left, true), 1);
    SetStatusText(PeakLevelText(right, false), 2);
}

// Looks the view class up by its name in wxWidgets' class registry, so a mode counts as available
// only when its view is linked into the program. BuildMenuBar uses this to leave out the other
// modes.
bool CMainFrame::IsModeAvailable(int mode) {
    const MeasurementMode* m = FindMeasurementMode(mode);
    return m && wxClassInfo::FindClass(m->ViewClass) != nullptr;
}

wxView* CMainFrame::ActiveView() const {
    wxDocManager* manager = GetDocumentManager();
    return manager ? manager->GetCurrentView() : nullptr;
}

// Changes the mode while keeping the document, and returns true when the frame ends in `target`,
// also when it was there already. Everything that can refuse comes first: the mode table, the view
// class, the document and the creation of the new view. From CloseStreams on there is no way back,
// so a new step that may fail belongs before that call.
bool CMainFrame::SwitchMode(int target) {
    if (target == Mode)
        return true;
    const MeasurementMode* mode = FindMeasurementMode(target);
    if (!mode)
        return false;
    wxClassInfo* viewClass = wxClassInfo::FindClass(mode->ViewClass);
    wxView* oldView = ActiveView();
    wxDocument* document = oldView ? oldView->GetDocument() : nullptr;
    if (!viewClass || !document)
        return false;
    // The mode's bars exist before its view, so they come first in the tab order, as when
    // every bar was built with the frame.
    Bar(static_cast<int>(mode->TopBar));
    Bar(static_cast<int>(mode->SideBar));

    // The question is asked while the old view and its channel records still exist, because both
    // go further down. Answering no only skips the conversion; the switch goes on.
    if (target == kModeImpulseResponse && (Mode == kModeSingleChannelFr || Mode == kModeDualChannelFr) && HasRun == 1) {
        if (AskYesNo("Convert to impulse response?"))
            if (auto* convertible = dynamic_cast<IConvertToImpulseResponse*>(oldView))
                convertible->ConvertToImpulseResponse();
    }

    // The new view exists before anything of the old mode is taken down, so a view that
    // cannot be created leaves the previous mode complete.
    auto* newView = dynamic_cast<wxView*>(viewClass->CreateObject());
    if (!newView)
        return false;
    // Attaches the view to the document before OnCreate, so the document has two views for a
    // while. That is what lets the old one be deleted later without leaving the document empty.
    newView->SetDocument(document);
    if (!newView->OnCreate(document, 0)) {
        // The wxView destructor also takes the view off the document's list, so the old view
        // remains as the only one.
        delete newView;
        return false;
    }

    // Capture stops before the channel records are cleared and before the old view is deleted.
    CloseStreams();
    if (auto* rtaDoc = wxDynamicCast(document, CRtaDoc))
        rtaDoc->ClearChannelRecords();

    const int previous = Mode;
    // Set before the bars are updated, because UpdateAnalyzerBars reads Mode for its labels. The
    // old value is kept to tell whether the tool bar has to change.
    Mode = target;
    if ((previous == kModeImpulseResponse) != (target == kModeImpulseResponse))
        CreateToolBarForMode(target);
    ShowBarsForMode(target);
    if (target != kModeImpulseResponse)
        UpdateAnalyzerBars();
    else
        UpdatePirBar();
    SetStatusText(LevelUnitPaneText(target), 3);

    // ViewWindow gives null for a view that has attached no window, so each side is tested
    // separately.
    if (wxWindow* old = ViewWindow(oldView))
        old->Hide();
    if (wxWindow* fresh = ViewWindow(newView))
        fresh->Show();
    newView->OnUpdate(nullptr, nullptr);
    // Makes the new view the document manager's current one while the old view still exists, so
    // ActiveView() does not lead to a deleted view.
    newView->Activate(true);
    Layout();
    // Must stay behind SetDocument of the new view: by default a wxDocument deletes itself when
    // its last view is removed.
    delete oldView;

    SwitchMenu(mode->MenuId);
    // Each entry into a measuring mode starts without a finished run, even from one
    // transfer-function mode to the other. The conversion question therefore concerns only what
    // was measured in the mode being left.
    if (target != kModeImpulseResponse)
        HasRun = 0;
    return true;
}

void CMainFrame::OnModeCommand(wxCommandEvent& event) { SwitchMode(event.GetId()); }

void CMainFrame::OnUpdateModeCommand(wxUpdateUIEvent& event) { event.Check(event.GetId() == Mode); }

// Place 0 puts the view left of the side bars, and proportion 1 gives it the width they leave. The
// list only remembers which window belongs to which view; ViewWindow searches it when the mode
// changes.
void CMainFrame::AttachViewWindow(wxView* view, wxWindow* window) {
    viewWindows_.push_back({view, window});
    if (viewRow_)
        viewRow_->Insert(0, window, 1, wxEXPAND);
    Layout();
}

void CMainFrame::DetachViewWindow(wxView* view) {
    for (auto it = viewWindows_.begin(); it != viewWindows_.end(); ++it)
        if (it->view == view) {
            // Detach takes the window out of the sizer without destroying it, so its owner still
            // has to do that.
            if (viewRow_)
                viewRow_->Detach(it->window);
            // Erasing invalidates the loop's iterator, hence the return straight after it.
            viewWindows_.erase(it);
            return;
        }
}

wxWindow* CMainFrame::ViewWindow(wxView* view) const {
    for (const PlacedView& v : viewWindows_)
        if (v.view == view)
            return v.window;
    return nullptr;
}

// Builds a complete new menu bar for one mode's menu number; SwitchMenu gives it to the frame.
// Number 128 gets the impulse-response menus, any other number the recorder and generator menus.
// Commands that need a dialog or analysis window appear only if an opener is registered. "File"
// must remain the first menu, because SwitchMenu takes the recent-file list off menu 0.
wxMenuBar* CMainFrame::BuildMenuBar(int menuId) {
    wxDocManager* manager = GetDocumentManager();
    auto* file = new wxMenu;
    file->Append(wxID_NEW, "&New\tCtrl+N");
    file->Append(wxID_OPEN, "&Open...\tCtrl+O");
    file->Append(wxID_SAVE, "&Save\tCtrl+S");
    file->Append(wxID_SAVEAS, "Save &As...");
    if (HasDialogOpener(kFrameDirectivityPatterns))
        file->Append(kFrameDirectivityPatterns, "&Directivity Patterns");
    if (menuId == 128) {
        file->AppendSeparator();
        file->Append(ID_FILE_LOADANDSUM, "&Load and sum");
        file->AppendSeparator();
        auto* importResponse = new wxMenu;
        importResponse->Append(ID_FILE_IMPORT_WAV, ".&WAV file");
        importResponse->Append(ID_FILE_IMPORT_TXT, "&ASCII file (.txt)");
        importResponse->Append(ID_FILE_IMPORT_WMB, "WinMLS .WM&B file");
        importResponse->Append(ID_FILE_IMPORT_TIM, "&MLSSA .TIM file");
        importResponse->Append(ID_FILE_IMPORT_MLSSA, "MLSSA ASCII file (.&txt)");
        file->AppendSubMenu(importResponse, "I&mport Impulse Response from...");
        auto* importSignal = new wxMenu;
        importSignal->Append(ID_FILE_IMPORT_SIGNAL_WAV, ".&WAV file");
        importSignal->Append(ID_FILE_IMPORT_SIGNAL_TXT, "&ASCII file (.txt)");
        file->AppendSubMenu(importSignal, "Import Signal Time &Record from...");
        auto* exportAs = new wxMenu;
        exportAs->Append(ID_FILE_EXPORT_TXT, "&ASCII (.txt) file");
        exportAs->Append(ID_FILE_EXPORT_CSV, "Excel .&CSV file");
        exportAs->Append(ID_FILE_EXPORT_MLSSA, "&MLSSA ASCII file");
        exportAs->Append(ID_FILE_EXPORT_WAV_PCM16, ".WAV file (&PCM 16-bit)");
        exportAs->Append(ID_FILE_EXPORT_WAV_FLOAT, ".WA&V file (FLOAT 32-bit)");
        file->AppendSubMenu(exportAs, "&Export as...");
        if (HasPirAnalysisOpener(kFramePirSeriesFrExport))
            file->Append(kFramePirSeriesFrExport, "Export (spatial) &Frequency response ");
        file->Append(ID_OPTIONS_CSV_FORMAT, "Op&tions");
        file->Append(kFramePirFileInfo, "&Info");
    }
    file->AppendSeparator();
    file->Append(wxID_EXIT, "E&xit");
    if (manager) {
        // The manager fills each menu it knows with the recent files, so a new menu is registered
        // first and then filled by itself. Doing this after "Exit" puts the files at the end of
        // the menu.
        manager->FileHistoryUseMenu(file);
        manager->FileHistoryAddFilesToMenu(file);
    }

    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");

    if (menuId == 128) {
        auto* measure = new wxMenu;
        measure->Append(ID_MEASURE, "Impulse &response / Time record\tCtrl+R");
        measure->Append(kFramePirSignalRecord, "&Signal time record\tCtrl+T");
        if (HasPirAnalysisOpener(kFramePirSeriesRecord))
            measure->Append(kFramePirSeriesRecord, "Spatial impulse response &group record\tCtrl+G");
        bar->Append(measure, "&Measure");

        auto* view = new wxMenu;
        view->Append(ID_COPY, "&Copy\tCtrl+C");
        view->AppendSeparator();
        view->Append(ID_SET_MARKER, "Set &Marker");
        view->Append(ID_DELETE_MARKER, "&Delete Marker");
        view->Append(ID_CURSOR_AT_MAX, "Cursor &at max");
        view->AppendSeparator();
        view->Append(ID_BW_BACKGROUND, "&B/W background color\tCtrl+B");
        view->AppendCheckItem(ID_GATE_IN_METRES, "&Gate time  (m @ 344m/s)");
        bar->Append(view, "&View");

        // The document's overlay record, drawn under the record.
        auto* overlay = new wxMenu;
        overlay->Append(ID_OVERLAY_SET, "&Set as overlay");
        overlay->Append(ID_OVERLAY_LOAD, "&Load as overlay");
        overlay->Append(ID_OVERLAY_DELETE, "&Delete overlay");
        overlay->Append(ID_OVERLAY_INFO, "Overlay &Info");
        bar->Append(overlay, "&Overlay");

        auto* edit = new wxMenu;
        edit->Append(kFramePirInvert, "&Invert");
        edit->Append(kFramePirRotateAtCursor, "&Rotate at cursor");
        edit->Append(kFramePirRemoveDc, "Remove &DC");
        edit->Append(kFramePirTruncate, "&Truncate to [cursor, marker]");
        edit->Append(kFramePirScaleAmplitude, "&Scale amplitude");
        edit->Append(kFramePirResample, "Resample to &lower frequency");
        edit->Append(kFramePirScaleModel, "Scale acoustic &model response");
        // Inserted at position 1, so "Edit" follows "File" although "Measure", "View" and
        // "Overlay" were added earlier.
        bar->Insert(1, edit, "&Edit");

        auto* analysis = new wxMenu;
        // A signal record's spectrum opens from both single-gated commands.
        const bool recordSpectrum = HasPirAnalysisOpener(kPirRecordSpectrumWindow);
        // One command serves impulse responses and signal records, so either of the two openers is
        // enough to offer it.
        if (HasPirAnalysisOpener(kFramePirSmoothedFr) || recordSpectrum)
            analysis->Append(kFramePirSmoothedFr, "Single-gated smoothed &Frequency response / Spectrum");
        if (HasPirAnalysisOpener(kFramePirDftFr) || recordSpectrum)
            analysis->Append(kFramePirDftFr, "&Unsmoothed DFT frequency response / Spectrum");
        // Dual gating has no opener of its own to test: it depends on the smoothed window, which
        // both gatings share.
        if (HasPirAnalysisOpener(kFramePirSmoothedFr))
            analysis->Append(kFramePirDualGatedFr, "&Dual-gated smoothed frequency response");
        if (HasPirAnalysisOpener(kFramePirFrDistortion))
            analysis->Append(kFramePirFrDistortion, "Fre&quency response and distortions");
        const struct {
            int id;
            const char* text;
        } decay[] = {{kFramePirCsd, "&Cumulative spectrum"}, {kFramePirBurstDecay, "&Burst decay"}};
        for (const auto& item : decay)
            if (HasPirAnalysisOpener(item.id))
                analysis->Append(item.id, item.text);
        // The separator is added only when an item stands above it, so the menu cannot begin with
        // a line.
        if (analysis->GetMenuItemCount() > 0)
            analysis->AppendSeparator();
        analysis->Append(kFramePirEtc, "&ETC -Impulse Response Envelope");
        analysis->Append(kFramePirStepResponse, "Step respo&nse");
        const struct {
            int id;
            const char* text;
        } registered[] = {{kFramePirMtf, "&Modulation transfer fuction"}, {kFramePirSti, "&STI"},
                          {kFramePirStipa, "STI&PA"}, {kFramePirStitel, "S&TITEL"}, {kFramePirRasti, "&RASTI"}};
        for (const auto& item : registered)
            if (HasPirAnalysisOpener(item.id))
                analysis->Append(item.id, item.text);
        if (HasPirAnalysisOpener(kFramePirEnergyDecay))
            analysis->Append(kFramePirEnergyDecay, "Acoustical ener&gy decay ");
        // Only the first of these commands is tested, and it stands for all five, so their openers
        // have to be registered together.
        if (HasPirAnalysisOpener(kFramePirIso3382GraphOctave)) {
            auto* iso = new wxMenu;
            iso->Append(kFramePirIso3382GraphOctave, "&Graphical presentation for 1/1 octave bands");
            iso->Append(kFramePirIso3382TableOctave, "&Table presentation for 1/1 octave bands");
            iso->Append(kFramePirIso3382GraphThird, "G&raphical presentation for 1/3 octave bands");
            iso->Append(kFramePirIso3382TableThird, "Ta&ble presentation for 1/3 octave bands");
            iso->AppendSeparator();
            iso->Append(kFramePirIso3382Setup, "&Setup ");
            analysis->AppendSubMenu(iso, "&Automatic ISO3382 evaluation");
        }
        if (HasPirAnalysisOpener(kFramePirSpatialParameters))
            analysis->Append(kFramePirSpatialParameters, "Spatia&l acoustical parameters");
        bar->Append(analysis, "&Analysis");
    } else {
        auto* recorder = new wxMenu;
        recorder->Append(32772, "&Run");
        recorder->Append(32774, "&Stop");
        bar->Append(recorder, "&Recorder");

        auto* generator = new wxMenu;
        generator->Append(32779, "&Run");
        generator->Append(32780, "&Stop");
        if (HasDialogOpener(kFrameGeneratorSetup))
            generator->Append(kFrameGeneratorSetup, "&Configure");
        bar->Append(generator, "&Generator");

        auto* view = new wxMenu;
        view->Append(32776, "&Graph setup");
        bar->Append(view, "&View");
        // Lets the mode add its own menus, which land between "View" and "Setup" because the call
        // stands here.
        AppendModeMenus(menuId, bar);
        // Positions 0 to 3 are New, Open, Save and Save As, so 4 puts the item directly after them
        // and ahead of the optional directivity entry.
        if (menuId == 130)
            file->Insert(4, kFrameSaveAsPir, "Save as P&IR");
    }

    auto* setup = new wxMenu;
    if (HasDialogOpener(kFrameAudioDevices))
        setup->Append(kFrameAudioDevices, "&Audio devices");
    if (HasDialogOpener(kFrameCalibrateDevices))
        setup->Append(kFrameCalibrateDevices, "&Calibrate devices");
    if (HasDialogOpener(kFrameMeasurementSetup) && menuId != 128)
        setup->Append(kFrameMeasurementSetup, "&Measurement");
    // The other modes reach the generator setup through "Configure" in their generator menu. Mode
    // menu 128 has no such menu, so the command goes here.
    if (HasDialogOpener(kFrameGeneratorSetup) && menuId == 128)
        setup->Append(kFrameGeneratorSetup, "Setup Generator &signals");
    if (HasDialogOpener(kFrameSaveGeneratorWav))
        setup->Append(kFrameSaveGeneratorWav, "Save in .&wav file");
    if (HasDialogOpener(kFrameMultitoneFilter))
        setup->Append(kFrameMultitoneFilter, "&Define multitone output  filter ");
    if (menuId == 128 && HasDialogOpener(kFramePirAnalysisParameters))
        setup->Append(kFramePirAnalysisParameters, "Anal&ysis parameters");
    if (menuId == 128 && HasPirAnalysisOpener(kFramePirRotatingTurntable))
        setup->Append(kFramePirRotatingTurntable, "&Rotating turntable");
    if (setup->GetMenuItemCount() > 0)
        setup->AppendSeparator();
    setup->Append(kFrameColors, "C&olors and grid style");
    setup->AppendCheckItem(kFrameThickLines, "Thick &Lines");
    setup->AppendCheckItem(kFrameThickGrid, "Thick &Grid");
    setup->Append(kFrameApplyToAllGraphs, "A&pply to all graphs");
    setup->AppendSeparator();
    setup->AppendCheckItem(kFrameUse64bitFft, "&Use 64-bit FFT");
    const struct {
        int id;
        const char* text;
        bool check;
    } analysisSetups[] = {{kFrameFrCompensation, "&FR compensation", true},
                          {kFrameMouthCompensation, "Ar&tificial mouth FR compensation", true},
                          {kFrameStiLevels, "&Noise and speech levels for STI estimation ", false},
                          {kFrameEnvironment, "&Environment data", false}};
    // Delays the separator until the first item that has an opener. If none has one, no line is
    // left at the end of the menu.
    bool separated = false;
    for (const auto& item : analysisSetups)
        if (HasDialogOpener(item.id)) {
            if (!separated)
                setup->AppendSeparator();
            separated = true;
            if (item.check)
                setup->AppendCheckItem(item.id, item.text);
            else
                setup->Append(item.id, item.text);
        }
    bar->Append(setup, "&Setup");

    auto* tools = new wxMenu;
    const struct {
        int id;
        const char* text;
    } meters[] = {{kFrameSplMeter, "&Integrating SPL meter"},
                  {kFrameOctaveSpl, "&Octave SPL and Noise Rating"},
                  {kFrameThirdOctaveSpl, "&Third octave SPL and Loudness"},
                  {kFrameThirdOctaveTimeRecord, "Third octave SPL and Loudness Time &Record"},
                  {kFrameChannelLevels, "&Levels of two input channels "}};
    for (const auto& meter : meters)
        if (HasDialogOpener(meter.id))
            tools->Append(meter.id, meter.text);
    // A menu that is not appended has no owner, so an empty one is deleted here instead of being
    // shown.
    if (tools->GetMenuItemCount() > 0)
        bar->Append(tools, "&Tools");
    else
        delete tools;

    auto* modes = new wxMenu;
    int count = 0;
    const MeasurementMode* all = MeasurementModes(&count);
    // The mode number is used as the item id; OnUpdateModeCommand compares that id with Mode to
    // place the check mark.
    for (int i = 0; i < count; ++i)
        if (IsModeAvailable(all[i].Mode))
            modes->AppendCheckItem(all[i].Mode, all[i].MenuText);
    bar->Append(modes, "Mo&de");

    auto* help = new wxMenu;
    help->Append(wxID_HELP, "&User Manual ...");
    help->Append(wxID_ABOUT, "&About ...");
    bar->Append(help, "&Help");
    return bar;
}

// Replaces the menu bar and deletes the old one, which SetMenuBar only detaches. The file history
// must let go of the old "File" menu first, or the document manager would keep a pointer to a
// deleted menu. On the first call there is no old bar, and deleting null does nothing.
void CMainFrame::SwitchMenu(int menuId) {
    wxMenuBar* old = GetMenuBar();
    if (old && GetDocumentManager() && old->GetMenuCount() > 0)
        GetDocumentManager()->FileHistoryRemoveMenu(old->GetMenu(0));
    SetMenuBar(BuildMenuBar(menuId));
    delete old;
}

void CMainFrame::RestorePlacement() {
    SettingsStore* profile = Profile();
    if (!profile)
        return;
    SettingsStore::Binary rect;
    // Sixteen bytes are the four 32-bit edges that SavePlacement writes. Any other length is
    // ignored, and the frame keeps the size from its constructor.
    if (profile->GetProfileBinary(kSettings, "MainFrmPos", rect) && rect.size() == 16) {
        int x = 0, y = 0, width = 0, height = 0;
        if (DecodeStoredWindowRect(rect, &x, &y, &width, &height)) {
            SetSize(wxSize(width, height));
            // A position is honoured only where the window system lets a program place
            // its windows.
#ifdef __WXGTK__
            if (wxGetDisplayInfo().type == wxDisplayX11)
                Move(x, y);
#endif
        }
        // Read only when a stored rectangle was found, but applied even if decoding that rectangle
        // failed.
        if (profile->GetProfileInt(kSettings, "MainFrmMax", 0) != 0)
            Maximize(true);
    }
    // Gives normalRect_ its first value, because OnSizeOrMove is not bound yet and SavePlacement
    // may need it before the first event arrives.
    normalRect_ = GetRect();
}

void CMainFrame::SavePlacement() {
    SettingsStore* profile = Profile();
    if (!profile)
        return;
    // A maximised or iconised frame reports a rectangle that is no use as its normal size, so the
    // last one noted by OnSizeOrMove is stored instead.
    const wxRect r = IsMaximized() || IsIconized() ? normalRect_ : GetRect();
    // Right and bottom are stored as left plus width and top plus height. A frame of 1000 by 700
    // at (100, 50) gives 100, 50, 1100, 750.
    const std::int32_t v[4] = {r.GetLeft(), r.GetTop(), r.GetLeft() + r.GetWidth(), r.GetTop() + r.GetHeight()};
    std::uint8_t bytes[16];
    // Writes each value with its lowest byte first, whatever the machine's own order: 1100 becomes
    // 4C 04 00 00. The cast to unsigned comes before the shift, so a negative edge on a display to
    // the left keeps its bit pattern.
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v[i]) >> (8 * b));
    profile->WriteProfileBinary(kSettings, "MainFrmPos", bytes, sizeof bytes);
    profile->WriteProfileInt(kSettings, "MainFrmMax", IsMaximized() ? 1 : 0);
}

void CMainFrame::OnSizeOrMove(wxEvent& event) {
    // Only a normal window is noted. Otherwise maximising would overwrite the size that
    // SavePlacement has to store.
    if (!IsMaximized() && !IsIconized() && !IsFullScreen())
        normalRect_ = GetRect();
    // Without Skip the event would end here, and wxFrame would not lay out its contents after a
    // resize.
    event.Skip();
}

// Ends sound input and output first, then stores the placement while the window still exists to be
// measured.
void CMainFrame::StopForExit() {
    CloseStreams();
    SavePlacement();
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    StopForExit();
    // Passes the event on to wxDocParentFrame, whose own handler closes the documents and the
    // frame.
    event.Skip();
}
