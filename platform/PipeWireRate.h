// platform/PipeWireRate.h — the rate PipeWire's graph runs at, asked of PipeWire itself.
#pragma once

// The rate of the graph of the PipeWire that this process's clients reach (PIPEWIRE_REMOTE,
// the runtime folder), from its "settings" metadata: the forced rate where one is set, else
// the clock's rate. 0 when it cannot be learned: no PipeWire, one that does not answer
// within `timeoutMs`, or no such settings. Makes no stream: a client connects, reads and goes.
int PipeWireGraphRate(int timeoutMs);
