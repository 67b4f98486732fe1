// ir/ProgramStartup.cpp — the shared start-up pieces of the programs.
#include "ir/ProgramStartup.h"

#include "audio/AsioWrapper.h"
#include "audio/SoundStream.h"
#include "audio/WaveLayer.h"
#include "platform/SettingsStore.h"
#include "platform/TerminationSignal.h"
#include "platform/UserMessages.h"
#include "ui/WxAssertFilter.h"
#include "ui/WxUserMessages.h"

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/dialog.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/filehistory.h>
#include <wx/menu.h>

#include <algorithm>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kRecentFileCount = 4;
constexpr const char* kRecentFileSection = "Recent File List";

}  // namespace

// The recent-file list whose menu items show a long path shortened in its middle, as a box
// shows it: a whole path of a few hundred characters would make the menu wider than the
// screen and cut it at the screen's edge. The list itself keeps every path whole.
class ShortLabelFileHistory : public wxFileHistory {
public:
    using wxFileHistory::wxFileHistory;
    void AddFileToHistory(const wxString& file) override {
        wxFileHistory::AddFileToHistory(file);
        ShortenLabels();
    }
    void RemoveFileFromHistory(size_t i) override {
        wxFileHistory::RemoveFileFromHistory(i);
        ShortenLabels();
    }
    void AddFilesToMenu() override {
        wxFileHistory::AddFilesToMenu();
        ShortenLabels();
    }
    void AddFilesToMenu(wxMenu* menu) override {
        wxFileHistory::AddFilesToMenu(menu);
        ShortenLabels();
    }

private:
    // Each item's label as the list made it, "&N path" with its ampersands doubled, with the
    // path part shortened.
    void ShortenLabels() {
        for (wxObjectList::compatibility_iterator node = GetMenus().GetFirst(); node; node = node->GetNext()) {
            auto* menu = static_cast<wxMenu*>(node->GetData());
            for (size_t i = 0; i < GetCount(); ++i) {
                wxMenuItem* item = menu->FindItem(GetBaseId() + static_cast<int>(i));
                if (!item) continue;
                const wxString label = item->GetItemLabel();
                const int space = label.Find(' ');
                if (space == wxNOT_FOUND) continue;
                wxString path = label.Mid(static_cast<size_t>(space) + 1);
                path.Replace("&&", "&");
                wxString shown = MenuPathText(path);
                shown.Replace("&", "&&");
                if (shown != label.Mid(static_cast<size_t>(space) + 1))
                    item->SetItemLabel(label.Left(static_cast<size_t>(space) + 1) + shown);
            }
        }
    }
};

wxFileHistory* CProgramDocManager::OnCreateFileHistory() { return new ShortLabelFileHistory(kRecentFileCount); }

void LoadRecentFiles(const SettingsStore& profile, wxFileHistory* history) {
    for (int i = kRecentFileCount; i >= 1; --i) {
        const std::string file = profile.GetProfileString(kRecentFileSection, "File" + std::to_string(i));
        if (!file.empty())
            history->AddFileToHistory(wxString::FromUTF8(file));
    }
}

void SaveRecentFiles(SettingsStore& profile, const wxFileHistory* history) {
    profile.RemoveSection(kRecentFileSection);
    for (size_t i = 0; i < history->GetCount(); ++i)
        profile.WriteProfileString(kRecentFileSection, "File" + std::to_string(i + 1),
                                   history->GetHistoryFile(i).utf8_string());
}

bool OpenFirstDocument(wxDocManager* manager, const wxString& commandLineFile) {
    if (!commandLineFile.empty())
        return manager->CreateDocument(commandLineFile, wxDOC_SILENT) != nullptr;
    return manager->CreateNewDocument() != nullptr;
}

void CDocumentProgramApp::StartProgramServices() {
    if (!HasUserMessageSink())
        InstallWxUserMessageSink();
    // The request is queued to the GUI thread, where it is also handled inside the loop of
    // a modal box or a dialog.
    if (terminationRequests_)
        terminationRequests_->End();
    terminationRequests_ =
        StartTerminationWatcher([this] { CallAfter([this] { EndOnTerminationSignal(); }); }, kTerminationStopMs);
}

