// ir/ProgramStartup.h — the start-up pieces the single-document programs share: their document
// manager with its recent files, the message boxes of computational code, and the close on
// a termination signal.
#pragma once

#include "ir/RtaDoc.h"

#include <wx/app.h>

class SettingsStore;
class wxFileHistory;
class wxFrame;

// The application object of a document program: its name (its sound-server client's too, in
// lower case), the toolkit's assertions kept out of the user's way, and the document named on
// the command line, which the program opens once its windows are up.
class CDocumentProgramApp : public wxApp {
public:
    explicit CDocumentProgramApp(const char* name);
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

    int OnExit() override { return ExitInstance(); }

protected:
    const wxString& CommandLineFile() const { return commandLineFile_; }
    // Saves what the program keeps and frees what it made; safe to call twice.
    virtual int ExitInstance() = 0;
    // Makes `frame` the program's window and opens the first document into it. A refused
    // document ends the start: the frame goes, ExitInstance runs, and the result is false.
    bool ShowWithFirstDocument(wxFrame* frame, wxDocManager* manager);

private:
    wxString commandLineFile_;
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

// Shows computational code's messages as message boxes (unless a test installed a sink of
// its own) and closes the top window, or ends the main loop, on SIGTERM or SIGINT.
void StartProgramServices();
