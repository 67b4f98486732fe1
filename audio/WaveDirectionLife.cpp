// audio/WaveDirectionLife.cpp — the transitions of a wave-layer direction's life.
#include "audio/WaveDirectionLife.h"

namespace {

using State = WaveLifeState;

WaveLife Held(State state, bool tookUp) { return {state, tookUp}; }

} // namespace

bool HeldByCaller(WaveLifeState state)
{
    return state == State::Opened || state == State::Running || state == State::Waiting;
}

WaveLife NextWaveLife(WaveLife from, WaveLifeEvent event, bool runsOn)
{
    switch (event) {
    case WaveLifeEvent::OpenedAfresh:
        return Held(State::Opened, false);
    case WaveLifeEvent::TookUp:
        return from.state == State::Idle ? Held(State::Waiting, true) : from;
    case WaveLifeEvent::Started:
        return HeldByCaller(from.state) ? Held(State::Running, from.tookUp) : from;
    case WaveLifeEvent::Halted:
        if (!HeldByCaller(from.state)) return from; // a device no caller holds runs on as it was
        return Held(runsOn ? State::Waiting : State::Opened, from.tookUp);
    case WaveLifeEvent::LeftRunning:
        return HeldByCaller(from.state) ? WaveLife{State::Idle, false} : from;
    case WaveLifeEvent::Closed:
        return {};
    }
    return from;
}
