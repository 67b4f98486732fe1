// kelvo/MainFrameCommands.cpp — the commands the main frame carries itself: the Setup menu's
// dialogs (opened through the openers the program registers), the graph-style commands, the
// 64-bit FFT option, the window captures and the controls of the impulse-response bar.
#include "kelvo/MainFrame.h"

#include "audio/SoundEngine.h"
#include "kelvo/FrameCommandRules.h"
#include "core/GraphColors.h"
#include "kelvo/MainFrameRules.h"
#include "ir/RtaDoc.h"
#include "core/SettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "dsp/Fft.h"
#include "fr/FrCompData.h"
#include "platform/UserMessages.h"
#include "ui/ColorDialogs.h"
#include "ui/GraphImage.h"
#include "ui/SaveFileDialog.h"
#include "ui/SaveFileName.h"

#include <wx/accel.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/filedlg.h>
#include <wx/settings.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <map>

namespace {

// The function-local static is built on the first call, so an opener can be registered from
// another source's static initialiser without depending on initialisation order. There is one map
// for the whole program, not one per frame.
std::map<int, FrameDialogOpener>& DialogOpeners() {
    static std::map<int, FrameDialogOpener> openers;
    return openers;
}

// When a dialog command may run: some dialogs change what a running stream uses.
enum class StreamRule { Always, NoStream, InputClosed, OutputClosed };

// One row ties a command id to the stream state it needs. BindCommands, OnDialogCommand and
// OnUpdateDialogCommand all work from these rows, so a command's menu state and its execution
// follow the same rule.
struct DialogCommand {
    int Id;
    StreamRule Rule;
};

// A new row is enough to bind a command and have it enabled and disabled, but it stays greyed
// until an opener is registered for its id. Ids must be unique, because the lookup stops at the
// first match.
const DialogCommand kDialogCommands[] = {
    {kFrameAudioDevices, StreamRule::NoStream},        {kFrameCalibrateDevices, StreamRule::NoStream},
    {kFrameGeneratorSetup, StreamRule::Always},        {kFrameSaveGeneratorWav, StreamRule::OutputClosed},
    {kFrameMultitoneFilter, StreamRule::OutputClosed}, {kFramePirAnalysisParameters, StreamRule::Always},
    {kFrameMeasurementSetup, StreamRule::NoStream},    {kFrameFrCompensation, StreamRule::InputClosed},
    {kFrameMouthCompensation, StreamRule::Always},     {kFrameStiLevels, StreamRule::Always},
    {kFrameEnvironment, StreamRule::Always},           {kFrameSplMeter, StreamRule::InputClosed},
    {kFrameOctaveSpl, StreamRule::InputClosed},        {kFrameThirdOctaveSpl, StreamRule::InputClosed},
    {kFrameThirdOctaveTimeRecord, StreamRule::InputClosed}, {kFrameChannelLevels, StreamRule::InputClosed},
    {kFrameDirectivityPatterns, StreamRule::Always},
};

const DialogCommand* FindDialogCommand(int id) {
    for (const DialogCommand& c : kDialogCommands)
        if (c.Id == id)
            return &c;
    return nullptr;
}

// Asks the sound engine at the moment of the call and keeps nothing, so the answer can differ
// between the menu update and the click. NoStream needs both directions closed; the other two look
// at one direction and ignore the other.
bool RuleAllows(StreamRule rule) {
    switch (rule) {
    case StreamRule::NoStream: return !SoundIsInputOpen() && !SoundIsOutputOpen();
    case StreamRule::InputClosed: return !SoundIsInputOpen();
    case StreamRule::OutputClosed: return !SoundIsOutputOpen();
    case StreamRule::Always: break;
    }
    return true;
}

}  // namespace

// A second registration for the same id replaces the first. A null opener erases the entry instead
// of storing null, which keeps the rule that an id present in the map has an opener that can be
// called.
void CMainFrame::SetDialogOpener(int commandId, FrameDialogOpener opener) {
    if (opener)
        DialogOpeners()[commandId] = opener;
    else
        DialogOpeners().erase(commandId);
}

