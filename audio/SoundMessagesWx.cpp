// audio/SoundMessagesWx.cpp — delivers the engine's messages as queued wx events.
#include "audio/SoundMessagesWx.h"

#include "audio/SoundEngine.h"
#include "audio/SoundMessages.h"
#include "platform/UserMessages.h"

#include <wx/window.h>

wxDEFINE_EVENT(wxEVT_SOUND_BLOCK_READY, wxThreadEvent);
wxDEFINE_EVENT(wxEVT_SOUND_FINISHED, wxThreadEvent);
wxDEFINE_EVENT(wxEVT_SOUND_PEAKS, wxThreadEvent);
wxDEFINE_EVENT(wxEVT_SOUND_OVERRUN, wxThreadEvent);
wxDEFINE_EVENT(wxEVT_SOUND_SERVER_LOST, wxThreadEvent);
wxDEFINE_EVENT(wxEVT_SOUND_ENGINE_MESSAGE, wxThreadEvent);

namespace {

// Runs on the forwarder thread; wxQueueEvent is the thread-safe way in.
void Deliver(wxWindow* window, int message)
{
    wxEventType type;
    switch (message) {
    case WM_SOUND_BLOCK_READY: type = wxEVT_SOUND_BLOCK_READY; break;
    case WM_SOUND_FINISHED: type = wxEVT_SOUND_FINISHED; break;
    case WM_SOUND_PEAKS: type = wxEVT_SOUND_PEAKS; break;
    case WM_SOUND_OVERRUN: type = wxEVT_SOUND_OVERRUN; break;
    case WM_SOUND_SERVER_LOST: type = wxEVT_SOUND_SERVER_LOST; break;
    default: type = wxEVT_SOUND_ENGINE_MESSAGE; break;
    }
    auto* event = new wxThreadEvent(type, message);
    event->SetInt(message);
    wxQueueEvent(window, event);
}

// On the GUI thread, when the engine first sees a window.
void WatchDestruction(wxWindow* window)
{
    window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
        if (event.GetWindow() == window) SoundUnregisterWindow(window);
        event.Skip();
    });
}

} // namespace

void InstallWxSoundMessageForwarder(bool install)
{
    if (install) {
        SoundSetRegisterHook(WatchDestruction);
        SoundStartMessageForwarder(Deliver);
    } else {
        SoundStopMessageForwarder();
        SoundSetRegisterHook(nullptr);
    }
}

void StopOnServerLost(const std::function<void()>& stop)
{
    if (!SoundStreamLost()) return;
    // The text goes with the stream that lost its server: it is taken before the close.
    const std::string text = SoundGetErrorText();
    stop();
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    SoundMarkServerLossShown();
    ShowMessageAfterOpenBoxes(text, MessageKind::Error);
}
