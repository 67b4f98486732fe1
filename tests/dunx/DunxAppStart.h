// tests/dunx/DunxAppStart.h — what Dunx's whole-program tests share: starting the
// application object in the test process, driving the frame as a user would, and a run
// through the sound server.
#pragma once

#include "support/SoundServer.h"
#include "dunx/DunxApp.h"
#include "dunx/DunxDevicesDlg.h"
#include "dunx/DunxMainFrame.h"
#include "support/ChildProcess.h"
#include "support/CloseUnsaved.h"
#include "support/DeviceListsShown.h"
#include "support/MeasureUndisturbed.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <wx/choice.h>
#include <wx/docview.h>
#include <wx/init.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

inline bool StartDunx(CDunxApp*& app) {
    app = new CDunxApp;
    wxApp::SetInstance(app);
    static int argc = 1;
    static char name[] = "dunx";
    static char* argv[] = {name, nullptr};
    return wxEntryStart(argc, argv) && app->CallOnInit();
}

inline void Command(dunx::CMainFrame* frame, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
}

// Selects an item of a choice control as the user's click does, with its event.
inline void Choose(wxWindow* parent, int id, int selection) {
    auto* choice = dynamic_cast<wxChoice*>(parent->FindWindow(id));
    CHILD_CHECK_OR_EXIT(choice);
    choice->SetSelection(selection);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetInt(selection);
    event.SetEventObject(choice);
    choice->ProcessWindowEvent(event);
}

// Dunx started whole in this process with the server `server` chosen in its devices dialog
// as a user chooses it, and `body` run on it as RunThenCloseUnsaved runs it. `body`'s code,
// or 1 when Dunx did not start.
inline int RunDunxChoosing(const std::string& server,
                           const std::function<int(CDunxApp* app, dunx::CMainFrame* frame)>& body) {
    CDunxApp* app = nullptr;
    CHILD_CHECK(StartDunx(app));
    dunx::CMainFrame* frame = app->MainFrame();
    CHILD_CHECK(frame);
    {
        dunx::CDunxDevicesDlg devices(frame);
        CHILD_CHECK(WaitForDeviceLists(devices));
        Choose(&devices, dunx::CDunxDevicesDlg::kDriver, jacktest::DriverIndexOf(server) + 1);
        CHILD_CHECK(WaitForDeviceLists(devices));
        devices.TakeChoice();
    }
    return RunThenCloseUnsaved(app, frame, [&] { return body(app, frame); });
}

// A test's part of a run through the sound server: the program, its frame, the messages it
// showed and a folder of its own (where its settings are kept). Returns what InChild
// returns: 0, or 1 after a failed CHILD_CHECK.
using DunxServerBody = std::function<int(CDunxApp* app, dunx::CMainFrame* frame, RecordingMessages& messages,
                                         const std::filesystem::path& folder)>;

// Runs `body` in a child process that holds the shared sound server `server`, with Dunx
// started whole on fresh settings and the server chosen in its devices dialog as a user
// chooses it. After a body that passed, the measured document is let go unsaved (no
// question at the close) and the program closed. The child's exit code.
inline int RunDunxOnServer(const std::string& server, const DunxServerBody& body) {
    TempFolder config;
    return InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        jacktest::SharedServerLock lock;
        RecordingMessages messages;
        return RunDunxChoosing(server, [&](CDunxApp* app, dunx::CMainFrame* frame) {
            return body(app, frame, messages, config.Path());
        });
    });
}