namespace {
// Same scheme as the dialog openers: built on first use, shared by the program, and never holding
// a null function, so AppendModeMenus can call what it finds without a test.
std::map<int, void (*)(wxMenuBar*)>& ModeMenuAppenders() {
    static std::map<int, void (*)(wxMenuBar*)> appenders;
    return appenders;
}
}  // namespace

void CMainFrame::SetModeMenuAppender(int menuId, void (*appender)(wxMenuBar* bar)) {
    if (appender)
        ModeMenuAppenders()[menuId] = appender;
    else
        ModeMenuAppenders().erase(menuId);
}

// A menu id without an appender leaves the bar as it was.
void CMainFrame::AppendModeMenus(int menuId, wxMenuBar* bar) {
    const auto found = ModeMenuAppenders().find(menuId);
    if (found != ModeMenuAppenders().end())
        found->second(bar);
}

bool CMainFrame::HasDialogOpener(int commandId) { return DialogOpeners().count(commandId) != 0; }

// Uses find and not operator[], which would insert an empty entry for an unknown id and make
// HasDialogOpener report an opener that isn't there. Callers must test for nullptr.
FrameDialogOpener CMainFrame::DialogOpenerFor(int commandId) {
    const auto found = DialogOpeners().find(commandId);
    return found == DialogOpeners().end() ? nullptr : found->second;
}

void CMainFrame::BindCommands() {
    // Each table row gets the same pair of handlers, which tell the commands apart by the event's
    // id.
    for (const DialogCommand& c : kDialogCommands) {
        Bind(wxEVT_MENU, &CMainFrame::OnDialogCommand, this, c.Id);
        Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateDialogCommand, this, c.Id);
    }
    Bind(wxEVT_MENU, &CMainFrame::OnThickLines, this, kFrameThickLines);
    Bind(wxEVT_MENU, &CMainFrame::OnThickGrid, this, kFrameThickGrid);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateThickLines, this, kFrameThickLines);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateThickGrid, this, kFrameThickGrid);
    Bind(wxEVT_MENU, &CMainFrame::OnApplyToAllGraphs, this, kFrameApplyToAllGraphs);
    Bind(wxEVT_MENU, &CMainFrame::OnColors, this, kFrameColors);
    Bind(wxEVT_MENU, &CMainFrame::OnUse64bitFft, this, kFrameUse64bitFft);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateUse64bitFft, this, kFrameUse64bitFft);
    Bind(wxEVT_MENU, &CMainFrame::OnSaveAsPir, this, kFrameSaveAsPir);
    // This only greys the item; OnSaveAsPir tests the input again, since the stream may open after
    // the last menu update.
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(!SoundIsInputOpen()); }, kFrameSaveAsPir);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &CMainFrame::OnSystemColorsChanged, this);
    Bind(wxEVT_MENU, &CMainFrame::OnCopyFrame, this, kFrameCopyFrame);
    Bind(wxEVT_MENU, &CMainFrame::OnCopyFrameToFile, this, kFrameCopyFrameToFile);

    // The ids from here to 1302 belong to controls of the impulse-response bar and must match the
    // ids those controls are created with, or their handlers stay silent.
    Bind(wxEVT_CHOICE, &CMainFrame::OnPirFftLength, this, 1074);
    Bind(wxEVT_CHOICE, &CMainFrame::OnPirWindow, this, 1095);
    Bind(wxEVT_CHOICE, &CMainFrame::OnSignalWindow, this, 1569);
    Bind(wxEVT_TEXT, &CMainFrame::OnPreDelayText, this, 1296);
    Bind(wxEVT_MENU, &CMainFrame::OnPreDelayZero, this, 1301);  // the bar's buttons send commands
    Bind(wxEVT_MENU, &CMainFrame::OnPreDelayGet, this, 1302);

    // The two capture shortcuts have no menu item.
    wxAcceleratorEntry keys[2];
    keys[0].Set(wxACCEL_CTRL, 'P', kFrameCopyFrame);
    keys[1].Set(wxACCEL_CTRL | wxACCEL_ALT, 'P', kFrameCopyFrameToFile);
    SetAcceleratorTable(wxAcceleratorTable(2, keys));
}

// Null when no view is active or when the active one doesn't implement the interface, so every
// caller tests the result before use.
IFrameGraphView* CMainFrame::GraphView() const { return dynamic_cast<IFrameGraphView*>(ActiveView()); }

