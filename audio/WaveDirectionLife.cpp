// audio/WaveDirectionLife.cpp — the transitions of a wave-layer direction's life.
#include "audio/WaveDirectionLife.h"

namespace {

using State = WaveLifeState;

// Only the state moves: tookUp and kept are carried over, so a start or a halt does not forget how
// the caller's hold began.
WaveLife With(WaveLife life, State state) { return {state, life.tookUp, life.kept}; }

} // namespace

bool HeldByCaller(WaveLifeState state)
{
    return state == State::Opened || state == State::Running || state == State::Waiting;
}

bool HasDevice(WaveLifeState state) { return state != State::Closed; }

bool Circulates(WaveLifeState state, bool lost)
{
    return !lost && (state == State::Running || state == State::Waiting || state == State::Idle);
}

WaveLife NextWaveLife(WaveLife from, WaveLifeEvent event, bool runsOn)
{
    switch (event) {
    case WaveLifeEvent::OpenedAfresh:
        return {State::Opened, false, false};
    case WaveLifeEvent::OpenedKept:
        return {State::Opened, false, true};
    case WaveLifeEvent::TookUp:
        // Both flags can be written as true here, because Idle is entered only through
        // LeftRunning, which demands kept.
        return from.state == State::Idle ? WaveLife{State::Waiting, true, true} : from;
    case WaveLifeEvent::Started:
        return HeldByCaller(from.state) ? With(from, State::Running) : from;
    case WaveLifeEvent::Halted:
        if (!HeldByCaller(from.state)) return from; // a device no caller holds runs on as it was
        // Waiting needs both conditions: with runsOn true but kept false, a Running life still
        // falls back to Opened.
        return With(from, runsOn && from.kept ? State::Waiting : State::Opened);
    case WaveLifeEvent::LeftRunning:
        // tookUp is cleared because it describes the hold that ends here; the next TookUp sets it
        // again.
        return HeldByCaller(from.state) && runsOn && from.kept ? WaveLife{State::Idle, false, true} : from;
    case WaveLifeEvent::Closed:
        return {};
    }
    return from;
}
