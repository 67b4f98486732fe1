// tests/tarvi/TarviAppStart.h — Tarvi's application object started as the program
// starts it, in a child process of its own, and commands sent to its frame as its menus send
// them.
#pragma once

#include "support/SoundServer.h"
#include "tarvi/TarviApp.h"
#include "tarvi/TarviMainFrame.h"
#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/MeasureUndisturbed.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <wx/init.h>

#include <cstdlib>
#include <functional>

inline bool StartTarvi(CTarviApp*& app) {
    app = new CTarviApp;
    wxApp::SetInstance(app);
    static int argc = 1;
    static char name[] = "tarvi";
    static char* argv[] = {name, nullptr};
    return wxEntryStart(argc, argv) && app->CallOnInit();
}

inline void Command(wxWindow* frame, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
}

template <class T> T* Control(wxWindow& dialog, int id) { return dynamic_cast<T*>(dialog.FindWindow(id)); }

// Tarvi started whole in a child process, with its settings in `config` and the shared sound
// server held, until `use` returns; the frame is closed when `use` returned 0. Returns the
// child's exit code: 1 when the start failed or a check of `use` did.
inline int InTarviChild(const TempFolder& config,
                        const std::function<int(CTarviApp* app, tarvi::CMainFrame* frame, RecordingMessages& messages)>& use) {
    return InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        jacktest::SharedServerLock lock;
        RecordingMessages messages;
        CTarviApp* app = nullptr;
        CHILD_CHECK(StartTarvi(app));
        tarvi::CMainFrame* frame = app->MainFrame();
        CHILD_CHECK(frame);
        CHILD_CHECK(WaitUntilIdle());
        const int code = use(app, frame, messages);
        if (code != 0)
            return code;
        frame->Destroy();
        app->OnExit();
        return 0;
    });
}
