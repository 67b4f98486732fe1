// audio/SoundMessagesWx.cpp — delivers the engine's messages as queued wx events.
#include "audio/SoundMessagesWx.h"

#include "audio/SamplesLostText.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessages.h"
#include "platform/UserMessages.h"

#include <wx/eventfilter.h>
#include <wx/window.h>

#include <cstdint>

wxDEFINE_EVENT(wxEVT_SOUND_BLOCK_READY, wxThreadEvent);
wxDEFINE_EVENT(wxEVT_SOUND_FINISHED, wxThreadEvent);
wxDEFINE_EVENT(wxEVT_SOUND_PEAKS, wxThreadEvent);
wxDEFINE_EVENT(wxEVT_SOUND_OVERRUN, wxThreadEvent);
wxDEFINE_EVENT(wxEVT_SOUND_SERVER_LOST, wxThreadEvent);
wxDEFINE_EVENT(wxEVT_SOUND_ENGINE_MESSAGE, wxThreadEvent);

namespace {

// The generation rides in the event's extra long with a mark above its 32 bits, so that an
// event made without one is told apart.
constexpr long kStreamTagged = 1L << 32;

bool IsEngineEvent(wxEventType type)
{
    return type == wxEVT_SOUND_BLOCK_READY || type == wxEVT_SOUND_FINISHED || type == wxEVT_SOUND_PEAKS ||
           type == wxEVT_SOUND_OVERRUN || type == wxEVT_SOUND_SERVER_LOST || type == wxEVT_SOUND_ENGINE_MESSAGE;
}

// Sees every event before its handlers do, on the GUI thread: the check is made when the
// event is taken, after whatever the window did since it was queued (a new run begun).
class StaleStreamFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        if (!IsEngineEvent(event.GetEventType()) || SoundEventIsCurrent(event)) return Event_Skip;
        return Event_Ignore;
    }
};

StaleStreamFilter* installedFilter = nullptr;

// Runs on the forwarder thread; wxQueueEvent is the thread-safe way in.
void Deliver(wxWindow* window, int message, std::uint32_t stream)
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
    event->SetExtraLong(kStreamTagged | long(stream));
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
        // Kept for the process once made: the toolkit's list of filters may still hold it
        // while the application object goes.
        if (!installedFilter) {
            installedFilter = new StaleStreamFilter;
            wxEvtHandler::AddFilter(installedFilter);
        }
        SoundSetRegisterHook(WatchDestruction);
        SoundStartMessageForwarder(Deliver);
    } else {
        SoundStopMessageForwarder();
        SoundSetRegisterHook(nullptr);
    }
}

bool SoundEventIsCurrent(const wxEvent& event)
{
    const auto* engineEvent = dynamic_cast<const wxThreadEvent*>(&event);
    if (!engineEvent || !(engineEvent->GetExtraLong() & kStreamTagged)) return true;
    return SoundIsCurrentStream(std::uint32_t(engineEvent->GetExtraLong() & 0xffffffffL));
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

void StopOnSamplesLost(bool measuring, const std::function<void()>& stop)
{
    if (SoundStreamLost()) {
        StopOnServerLost(stop);
        return;
    }
    if (!SoundTakeSamplesLost() || !measuring) return;
    StopForSamplesLost(stop);
}

void StopForSamplesLost(const std::function<void()>& stop)
{
    stop();
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    ShowMessageAfterOpenBoxes(kSamplesLostText, MessageKind::Error);
}

void StopRunsOnStreamTrouble(wxWindow& window, std::function<bool()> measuring, std::function<void()> stop,
                             std::function<bool()> runJudgesLostFrames)
{
    window.Bind(wxEVT_SOUND_SERVER_LOST, [stop](wxThreadEvent&) { StopOnServerLost(stop); });
    window.Bind(wxEVT_SOUND_OVERRUN, [measuring = std::move(measuring), stop,
                                      runJudges = std::move(runJudgesLostFrames)](wxThreadEvent&) {
        if (!SoundStreamLost() && runJudges && runJudges()) return;
        StopOnSamplesLost(measuring(), stop);
    });
}
