// ir/ProgramStartup.h — the start-up pieces the single-document programs share: their document
// manager with its recent files, the message boxes of computational code, and the close on
// a termination signal.
#pragma once

#include "ir/RtaDoc.h"

class SettingsStore;
class wxFileHistory;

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

// The document named on the command line (silently, so a refused file ends the start), or
// a new one; false when there is none.
bool OpenFirstDocument(wxDocManager* manager, const wxString& commandLineFile);

// Shows computational code's messages as message boxes (unless a test installed a sink of
// its own) and closes the top window, or ends the main loop, on SIGTERM or SIGINT.
void StartProgramServices();