// Gives the keyboard back to the view after a bar control took it.
void CMainFrame::FocusView() {
    if (wxWindow* window = ViewWindow(ActiveView()))
        window->SetFocus();
}

// Tests the table row, the opener and the stream rule again although the menu item is greyed by
// the same tests: menu states are refreshed only now and then, and a command event can arrive in
// between.
void CMainFrame::OnDialogCommand(wxCommandEvent& event) {
    const int id = event.GetId();
    const DialogCommand* command = FindDialogCommand(id);
    FrameDialogOpener opener = DialogOpenerFor(id);
    if (!command || !opener || !RuleAllows(command->Rule))
        return;
    // Generator setup leaves here for its own method, so the registered opener is not called on
    // this path, yet one must be registered for the command to get this far.
    if (id == kFrameGeneratorSetup) {
        OnGeneratorSetup();
        return;
    }
    // A false result ends the command, so the bars and the view are refreshed only after an opener
    // returns true.
    if (!opener(this, Mode))
        return;
    // The bars show values that these dialogs can change, so they are reloaded from the settings.
    // Commands not named here need no follow-up from the frame.
    if (id == kFramePirAnalysisParameters) {
        UpdatePirBar();
    } else if (id == kFrameMeasurementSetup) {
        UpdateAnalyzerBars();
        if (wxWindow* window = ViewWindow(ActiveView()))
            window->Refresh();
    } else if (id == kFrameEnvironment) {
        if (wxWindow* window = ViewWindow(ActiveView()))
            window->Refresh();
    }
}

void CMainFrame::OnUpdateDialogCommand(wxUpdateUIEvent& event) {
    const DialogCommand* command = FindDialogCommand(event.GetId());
    event.Enable(command && HasDialogOpener(command->Id) && RuleAllows(command->Rule));
    switch (event.GetId()) {
    // Microphone compensation has separate switches for spectra and for responses; the check mark
    // shows the one that applies to the current mode, so it can change when the mode does.
    case kFrameFrCompensation:
        event.Check((Mode == kModeSpectrumAnalyzer ? GetMicFrComp().UseForSpectra : GetMicFrComp().UseForResponses) != 0);
        break;
    case kFrameMouthCompensation: event.Check(GetMouthFrComp().UseForResponses != 0); break;
    default: break;
    }
}

// Hands out pointers into the current mode's settings record, so writing through them changes the
// setting itself. Both are set or both are null, which lets callers test just one; null means the
// flags are in the global settings.
void CMainFrame::ModeThickFlags(int** thickLines, int** thickGrid) const {
    switch (Mode) {
    case kModeSpectrumAnalyzer:
        *thickLines = &GetRtaViewSettings()->ThickLines;
        *thickGrid = &GetRtaViewSettings()->ThickGrid;
        return;
    case kModeDualChannelFr:
        *thickLines = &GetFour2ViewSettings()->ThickLines;
        *thickGrid = &GetFour2ViewSettings()->ThickGrid;
        return;
    case kModeSingleChannelFr:
        *thickLines = &GetFour1ViewSettings()->ThickLines;
        *thickGrid = &GetFour1ViewSettings()->ThickGrid;
        return;
    default:
        *thickLines = nullptr;
        *thickGrid = nullptr;
        return;
    }
}

// The impulse-response mode keeps its thick-line and thick-grid flags in global settings,
// the other modes in their view's record, which their view takes before it restyles.
void CMainFrame::OnThickLines(wxCommandEvent&) {
    // The flag is flipped in the settings first and RestyleView then reads it back, so the order
    // matters. A stored 0 becomes 1, and any other value becomes 0.
    int *lines = nullptr, *grid = nullptr;
    ModeThickFlags(&lines, &grid);
    if (lines)
        *lines = *lines ? 0 : 1;
    else
        SetPirViewThickPen(GetPirViewThickPen() ? 0 : 1);
    RestyleView();
}

void CMainFrame::OnThickGrid(wxCommandEvent&) {
    int *lines = nullptr, *grid = nullptr;
    ModeThickFlags(&lines, &grid);
    if (grid)
        *grid = *grid ? 0 : 1;
    else
        SetPirViewThickGrid(GetPirViewThickGrid() ? 0 : 1);
    RestyleView();
}

