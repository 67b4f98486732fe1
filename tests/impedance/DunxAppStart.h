// tests/impedance/DunxAppStart.h — what Dunx's whole-program tests share: starting the
// application object in the test process and driving the frame as a user would.
#pragma once

#include "impedance/DunxApp.h"
#include "impedance/DunxMainFrame.h"
#include "support/ChildProcess.h"

#include <wx/choice.h>
#include <wx/init.h>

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
