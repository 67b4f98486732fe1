// tests/audio/WaveDirectionLifeTest.cpp — every transition of a wave-layer direction's life,
// from every state, as one table: the run of a stepped measurement (opened, running, left
// running idle, taken up, waiting, running again) and the ways out of it.
#include "audio/WaveDirectionLife.h"

#include <gtest/gtest.h>

namespace {

using S = WaveLifeState;
using E = WaveLifeEvent;

const char* Name(S s)
{
    switch (s) {
    case S::Closed: return "Closed";
    case S::Opened: return "Opened";
    case S::Running: return "Running";
    case S::Waiting: return "Waiting";
    case S::Idle: return "Idle";
    }
    return "?";
}

const char* Name(E e)
{
    switch (e) {
    case E::OpenedAfresh: return "OpenedAfresh";
    case E::TookUp: return "TookUp";
    case E::Started: return "Started";
    case E::Halted: return "Halted";
    case E::LeftRunning: return "LeftRunning";
    case E::Closed: return "Closed";
    }
    return "?";
}

TEST(WaveDirectionLife, EveryTransitionFromEveryState)
{
    struct Case {
        WaveLife from;
        E event;
        bool runsOn;
        WaveLife to;
    };
    const Case cases[] = {
        // A fresh open from anywhere: a caller's device, no lead-in spared.
        {{S::Closed, false}, E::OpenedAfresh, false, {S::Opened, false}},
        {{S::Idle, false}, E::OpenedAfresh, false, {S::Opened, false}},
        {{S::Waiting, true}, E::OpenedAfresh, false, {S::Opened, false}},
        {{S::Running, true}, E::OpenedAfresh, false, {S::Opened, false}},
        // Only a device running idle is taken up.
        {{S::Idle, false}, E::TookUp, false, {S::Waiting, true}},
        {{S::Closed, false}, E::TookUp, false, {S::Closed, false}},
        {{S::Opened, false}, E::TookUp, false, {S::Opened, false}},
        {{S::Running, false}, E::TookUp, false, {S::Running, false}},
        // A start runs the caller's callback; it needs a caller.
        {{S::Opened, false}, E::Started, false, {S::Running, false}},
        {{S::Waiting, true}, E::Started, false, {S::Running, true}},
        {{S::Running, true}, E::Started, false, {S::Running, true}},
        {{S::Closed, false}, E::Started, false, {S::Closed, false}},
        {{S::Idle, false}, E::Started, false, {S::Idle, false}},
        // A halt stops the device, or, kept and healthy, only the caller's callback.
        {{S::Running, false}, E::Halted, false, {S::Opened, false}},
        {{S::Running, true}, E::Halted, true, {S::Waiting, true}},
        {{S::Waiting, true}, E::Halted, true, {S::Waiting, true}},
        {{S::Waiting, true}, E::Halted, false, {S::Opened, true}},
        {{S::Opened, false}, E::Halted, false, {S::Opened, false}},
        {{S::Idle, false}, E::Halted, true, {S::Idle, false}},
        {{S::Closed, false}, E::Halted, false, {S::Closed, false}},
        // A kept device its caller closes runs on for none; one no caller holds stays as it is.
        {{S::Running, true}, E::LeftRunning, false, {S::Idle, false}},
        {{S::Waiting, true}, E::LeftRunning, false, {S::Idle, false}},
        {{S::Opened, false}, E::LeftRunning, false, {S::Idle, false}},
        {{S::Idle, false}, E::LeftRunning, false, {S::Idle, false}},
        {{S::Closed, false}, E::LeftRunning, false, {S::Closed, false}},
        // A close ends every state.
        {{S::Running, true}, E::Closed, false, {S::Closed, false}},
        {{S::Idle, false}, E::Closed, false, {S::Closed, false}},
        {{S::Waiting, true}, E::Closed, false, {S::Closed, false}},
        {{S::Opened, false}, E::Closed, false, {S::Closed, false}},
    };
    for (const Case& c : cases) {
        const WaveLife to = NextWaveLife(c.from, c.event, c.runsOn);
        EXPECT_EQ(to.state, c.to.state) << Name(c.from.state) << " --" << Name(c.event) << "--> " << Name(to.state);
        EXPECT_EQ(to.tookUp, c.to.tookUp) << Name(c.from.state) << " --" << Name(c.event) << "-->";
    }
}

TEST(WaveDirectionLife, ACallerHoldsItFromItsOpenToItsClose)
{
    struct Case { S state; bool held; };
    for (Case c : {Case{S::Closed, false}, Case{S::Opened, true}, Case{S::Running, true}, Case{S::Waiting, true},
                   Case{S::Idle, false}})
        EXPECT_EQ(HeldByCaller(c.state), c.held) << Name(c.state);
}

// A stepped run's steps, one after another, as the layer moves a kept output through them.
TEST(WaveDirectionLife, AKeptRunGoesRoundItsStepsOnOneDevice)
{
    WaveLife life;
    life = NextWaveLife(life, E::OpenedAfresh);
    life = NextWaveLife(life, E::Started);
    for (int step = 2; step <= 4; ++step) {
        SCOPED_TRACE(step);
        life = NextWaveLife(life, E::LeftRunning);
        EXPECT_FALSE(HeldByCaller(life.state));
        life = NextWaveLife(life, E::TookUp);
        EXPECT_EQ(life.state, S::Waiting);
        EXPECT_TRUE(life.tookUp);
        life = NextWaveLife(life, E::Started);
        EXPECT_EQ(life.state, S::Running);
    }
    life = NextWaveLife(life, E::LeftRunning);
    life = NextWaveLife(life, E::Closed); // keeping ends
    EXPECT_EQ(life.state, S::Closed);
}

} // namespace