void CMainFrame::OnUpdateThickLines(wxUpdateUIEvent& event) {
    int *lines = nullptr, *grid = nullptr;
    ModeThickFlags(&lines, &grid);
    event.Check((lines ? *lines : GetPirViewThickPen()) != 0);
}

void CMainFrame::OnUpdateThickGrid(wxUpdateUIEvent& event) {
    int *lines = nullptr, *grid = nullptr;
    ModeThickFlags(&lines, &grid);
    event.Check((grid ? *grid : GetPirViewThickGrid()) != 0);
}

// Order counts: the analyser view receives the new flags, then the colours are rebuilt, and the
// repaint comes last so that it draws with both. In impulse-response mode the first step is
// skipped because ModeThickFlags gives null.
void CMainFrame::RestyleView() {
    int *lines = nullptr, *grid = nullptr;
    ModeThickFlags(&lines, &grid);
    if (lines)
        if (IAnalyzerView* view = AnalyzerView())
            view->SetThickStyle(*lines, *grid);
    if (IFrameGraphView* view = GraphView())
        view->UpdateColors();
    if (wxWindow* window = ViewWindow(ActiveView()))
        window->Refresh();
}

void CMainFrame::OnApplyToAllGraphs(wxCommandEvent&) {
    int *lines = nullptr, *grid = nullptr;
    // Takes the pair from wherever the current mode keeps it, so the graph in front is the model
    // for the others.
    ModeThickFlags(&lines, &grid);
    if (lines)
        ApplyThickFlagsToAllGraphs(*lines, *grid);
    else
        ApplyThickFlagsToAllGraphs(GetPirViewThickPen(), GetPirViewThickGrid());
}

void CMainFrame::OnColors(wxCommandEvent&) {
    CColorDlg dialog(GetIsBWBkgColor() != 0, this);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The background flag is read again after the dialog closes instead of reusing the value
    // passed to it, so a choice changed meanwhile selects the right colour set.
    if (IFrameGraphView* view = GraphView()) {
        if (GetIsBWBkgColor())
            view->UseBwColors();
        else
            view->UseNormalColors();
    }
    if (wxWindow* window = ViewWindow(ActiveView()))
        window->Refresh();
}

void CMainFrame::OnUse64bitFft(wxCommandEvent&) {
    // The FFT precision must not change under a running input, so the command is refused here as
    // well as greyed in the menu.
    if (SoundIsInputOpen())
        return;
    SetUse64bitFFT(GetUse64bitFFT() ? 0 : 1, 524288);
}

void CMainFrame::OnUpdateUse64bitFft(wxUpdateUIEvent& event) {
    event.Enable(!SoundIsInputOpen());
    event.Check(GetUse64bitFFT() != 0);
}

void CMainFrame::OnCopyFrame(wxCommandEvent&) { CopyWindowToClipboard(this); }

void CMainFrame::OnCopyFrameToFile(wxCommandEvent&) {
    // The image travels through the clipboard, so whatever the user had copied before is replaced
    // even if no file is saved afterwards.
    CopyWindowToClipboard(this);
    bool holdsBitmap = false;
    // If the clipboard can't be opened, holdsBitmap stays false and no save is offered. It is
    // closed again before SaveClipboardImage runs, so that call finds it free.
    if (wxTheClipboard->Open()) {
        holdsBitmap = wxTheClipboard->IsSupported(wxDF_BITMAP);
        wxTheClipboard->Close();
    }
    if (holdsBitmap)
        SaveClipboardImage(this);
}

void CMainFrame::OnPirFftLength(wxCommandEvent& event) {
    // The list position is translated to a length here, whereas the two window lists below store
    // the position itself; reordering their items would change the meaning of stored settings.
    GetPirAnalysisSettings()->FftLength = GetPirFftLengthByIndex(event.GetSelection());
    FocusView();
}

void CMainFrame::OnPirWindow(wxCommandEvent& event) {
    GetPirAnalysisSettings()->FrWindow = event.GetSelection();
    FocusView();
}

void CMainFrame::OnSignalWindow(wxCommandEvent& event) {
    GetPirAnalysisSettings()->SpectrumWindow = event.GetSelection();
    FocusView();
}

