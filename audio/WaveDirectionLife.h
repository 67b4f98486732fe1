// audio/WaveDirectionLife.h — the life of one direction of the wave layer as its caller's calls
// move it: closed, opened for a caller, running for it, waiting on a running device for the
// caller's start, running idle for no caller (kept by a stepped run). The transitions live in
// WaveDirectionLife.cpp and nowhere else; the layer publishes the state to its worker and its
// readers, and derives from it all they ask: whether a device is open, whether it circulates
// frames, whether a caller holds it, whether it was opened to be kept.
//
// A device lost is no state of its own. The loss is found by the direction's worker, which must
// stop the circulation at once, in its real-time path, while the state has one writer: the
// caller's thread, in its transitions. So the worker sets a flag of its own (`lost`) and the
// state is read together with it (Circulates): a store and a load, no lock and no retry against
// a transition under way, which a Lost state the worker wrote would need. The caller's
// transitions see the loss through the layer's judgement of the device's health (`runsOn`), and
// the next open or close ends it.
//
// What the worker does within one run (whether the caller's callback still feeds it, whether
// frames have flowed since the start, whose callback takes frames from which frame on) is the
// worker's own progress, not the life; the layer resets it on the transitions that begin a run:
// a device opened (nothing runs), a device started (Opened -> Running: a fresh run of the
// device), and a caller's start on a device that runs on (Waiting -> Running).
#pragma once

enum class WaveLifeState : unsigned char {
    Closed,  // no device
    Opened,  // a device opened for a caller, not started (or stopped by it)
    Running, // started for its caller, whose callback moves the frames
    Waiting, // the device runs on, the caller's callback waits for its start (taken up, or halted while kept)
    Idle,    // kept: running on its device for no caller, for the next open to take up
};

enum class WaveLifeEvent : unsigned char {
    OpenedAfresh, // a device was opened for a caller (whatever ran before was closed first)
    OpenedKept,   // as OpenedAfresh, while streams are kept: its caller's close may leave it running
    TookUp,       // a caller's open took up the device running idle
    Started,      // the caller's start went through
    Halted,       // the caller stopped it; a kept, healthy device runs on (see NextWaveLife)
    LeftRunning,  // the caller closed a kept, healthy device: it runs on for no caller
    Closed,       // its device went: closed by the caller, by the end of keeping, or a failed open
};

struct alignas(4) WaveLife { // four bytes: the layer publishes it as one lock-free atomic
    WaveLifeState state = WaveLifeState::Closed;
    bool tookUp = false; // the caller's hold began on a device kept running, which needs no lead-in
    bool kept = false;   // the device was opened while streams were kept, for the whole of its life
};

// The life after `event`; `from` unchanged where the event does not apply in its state (a start
// without a caller, a take-up of a device not idle, a device left running that was not kept).
// `runsOn`, for Halted and LeftRunning: the device is healthy and may run on (the layer's
// judgement, which includes a loss its worker found); only a kept device does.
WaveLife NextWaveLife(WaveLife from, WaveLifeEvent event, bool runsOn = false);

// Whether a caller holds the direction: opened, running or waiting for its start.
bool HeldByCaller(WaveLifeState state);
// Whether a device is open: every state but Closed.
bool HasDevice(WaveLifeState state);
// Whether the device circulates frames (its worker moves them to or from it): it was started
// and runs for its caller or for none, unless its worker lost it.
bool Circulates(WaveLifeState state, bool lost);