namespace {

// The events by which the user changes something: commands, and the choices, boxes, spin
// buttons and fields of the main windows' own bars. A field's text counts while the user
// types in it, not when a read-out is written into it.
bool IsUserChoice(const wxEvent& event) {
    static const wxEventType kChoices[] = {
        wxEVT_MENU, wxEVT_BUTTON, wxEVT_CHOICE, wxEVT_COMBOBOX, wxEVT_CHECKBOX, wxEVT_RADIOBUTTON,
        wxEVT_RADIOBOX, wxEVT_TOGGLEBUTTON, wxEVT_LISTBOX, wxEVT_SLIDER, wxEVT_SPIN, wxEVT_SPIN_UP,
        wxEVT_SPIN_DOWN, wxEVT_SPINCTRL, wxEVT_SPINCTRLDOUBLE, wxEVT_TEXT_ENTER};
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_TEXT) {
        auto* field = wxDynamicCast(event.GetEventObject(), wxWindow);
        return field && field->HasFocus();
    }
    return std::find(std::begin(kChoices), std::end(kChoices), type) != std::end(kChoices);
}

// The user's choices that come many a second while a control is held or typed into.
bool KeepsChanging(const wxEvent& event) {
    static const wxEventType kRepeating[] = {wxEVT_SPIN, wxEVT_SPIN_UP, wxEVT_SPIN_DOWN, wxEVT_SPINCTRL,
                                             wxEVT_SPINCTRLDOUBLE, wxEVT_SLIDER, wxEVT_TEXT};
    return std::find(std::begin(kRepeating), std::end(kRepeating), event.GetEventType()) != std::end(kRepeating);
}

// The modal dialog an event's window sits in, if any.
wxDialog* ModalDialogOf(const wxEvent& event) {
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    auto* dialog = window ? wxDynamicCast(wxGetTopLevelParent(window), wxDialog) : nullptr;
    return dialog && dialog->IsModal() ? dialog : nullptr;
}

}  // namespace

void CDocumentProgramApp::CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const {
    if (!IsUserChoice(event)) {
        wxApp::CallEventHandler(handler, functor, event);
        return;
    }
    wxDialog* dialog = ModalDialogOf(event);
    ++commandDepth_;
    try {
        wxApp::CallEventHandler(handler, functor, event);
    } catch (...) {
        --commandDepth_;
        throw;
    }
    // A dialog this command closed with OK was accepted, also one inside another modal
    // window: what it changed is kept once the command that opened it has applied it.
    if (dialog && !dialog->IsModal() && dialog->GetReturnCode() == wxID_OK)
        acceptedDepth_ = acceptedDepth_ ? std::min(acceptedDepth_, commandDepth_) : commandDepth_;
    --commandDepth_;
    const bool openerDone = acceptedDepth_ >= 2 && commandDepth_ <= acceptedDepth_ - 2;
    if (openerDone || commandDepth_ == 0)
        acceptedDepth_ = 0;
    // Otherwise a command inside a dialog's loop belongs to a choice not yet accepted, and one
    // handler inside another is kept with the outer one.
    auto* self = const_cast<CDocumentProgramApp*>(this);  // the toolkit's hook is const
    if (openerDone)
        self->KeepChangedSettings();
    else if (commandDepth_ == 0 && wxEventLoopBase::GetActive() == GetMainLoop())
        KeepsChanging(event) ? self->KeepChangedSettingsSoon() : self->KeepChangedSettings();
}

void CDocumentProgramApp::KeepChangedSettings() {
    if (SettingsStore* store = CollectSettings())
        SaveIfChanged(*store);
}

void CDocumentProgramApp::KeepChangedSettingsSoon() {
    SettingsStore* store = CollectSettings();
    if (!store)
        return;
    if (store->Print() == keptSettings_) {
        settingsThrottle_.Drop();  // back to what the file holds
        return;
    }
    if (settingsThrottle_.Change(SettingsWriteThrottle::Clock::now())) {
        SaveIfChanged(*store);
        return;
    }
    waitingSettings_ = store;
    ArmSettingsTimer();
}

void CDocumentProgramApp::SaveIfChanged(SettingsStore& store) {
    std::string text = store.Print();
    if (text == keptSettings_) {
        settingsThrottle_.Drop();  // nothing waits to be written
        return;
    }
    if (store.Save())
        keptSettings_ = std::move(text);
    // A save that failed is tried again at the next change, as soon as the interval allows.
    settingsThrottle_.Written(SettingsWriteThrottle::Clock::now());
}

void CDocumentProgramApp::ArmSettingsTimer() {
    if (!settingsTimer_) {
        settingsTimer_ = std::make_unique<wxTimer>();
        settingsTimer_->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnSettingsTimer(); });
    }
    if (settingsTimer_->IsRunning())
        return;
    const auto wait = settingsThrottle_.Due() - SettingsWriteThrottle::Clock::now();
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    settingsTimer_->StartOnce(int(std::max<long long>(ms, 1)));
}