// Runs on every change of the text, not just when editing ends. Focus therefore stays in the
// field, unlike in the other bar handlers: FocusView here would throw the user out after one
// keystroke. Text that isn't a number leaves the previous pre-delay in force.
void CMainFrame::OnPreDelayText(wxCommandEvent& event) {
    auto* edit = wxDynamicCast(event.GetEventObject(), wxTextCtrl);
    if (!edit)
        return;
    const std::string text = edit->GetValue().ToStdString();
    if (!IsSignedNumberText(text)) {
        ShowMessage("Please enter valid floating point number");
        edit->SetFocus();
        return;
    }
    GetPirAnalysisSettings()->PreDelay = DelayEditValue(text);
}

void CMainFrame::OnPreDelayZero(wxCommandEvent&) {
    GetPirAnalysisSettings()->PreDelay = 0.0f;
    // The setting is written before the bar is updated, because the bar shows what the settings
    // hold.
    UpdatePirBar();
    FocusView();
}

void CMainFrame::OnPreDelayGet(wxCommandEvent&) {
    int cursor = 0, marker = 0;
    IFrameGraphView* view = GraphView();
    auto* doc = wxDynamicCast(ActiveView() ? ActiveView()->GetDocument() : nullptr, CRtaDoc);
    // Three things are needed: a graph view, a CRtaDoc for the sample rate, and a cursor and
    // marker from the view. If one is lacking, the stored pre-delay is untouched.
    if (!view || !doc || !view->CursorAndMarker(&cursor, &marker)) {
        ShowMessage("Set marker at zero delay point!");
        FocusView();
        return;
    }
    GetPirAnalysisSettings()->PreDelay = PreDelayFromMarker(cursor, marker, doc->Header.SampleRate);
    UpdatePirBar();
    FocusView();
}

namespace {
const char* const kPirSaveFilter = "Pir Files (*.Pir)|*.pir;*.Pir;*.PIR";
}

// The transfer function in view becomes the document's impulse response and is saved under
// a name the user picks; the analyser has no response to save.
void CMainFrame::OnSaveAsPir(wxCommandEvent&) {
    if (Mode == kModeSpectrumAnalyzer || SoundIsInputOpen())
        return;
    const std::string path =
        AskSaveFilePath(this, "Save as PIR", "Untitled.pir", "pir", kPirSaveFilter);
    // An empty path means no name was chosen, and nothing is converted or saved.
    if (!path.empty())
        SaveAsPir(wxString::FromUTF8(path));
}

// Conversion must precede the save, since it is what puts the response into the document. The name
// goes through SavedFileName here too, so a caller that passes a path without using the dialog
// gets the same treatment.
bool CMainFrame::SaveAsPir(const wxString& chosenPath) {
    const wxString path = wxString::FromUTF8(SavedFileName(chosenPath.utf8_string(), "pir", kPirSaveFilter));
    if (auto* convertible = dynamic_cast<IConvertToImpulseResponse*>(ActiveView()))
        convertible->ConvertToImpulseResponse();
    CRtaDoc* doc = Document();
    // On failure the document keeps its old name and modified state, the history gains no entry
    // and HasRun is unchanged; these are updated only once the data is written.
    if (!doc || !doc->OnSaveDocument(path))
        return false;
    doc->SetFilename(path, true);
    doc->Modify(false);
    if (wxDocManager* manager = GetDocumentManager())
        manager->AddFileToHistory(path);
    HasRun = 0;
    return true;
}

void CMainFrame::OnSystemColorsChanged(wxSysColourChangedEvent& event) {
    // Skip lets wxWidgets carry on with its own handling of the colour change, which also passes
    // the news to child windows.
    event.Skip();
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    const bool bw = GetIsBWBkgColor() != 0;
    // Only the palette now in use takes the new system colours. It is updated before the view is
    // told to use it, and the repaint follows.
    TakeSystemColors(bw ? *GetBwGraphColors() : *GetGraphColors(), Rgb(face.Red(), face.Green(), face.Blue()),
                     Rgb(text.Red(), text.Green(), text.Blue()));
    if (IFrameGraphView* view = GraphView()) {
        if (bw)
            view->UseBwColors();
        else
            view->UseNormalColors();
    }
    if (wxWindow* window = ViewWindow(ActiveView()))
        window->Refresh();
}
