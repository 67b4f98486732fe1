// ir/ProgramStartup.h — the start-up pieces the single-document programs share: their document
// manager with its recent files, the message boxes of computational code, the settings kept
// as soon as a command changed them, and the end on a termination signal.
#pragma once

#include "ir/RtaDoc.h"
#include "platform/SettingsWriteThrottle.h"

#include <wx/app.h>
#include <wx/timer.h>

#include <memory>
#include <string>

class SettingsStore;
class TerminationRequestLink;
class wxFileHistory;
class wxFrame;

// The application object of a document program: its name (its sound-server client's too, in
// lower case), the toolkit's assertions kept out of the user's way, the document named on the
// command line, which the program opens once its windows are up, and its settings file kept up
// to date with what the user accepted.
class CDocumentProgramApp : public wxApp {
public:
    // How long after a termination signal the process ends at the latest, whatever its GUI
    // thread or the sound server does meanwhile.
    static constexpr int kTerminationStopMs = 1500;
    explicit CDocumentProgramApp(const char* name);
    // A termination signal that comes after this object went is handed to no one.
    ~CDocumentProgramApp() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

    // Nothing waits for the settings timer any more: the exit writes the settings itself.
    int OnExit() override;

    // Runs every event handler. Once a command (a menu item, a tool, a button, a choice in a
    // main window's list, box, spin button or field) has been handled outside every dialog's
    // loop, or a dialog was accepted inside another modal window, the settings file is
    // written if what the program keeps has changed: an accepted setup dialog outlives a
    // program that is killed later. A control that keeps changing (a spin button or an arrow
    // key held, typing into a field, a slider) is written at most once every
    // SettingsWriteThrottle interval, and what it last changed one interval after the last
    // write, by a timer.
    void CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const override;

    // The answer to SIGTERM or SIGINT, on the GUI thread, whatever window is up: the settings
    // and the main window's placement are written, then the streams stop, nothing is asked
    // (an unsaved document is let go), and the process ends with status 0 without returning
    // into the code below it, which a modal box or a progress loop may have left waiting.
    // The signal's watcher ends it kTerminationStopMs after the signal if this has not (a
    // GUI thread busy in a long analysis, a write that hangs, a server that does not
    // answer), and at once at a second signal. Called again, it returns at once.
    void EndOnTerminationSignal();

    // Writes the settings file if what the program keeps has changed since the start or
    // since it was last written so.
    void KeepChangedSettings();
    // The same for a control that keeps changing: written now, or by the settings timer once
    // the interval since the last write has passed.
    void KeepChangedSettingsSoon();

protected:
    // Shows computational code's messages as message boxes (unless a test installed a sink of
    // its own) and hands SIGTERM and SIGINT to EndOnTerminationSignal.
    void StartProgramServices();
    const wxString& CommandLineFile() const { return commandLineFile_; }
    // Saves what the program keeps and frees what it made; safe to call twice.
    virtual int ExitInstance() = 0;
    // Puts what the program keeps into its settings store (recent files included) and
    // returns the store; null while the settings were never read, so that a start that
    // ended early overwrites nothing.
    virtual SettingsStore* CollectSettings() = 0;
    // What the main window's close does before the settings are written: the streams stop
    // and the window's placement goes into the settings store.
    virtual void StopMainWindow() = 0;
    // The main window's placement into the settings store, nothing stopped.
    virtual void SaveMainWindowPlacement() = 0;
    // Makes `frame` the program's window and opens the first document into it. A refused
    // document ends the start: the frame goes, ExitInstance runs, and the result is false.
    // What the program keeps at this point is what its settings file stands for.
    bool ShowWithFirstDocument(wxFrame* frame, wxDocManager* manager);

private:
    // Writes `store` if its text differs from the file's as last kept.
    void SaveIfChanged(SettingsStore& store);
    // Starts the settings timer for the throttle's due time, unless it runs already.
    void ArmSettingsTimer();
    void OnSettingsTimer();

    wxString commandLineFile_;
    mutable int commandDepth_ = 0;  // command handlers running, one inside another
    mutable int acceptedDepth_ = 0;  // the command depth of an OK not yet kept, or 0
    std::string keptSettings_;      // the settings file's text as last kept
    SettingsWriteThrottle settingsThrottle_;
    SettingsStore* waitingSettings_ = nullptr;  // collected, to be written by the timer
    std::unique_ptr<wxTimer> settingsTimer_;    // made once the toolkit runs
    bool ending_ = false;
    std::shared_ptr<TerminationRequestLink> terminationRequests_;
};

// Four recent files, and new documents named the way users of desktop programs know.
class CProgramDocManager : public CSingleDocManager {
public:
    // Initialised after construction so that our own file history is the one created.
    CProgramDocManager() : CSingleDocManager(false) { Initialize(); }
    wxFileHistory* OnCreateFileHistory() override;
    wxString MakeNewDocumentName() override { return "Untitled"; }
};

// The recent-file list under "Recent File List", "File1" the newest.
void LoadRecentFiles(const SettingsStore& profile, wxFileHistory* history);
void SaveRecentFiles(SettingsStore& profile, const wxFileHistory* history);

// The main window's placement under `section`: "MainFrmPos", the normal rectangle as four int32
// words (left, top, right, bottom), and "MainFrmMax", 1 when maximised. A rectangle of another
// length is ignored, a size far off the screen too; the position is applied only where the
// window system lets a program place its windows. Where the program's rule ties the maximised
// state to the rectangle, `maximiseOnlyWithRectangle` ignores "MainFrmMax" without one.
void RestoreFramePlacement(wxFrame* frame, const SettingsStore& profile, const char* section,
                           bool maximiseOnlyWithRectangle);
void SaveFramePlacement(const wxFrame* frame, SettingsStore& profile, const char* section);

// The document named on the command line (silently, so a refused file ends the start), or
// a new one; false when there is none.
bool OpenFirstDocument(wxDocManager* manager, const wxString& commandLineFile);

