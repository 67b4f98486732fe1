// audio/WaveDirectionLife.h — the life of one direction of the wave layer as its caller's calls
// move it: closed, opened for a caller, running for it, waiting on a running device for the
// caller's start, running idle for no caller (kept by a stepped run). The transitions live in
// WaveDirectionLife.cpp and nowhere else; the layer derives from the state what its worker and
// its readers see (whether a caller holds the direction, whose callback waits for a start).
// A device lost is no state of its own: a direction in any state may have a failed device,
// which the layer judges as it is asked (its health), and whose next open or close ends it.
#pragma once

enum class WaveLifeState {
    Closed,  // no device
    Opened,  // a device opened for a caller, not started (or stopped by it)
    Running, // started for its caller, whose callback moves the frames
    Waiting, // the device runs on, the caller's callback waits for its start (taken up, or halted while kept)
    Idle,    // kept: running on its device for no caller, for the next open to take up
};

enum class WaveLifeEvent {
    OpenedAfresh, // a device was opened for a caller (whatever ran before was closed first)
    TookUp,       // a caller's open took up the device running idle
    Started,      // the caller's start went through
    Halted,       // the caller stopped it; a kept, healthy device runs on (see NextWaveLife)
    LeftRunning,  // the caller closed a kept, healthy device: it runs on for no caller
    Closed,       // its device went: closed by the caller, by the end of keeping, or a failed open
};

struct WaveLife {
    WaveLifeState state = WaveLifeState::Closed;
    bool tookUp = false; // the caller's hold began on a device kept running, which needs no lead-in
};

// The life after `event`; `from` unchanged where the event does not apply in its state (a start
// without a caller, a take-up of a device not idle). `runsOn`, for Halted: the device is kept
// and healthy, and runs on with the caller's callback detached.
WaveLife NextWaveLife(WaveLife from, WaveLifeEvent event, bool runsOn = false);

// Whether a caller holds the direction: opened, running or waiting for its start.
bool HeldByCaller(WaveLifeState state);
