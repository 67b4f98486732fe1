// tests/support/FrameCommands.h — drives a started Kelvo as its menus do: a command to the
// main frame, the view of the current document, a key on its graph, a check run inside the
// modal window a command opens, and the end of a run that played through the sound server.
#pragma once

#include "audio/SoundEngine.h"
#include "ir/PirView.h"
#include "ir/RtaDoc.h"
#include "kelvo/MainFrame.h"
#include "kelvo/RtaApp.h"
#include "support/GuiWait.h"
#include "support/ModalDialogs.h"

#include <functional>

// Command `id` as a menu of the main frame sends it.
inline void FrameCommand(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(CMainFrame::Get());
    CMainFrame::Get()->ProcessWindowEvent(event);
}

// The impulse-response view of the current document, or null.
inline CPirView* CurrentPirView(CRtaApp* app) {
    return wxDynamicCast(app->DocManager()->GetCurrentView(), CPirView);
}

// A key pressed on the impulse-response graph, which takes the focus first.
inline void KeyOnPirGraph(CPirView* view, int keyCode, bool shift = false) {
    view->Canvas()->SetFocus();
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = keyCode;
    key.m_shiftDown = shift;
    view->Canvas()->GetEventHandler()->ProcessEvent(key);
}

// Runs `open`; `act` runs inside the modal dialog of the class it opens, which is closed
// afterwards unless `act` closed it; returns once the events the dialog left are handled.
// True when such a dialog came up.
template <typename Dialog>
bool WithDialogOpenedBy(const std::function<void()>& open, const std::function<void(Dialog&)>& act) {
    const bool opened = InNextModal<Dialog>(open, act);
    WaitUntilIdle();
    return opened;
}

// The same for the dialog the frame's command `id` opens.
template <typename Dialog>
bool WithCommandDialog(int id, const std::function<void(Dialog&)>& act) {
    return WithDialogOpenedBy<Dialog>([id] { FrameCommand(id); }, act);
}

// Closes the sound streams, gives the engine back its default driver, marks the current
// document saved (the exit would ask to save a measurement) and ends the program.
inline void CloseSoundAndExit(CRtaApp* app) {
    SoundCloseOutputIfOpen();
    SoundCloseInputIfOpen();
    SoundSetDriverType(0);
    wxDynamicCast(CurrentPirView(app)->GetDocument(), CRtaDoc)->Modify(false);
    CMainFrame::Get()->Destroy();
    app->OnExit();
}
