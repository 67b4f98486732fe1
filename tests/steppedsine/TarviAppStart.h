// tests/steppedsine/TarviAppStart.h — Tarvi's application object started as the program
// starts it, and commands sent to its frame as its menus send them.
#pragma once

#include "steppedsine/TarviApp.h"

#include <wx/init.h>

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