void CDocumentProgramApp::OnSettingsTimer() {
    if (settingsThrottle_.TakeDue(SettingsWriteThrottle::Clock::now())) {
        // The store as collected at the last change: a dialog open now has accepted nothing.
        if (waitingSettings_)
            SaveIfChanged(*waitingSettings_);
        waitingSettings_ = nullptr;
    } else if (settingsThrottle_.Pending()) {
        ArmSettingsTimer();  // woken a little early
    }
}

int CDocumentProgramApp::OnExit() {
    // The windows closed their streams; a device a stepped run kept running for no caller is
    // seen by none of them, and goes here with every worker, before the program frees its buffers.
    WdmShutdown();
    AsioShutdown();
    settingsTimer_.reset();
    settingsThrottle_.Drop();
    waitingSettings_ = nullptr;
    return ExitInstance();
}

void CDocumentProgramApp::EndOnTerminationSignal() {
    if (ending_)
        return;
    ending_ = true;
    // What the user keeps is written first: stopping the streams waits on the sound server,
    // which may not answer; the signal's watcher ends the process soon whatever it does.
    SaveMainWindowPlacement();
    if (settingsTimer_)
        settingsTimer_->Stop();  // what waits for it is in this write
    settingsThrottle_.Drop();
    if (SettingsStore* store = CollectSettings())
        store->Save();
    StopMainWindow();
    WdmShutdown();
    AsioShutdown();
    // Ended here, not through the windows' close: that would ask about unsaved documents, and
    // a modal box would outlive its closed parent and keep the process running.
    std::fflush(nullptr);
    _exit(0);
}

void RestoreFramePlacement(wxFrame* frame, const SettingsStore& profile, const char* section,
                           bool maximiseOnlyWithRectangle) {
    SettingsStore::Binary rect;
    const bool stored = profile.GetProfileBinary(section, "MainFrmPos", rect) && rect.size() == 16;
    if (stored) {
        std::int32_t r[4];
        std::memcpy(r, rect.data(), 16);
        const int width = r[2] - r[0], height = r[3] - r[1];
        const wxRect screen = wxDisplay(0u).GetClientArea();
        if (width >= 200 && height >= 150 && width <= screen.width * 2 && height <= screen.height * 2) {
            frame->SetSize(wxSize(width, height));
            if (wxDisplay::GetFromPoint(wxPoint(r[0] + 20, r[1] + 20)) != wxNOT_FOUND)
                frame->Move(r[0], r[1]);
        }
    }
    if ((stored || !maximiseOnlyWithRectangle) && profile.GetProfileInt(section, "MainFrmMax", 0))
        frame->Maximize(true);
}

void SaveFramePlacement(const wxFrame* frame, SettingsStore& profile, const char* section) {
    const bool maximised = frame->IsMaximized();
    // A maximised window keeps the rectangle it had before, to come back to.
    if (!maximised) {
        const wxRect rect = frame->GetRect();
        const std::int32_t r[4] = {rect.x, rect.y, rect.GetRight() + 1, rect.GetBottom() + 1};
        profile.WriteProfileBinary(section, "MainFrmPos", r, sizeof r);
    }
    profile.WriteProfileInt(section, "MainFrmMax", maximised ? 1 : 0);
}

CDocumentProgramApp::~CDocumentProgramApp() {
    // The watcher's hand-over thread outlives this object: it must not queue a call on it.
    if (terminationRequests_)
        terminationRequests_->End();
}

CDocumentProgramApp::CDocumentProgramApp(const char* name) {
    InstallWxAssertFilter();
    SetAppName(name);
    SetAppDisplayName(name);
    // On the sound server each program shows under its own name, in lower case.
    GetSoundAsio().SetClientName(wxString(name).Lower().ToStdString());
}

void CDocumentProgramApp::OnInitCmdLine(wxCmdLineParser& parser) {
    wxApp::OnInitCmdLine(parser);
    parser.AddParam("document", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

bool CDocumentProgramApp::OnCmdLineParsed(wxCmdLineParser& parser) {
    if (parser.GetParamCount() > 0)
        commandLineFile_ = parser.GetParam(0);
    return wxApp::OnCmdLineParsed(parser);
}

bool CDocumentProgramApp::ShowWithFirstDocument(wxFrame* frame, wxDocManager* manager) {
    // A file missing or without some values stands for the defaults the program started with.
    if (SettingsStore* store = CollectSettings())
        keptSettings_ = store->Print();
    SetTopWindow(frame);
    if (!OpenFirstDocument(manager, commandLineFile_)) {
        frame->Destroy();
        ExitInstance();
        return false;
    }
    frame->Show(true);
    return true;
}
