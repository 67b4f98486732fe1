// audio/SoundMessagesWx.h — the engine's posted messages as wx events: one event type per
// message, queued to the window that started the stream; the event's int and id carry the
// message number (0x713 to 0x716), and the event the stream generation it was posted in.
#pragma once

#include <wx/event.h>

#include <functional>

class wxWindow;

wxDECLARE_EVENT(wxEVT_SOUND_BLOCK_READY, wxThreadEvent);
wxDECLARE_EVENT(wxEVT_SOUND_FINISHED, wxThreadEvent);
wxDECLARE_EVENT(wxEVT_SOUND_PEAKS, wxThreadEvent);
wxDECLARE_EVENT(wxEVT_SOUND_OVERRUN, wxThreadEvent);
wxDECLARE_EVENT(wxEVT_SOUND_SERVER_LOST, wxThreadEvent);
// Any other number: the messages of the other programs' engines (Dunx's 0x709 to 0x70b).
wxDECLARE_EVENT(wxEVT_SOUND_ENGINE_MESSAGE, wxThreadEvent);

// Starts the forwarder with wx delivery and makes every window the engine is given
// unregister itself when it is destroyed; false stops the forwarder (at exit). While it is
// installed, an engine event whose stream has ended reaches no handler: a window that began
// a new run while events of its last run still waited in its queue never takes them.
void InstallWxSoundMessageForwarder(bool install = true);

// Whether an engine event belongs to a current stream (SoundMessages.h). An event the
// forwarder did not deliver (one a window or a test made itself) counts as current.
bool SoundEventIsCurrent(const wxEvent& event);

// The handler of wxEVT_SOUND_SERVER_LOST in a window that measures: while a stream is still
// open on the server that went, `stop` ends the measurement as a failed one ends, both
// streams are closed and the engine's text ("The sound server NAME has shut down (...).") is
// shown, after a message box that is open then. A later notice of the same loss finds no
// stream open and says nothing again. A window that closed its streams itself (its Cancel)
// calls it with nothing to stop, to say a loss the close found, which would otherwise come to
// it as a notice after it has gone.
void StopOnServerLost(const std::function<void()>& stop);

// The handler of wxEVT_SOUND_OVERRUN in a window that measures: when the device lost samples
// under the current stream (an xrun, a stall) while the window `measuring`, `stop` ends the
// run as StopOnServerLost's does, both streams are closed and kSamplesLostText is shown:
// what the gap spoiled is never taken as a result. A ring that overran because the window
// read it late is not such a loss, and an overrun of a server that went is said as its loss.
void StopOnSamplesLost(bool measuring, const std::function<void()>& stop);
// The same end for a run that judged the samples lost itself (a second spoiled step or block
// in a row): `stop`, both streams closed, kSamplesLostText shown.
void StopForSamplesLost(const std::function<void()>& stop);

// Both handlers bound on `window` with one `stop`, for a window that ends a run the same way
// on either; `measuring` tells whether a run is under way. While `runJudgesLostFrames` says
// so (a stepped run, whose step judges the frames lost under its own capture, or a run that
// averages blocks, which judges each block: measured again, a second in a row ends the run),
// the device's word of lost samples is left to the run; a server or device lost still ends
// the run at once.
void StopRunsOnStreamTrouble(wxWindow& window, std::function<bool()> measuring, std::function<void()> stop,
                             std::function<bool()> runJudgesLostFrames = {});
